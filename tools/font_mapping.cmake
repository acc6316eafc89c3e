# The fontconfig file of the document conversions (src/office/ryvale-fonts.conf) beside the
# executable, where the office service looks for it; copied again whenever it changes.
configure_file(${CMAKE_SOURCE_DIR}/src/office/ryvale-fonts.conf
               ${CMAKE_BINARY_DIR}/ryvale-fonts.conf COPYONLY)
