#include "core/relay_order.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/error_handling.h"

namespace Mod0160 {

std::array<int32_t, 9> RunOrderTable{};

namespace {

using ryvale::DbValue;
using ryvale::Error;

// Rounds half to even, as the legs stored in the files were rounded.
int32_t ToLeg(double v) {
  double r = std::nearbyint(v);  // default rounding mode: half to even
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
    throw Error(ryvale::errnum::kOverflow, "オーバーフローしました。");
  }
  return static_cast<int32_t>(r);
}

int32_t LegOf(const DbValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const auto* i = std::get_if<int64_t>(&value)) {
    if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) {
      throw Error(ryvale::errnum::kOverflow, "オーバーフローしました。");
    }
    return static_cast<int32_t>(*i);
  }
  if (const auto* d = std::get_if<double>(&value)) return ToLeg(*d);
  const std::string& text = std::get<std::string>(value);
  if (text.empty()) return 0;
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b != std::string::npos) {
    std::string digits = text.substr(b, e - b + 1);
    char* end = nullptr;
    double v = std::strtod(digits.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(v)) return ToLeg(v);
  }
  throw Error(ryvale::errnum::kTypeMismatch, "型が一致しません。");
}

std::string LegColumn(int i) { return "走順" + std::to_string(i); }

}  // namespace

OrderColumns Get_OrderColumns(const ryvale::Statement& rows) {
  // The eight columns found in one pass over the names: rows of the relay queries are wide.
  OrderColumns columns;
  columns.fill(-1);
  const std::string_view prefix = "走順";
  for (int c = 0, n = rows.ColumnCount(); c < n; ++c) {
    const std::string name = rows.ColumnName(c);
    if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.back() >= '1' && name.back() <= '8' &&
        columns[static_cast<size_t>(name.back() - '0')] < 0) {
      columns[static_cast<size_t>(name.back() - '0')] = c;
    }
  }
  return columns;
}

void Set_OrderTbl(const ryvale::Statement& row, const OrderColumns& columns) {
  ryvale::TracedVoid("Mod0160.Set_OrderTbl", [&] {
    for (int i = 1; i <= 8; ++i) {
      // One step per member, so "continue" leaves just that entry as it was.
      ryvale::Step([&] {
        if (columns[i] < 0) {
          throw ryvale::DbError(1, "no such column in result: " + LegColumn(i));
        }
        RunOrderTable[i] = LegOf(row.Value(columns[i]));
      });
    }
  });
}

void Set_OrderTbl(const ryvale::Statement& row) { Set_OrderTbl(row, Get_OrderColumns(row)); }

int16_t Get_MemberIdx(int32_t leg) {
  return ryvale::Traced("Mod0160.Get_MemberIdx", int16_t{0}, [&] {
    for (int16_t i = 1; i <= 8; ++i) {
      if (RunOrderTable[i] == leg) return i;
    }
    return int16_t{0};
  });
}

}  // namespace Mod0160
