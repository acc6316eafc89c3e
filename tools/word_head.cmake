# The Word-HTML head template HEAD.TXT beside the executable, where the .doc writers copy it from;
# generated from the style table of src/office/word_html_styles.cpp, which the converter shares.
add_executable(make_word_head ${CMAKE_SOURCE_DIR}/tools/make_word_head.cpp)
target_link_libraries(make_word_head PRIVATE ryvale_core)
set(RYVALE_WORD_HEAD_FILE ${CMAKE_BINARY_DIR}/HEAD.TXT)
add_custom_command(
  OUTPUT ${RYVALE_WORD_HEAD_FILE}
  COMMAND make_word_head ${RYVALE_WORD_HEAD_FILE}
  DEPENDS make_word_head ${CMAKE_SOURCE_DIR}/src/office/word_html_styles.cpp
  COMMENT "Writing the Word-HTML head template HEAD.TXT"
  VERBATIM)
add_custom_target(word_head ALL DEPENDS ${RYVALE_WORD_HEAD_FILE})
# The .doc programme benchmark reads it too.
if(TARGET bench)
  add_dependencies(bench word_head)
endif()
