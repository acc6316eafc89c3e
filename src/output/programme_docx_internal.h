#pragma once
// What the pieces of the programme writer share and nothing else includes: the page figures and
// fixed XML of the body, the column sets of a row, the read scope and the small text helpers.
// programme_docx.cpp holds the run and the page and table steps every list takes; the lists stand
// by document kind in programme_start_lists.cpp, programme_results.cpp,
// programme_field_events.cpp and programme_heat_material.cpp.

#include "output/programme_docx.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/properties.h"
#include "core/round_marks.h"
#include "core/result_values.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "office/docx_package.h"
#include "office/docx_text.h"
#include "office/office_service.h"
#include "output/programme_docx_parts.h"
#include "core/named_queries.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

namespace Frm9460 {

namespace internal {

constexpr double kPageCapacity = 775;
constexpr int kBodyWidth = 10093;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kPageBreakRun = "<w:r><w:br w:type=\"page\"/></w:r>";
constexpr const char* kPageBreakPara =
    "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/></w:pPr>"
    "<w:r><w:br w:type=\"page\"/></w:r></w:p>";
constexpr const char* kOuterWidths = "5020,53,5020";
constexpr const char* kSpacerRow =
    "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
    "<w:gridSpan w:val=\"3\"/></w:tcPr><w:p/></w:tc></w:tr>";
// The spacer row of a one-column outer table.
constexpr const char* kSpacerRow1 =
    "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
    "<w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>";
constexpr const char* kSingleWidth = "10093";
constexpr const char* kCellOpen = "<w:tc><w:tcPr><w:noWrap/></w:tcPr>";
constexpr const char* kWindWriteIn = "(＋・－　　　　ｍ)";

// Trims half-width spaces only.
std::string Trim(std::string_view s);

// The last n characters of text.
std::string RightChars(std::string_view text, size_t n);

// Ends a statement's read at the end of a scope, so that a cached statement never keeps the
// database's shared lock between uses.
struct EndRead {
  ryvale::Statement& st;
  ~EndRead() { sqlite3_reset(st.handle()); }
};

// The columns of a competitor in a row of entries or results.
struct PersonColumns {
  explicit PersonColumns(const Statement& rows)
      : bib(rows.ColumnIndex("ナンバー")),
        name(rows.ColumnIndex("競技者名")),
        kana(rows.ColumnIndex("競技者名カナ")),
        grade(rows.ColumnIndex("学年")),
        team(rows.ColumnIndex("所属")),
        teamKana(rows.ColumnIndex("所属カナ")),
        ken(rows.ColumnIndex("都道府県")) {}
  int bib, name, kana, grade, team, teamKana, ken;
};

// The columns of the eight runners of a relay team (-1 where the row has none).
struct RunnerColumns {
  explicit RunnerColumns(const Statement& rows) {
    for (int m = 0; m < 8; ++m) {
      const std::string d = std::to_string(m + 1);
      order[m] = rows.ColumnIndex("走順" + d);
      bib[m] = rows.ColumnIndex("ナンバー" + d);
      name[m] = rows.ColumnIndex("競技者名" + d);
      kana[m] = rows.ColumnIndex("競技者名カナ" + d);
      grade[m] = rows.ColumnIndex("学年" + d);
    }
  }
  int order[8], bib[8], name[8], kana[8], grade[8];
};

// The rows of every heat (heats 0 to 99) from a "COUNT(*), [組] ... GROUP BY [組]" read; the
// total of all heats.
int64_t ReadHeatCounts(Statement& c, std::array<int64_t, 101>& heatRows);

int ToInt(const std::optional<int64_t>& v);

// Integer division, rounded operand first, for the non-negative page figures used here.
int IDiv(double a, int b);

// A wind in tenths of m/s as " +1.2", " -0.3" or "  0.0".
std::string FieldWind(const std::optional<int64_t>& v);

std::string RTrim(std::string s);

// The reads of one table under one shared lock: a consistent picture of the table's rows, and
// one lock taken instead of one per statement. Nothing is written inside; within a caller's
// transaction it does nothing.
class ReadScope {
 public:
  explicit ReadScope(Database& db) : db_(db) {
    if (!db_.InTransaction()) {
      db_.ExecScript("BEGIN");
      open_ = true;
    }
  }
  ~ReadScope() {
    if (open_ && db_.InTransaction()) {
      try {
        ryvale::round_marks::CommitBegun(db_);
      } catch (...) {
        try {
          db_.ExecScript("ROLLBACK");
        } catch (...) {
        }
      }
    }
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Database& db_;
  bool open_ = false;
};

}  // namespace internal

using namespace internal;

}  // namespace Frm9460
