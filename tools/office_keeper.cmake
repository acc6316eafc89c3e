# The converter process of the kept LibreOffice (src/office/office_keeper.py) beside the
# executable, where the office service looks for it; copied again whenever it changes.
configure_file(${CMAKE_SOURCE_DIR}/src/office/office_keeper.py
               ${CMAKE_BINARY_DIR}/office_keeper.py COPYONLY)
