// The competition properties the federation data needs (●001-●008, △504).

#include <functional>
#include <string>
#include <string_view>

#include "core/error_handling.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "ranking/check_support.h"
#include "ranking/result_checks.h"

namespace {

using ryvale::Database;
using ryvale::checks::kCrLf;

// Leading digits (with a minus sign first) as a number; anything else counts 0.
int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

std::string_view Chars(std::string_view text, size_t first, size_t count) {
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

// What both checks read. A meet day "2025/03/15": year 25 from characters 3-4, month from 6-7.
struct MeetKeys {
  std::string code;       // digits of 大会コード
  std::string first_day;  // 期日1
  bool uncertified = false;
  int64_t Difference() const {
    return LeadingNumber(Chars(first_day, 2, 2)) - LeadingNumber(Chars(code, 0, 2));
  }
  int64_t Month() const { return LeadingNumber(Chars(first_day, 5, 2)); }
};

// Each read is its own step: a failed read that the operator skips leaves the value empty.
MeetKeys ReadKeys(Database& db) {
  MeetKeys k;
  ryvale::Step([&] { k.code = Mod0000::DigitsOnly(Mod0140::Get_Property(db, "大会コード")); });
  ryvale::Step([&] { k.first_day = Mod0140::Get_Property(db, "期日1"); });
  ryvale::Step([&] { k.uncertified = Mod0140::Get_Property(db, "非公認競技会") == "1"; });
  return k;
}

// One test as one step: a test that fails with an error and is skipped counts as a finding.
void Test(std::string& lines, const char* message, const std::function<bool()>& fault) {
  bool found = false;
  if (!ryvale::Step([&] { found = fault(); }) || found) {
    lines += message;
    lines += kCrLf;
  }
}

bool Empty(Database& db, const char* property) {
  return Mod0140::Get_Property(db, property).empty();
}

}  // namespace

namespace Mod4060 {

bool ChkMstProperty(Database& db) {
  return ryvale::Traced("Mod4060.ChkMstProperty", false, [&] {
    const MeetKeys k = ReadKeys(db);
    std::string lines;
    Test(lines, "●001 競技会名が未設定です", [&] { return Empty(db, "競技会名"); });
    if (!k.uncertified) {
      Test(lines, "●002 競技会コードが未設定です", [&] { return k.code.empty(); });
      Test(lines, "●003 競技会コードの桁数が違います",
           [&] { return !k.code.empty() && k.code.size() != 8; });
      Test(lines, "●004 競技場名が未設定です", [&] { return Empty(db, "競技場名"); });
      Test(lines, "●005 競技場コードが未設定です", [&] { return Empty(db, "競技場コード"); });
      Test(lines, "●008 陸協名(開催都道府県)が未設定です", [&] { return Empty(db, "陸協名"); });
    }
    bool has_day = false;
    Test(lines, "●006 開催期日が未設定です", [&] {
      has_day = !k.first_day.empty();
      return !has_day;
    });
    if (has_day && !k.code.empty() && !k.uncertified) {
      // One year behind is an error only from April on; before that the warning decides.
      Test(lines, "●007 競技会コードの頭2桁と開催年が一致していません", [&] {
        const int64_t d = k.Difference();
        return d >= 2 || d < 0 || (d == 1 && k.Month() >= 4);
      });
    }
    ryvale::CheckMessages += lines;
    return lines.empty();
  });
}

bool ChkMstProperty_wng(Database& db) {
  return ryvale::Traced("Mod4060.ChkMstProperty_wng", false, [&] {
    const MeetKeys k = ReadKeys(db);
    if (k.uncertified) return true;
    std::string lines;
    Test(lines, "△504 競技会コードの頭2桁が間違っている可能性があります.確認してください",
         [&] { return k.Difference() == 1 && k.Month() <= 3; });
    ryvale::CheckMessages += lines;
    return lines.empty();
  });
}

}  // namespace Mod4060
