# The Excel templates beside the executable, written by tools/make_workbooks.cpp (their source):
# the program copies and fills them; tests/output/excel_template_lint_test.cpp checks every
# sheet, name, marker and cell the program uses.
add_executable(make_workbooks ${CMAKE_SOURCE_DIR}/tools/make_workbooks.cpp
               ${CMAKE_SOURCE_DIR}/tools/workbook_author.cpp)
target_include_directories(make_workbooks PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(make_workbooks PRIVATE ryvale_core)
set(RYVALE_WORKBOOKS ${CMAKE_BINARY_DIR}/Excel雛型.xlsx ${CMAKE_BINARY_DIR}/フィールド入力1.xlsx
    ${CMAKE_BINARY_DIR}/フィールド入力2.xlsx ${CMAKE_BINARY_DIR}/NANS入力見本.xlsx)
add_custom_command(
  OUTPUT ${RYVALE_WORKBOOKS}
  COMMAND make_workbooks ${CMAKE_BINARY_DIR}
  DEPENDS make_workbooks
  COMMENT "Writing the Excel templates"
  VERBATIM)
add_custom_target(excel_templates ALL DEPENDS ${RYVALE_WORKBOOKS})
# The benchmarks read the templates too (bench.cmake is included before this file).
if(TARGET bench)
  add_dependencies(bench excel_templates)
endif()
