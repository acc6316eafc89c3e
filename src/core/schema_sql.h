#pragma once
// The schema SQL, compiled in from schema/competition.sql at build time.

#include <string_view>

namespace ryvale::schema {

extern const std::string_view kCompetitionSql;

}  // namespace ryvale::schema
