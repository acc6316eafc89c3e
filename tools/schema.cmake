# The competition schema is kept as SQL text in schema/ and compiled into ryvale_core, so the
# program never looks for it at run time. The text goes in as bytes, which no SQL can break.
set(RYVALE_SCHEMA_SQL ${CMAKE_SOURCE_DIR}/schema/competition.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RYVALE_SCHEMA_SQL})

file(READ ${RYVALE_SCHEMA_SQL} ryvale_schema_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," ryvale_schema_bytes "${ryvale_schema_hex}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n" ryvale_schema_bytes "${ryvale_schema_bytes}")
string(LENGTH "${ryvale_schema_hex}" ryvale_schema_hex_length)
math(EXPR ryvale_schema_length "${ryvale_schema_hex_length} / 2")

set(RYVALE_SCHEMA_CPP ${CMAKE_BINARY_DIR}/generated/competition_sql.cpp)
file(CONFIGURE OUTPUT ${RYVALE_SCHEMA_CPP} CONTENT
"// Generated from schema/competition.sql by tools/schema.cmake; edit the SQL instead.
#include \"core/schema_sql.h\"

namespace ryvale::schema {
namespace {
constexpr char kBytes[] = {
${ryvale_schema_bytes}
'\\0'};
}  // namespace
const std::string_view kCompetitionSql(kBytes, ${ryvale_schema_length});
}  // namespace ryvale::schema
" @ONLY)
target_sources(ryvale_core PRIVATE ${RYVALE_SCHEMA_CPP})

# The template competition beside the executable; a new competition is a copy of it.
add_executable(make_template ${CMAKE_SOURCE_DIR}/tools/make_template.cpp)
target_link_libraries(make_template PRIVATE ryvale_core)
set(RYVALE_TEMPLATE_FILE ${CMAKE_BINARY_DIR}/Shell.qrl)
add_custom_command(
  OUTPUT ${RYVALE_TEMPLATE_FILE}
  COMMAND make_template ${RYVALE_TEMPLATE_FILE}
  DEPENDS make_template ${RYVALE_SCHEMA_SQL}
  COMMENT "Writing the template competition Shell.qrl"
  VERBATIM)
add_custom_target(shell_template ALL DEPENDS ${RYVALE_TEMPLATE_FILE})
