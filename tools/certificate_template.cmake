# The sample certificate template beside the executable, packed from its parts in
# templates/kirokusho/; the settings point at it until the operator names another template.
add_executable(make_certificate_template ${CMAKE_SOURCE_DIR}/tools/make_certificate_template.cpp)
target_link_libraries(make_certificate_template PRIVATE ryvale_core)
file(GLOB_RECURSE RYVALE_CERTIFICATE_PARTS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/templates/kirokusho/*)
set(RYVALE_CERTIFICATE_TEMPLATE ${CMAKE_BINARY_DIR}/Kirokusho.docx)
add_custom_command(
  OUTPUT ${RYVALE_CERTIFICATE_TEMPLATE}
  COMMAND make_certificate_template ${CMAKE_SOURCE_DIR}/templates/kirokusho
          ${RYVALE_CERTIFICATE_TEMPLATE}
  DEPENDS make_certificate_template ${RYVALE_CERTIFICATE_PARTS}
  COMMENT "Packing the sample certificate template Kirokusho.docx"
  VERBATIM)
add_custom_target(certificate_template ALL DEPENDS ${RYVALE_CERTIFICATE_TEMPLATE})
# The certificate benchmark merges into the sample template.
if(TARGET bench)
  add_dependencies(bench certificate_template)
endif()
