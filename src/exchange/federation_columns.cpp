#include "exchange/federation_columns.h"

#include <cstdlib>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"

namespace ryvale::exchange {
namespace {

// The characters from the sixth on ("MM/DD" of "YYYY/MM/DD").
std::string FromSixth(std::string_view date) {
  const std::u32string t = cp932::ToU32(date);
  return t.size() > 5 ? cp932::ToUtf8(t.substr(5)) : std::string();
}

std::string FirstChars(std::string_view text, size_t n) {
  const std::u32string t = cp932::ToU32(text);
  return cp932::ToUtf8(t.substr(0, n));
}

// The number a short text starts with: the leading digits, 0 without any.
int LeadingNumber(std::string_view text) {
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

void RemoveAll(std::string& text, std::string_view word) {
  if (word.empty()) return;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
    text.erase(at, word.size());
  }
}

}  // namespace

FederationMeetValues ReadFederationMeet(Database& db) {
  FederationMeetValues m;
  m.MeetName = Mod0140::Get_Property(db, "競技会名");
  m.MeetCode = Mod0000::DigitsOnly(Mod0140::Get_Property(db, "大会コード"));
  m.VenueName = Mod0140::Get_Property(db, "競技場名");
  m.VenueCode = Mod0000::DigitsOnly(Mod0140::Get_Property(db, "競技場コード"));
  m.MeetAssociation = Mod0140::Get_Property(db, "陸協名");
  m.FirstDay = Mod0140::Get_Property(db, "期日1");
  const std::string last_day = Mod0140::Get_Property(db, "期日2");
  m.MeetYear = FirstChars(m.FirstDay, 4);
  m.MeetFirstDay = m.FirstDay.empty() ? std::string() : FromSixth(m.FirstDay);
  m.MeetPeriod = m.MeetFirstDay;
  if (!last_day.empty()) m.MeetPeriod += "-" + FromSixth(last_day);
  m.ExcludedDivision = Mod0140::Get_Property(db, "集計除外部門");
  return m;
}

std::string FederationPropertyMessages(const FederationMeetValues& meet,
                                       std::string_view dates_text) {
  std::string out;
  auto add = [&](const char* line) { out += std::string(line) + "\r\n"; };
  if (meet.MeetName.empty()) add("●001 競技会名が未設定です");
  if (meet.MeetCode.empty()) {
    add("●002 競技会コードが未設定です");
  } else if (cp932::ToU32(meet.MeetCode).size() != 8) {
    add("●003 競技会コードの桁数が違います");
  }
  if (meet.VenueName.empty()) add("●004 競技場名が未設定です");
  if (meet.VenueCode.empty()) add("●005 競技場コードが未設定です");
  if (meet.MeetAssociation.empty()) add("●008 陸協名(開催都道府県)が未設定です");
  if (dates_text.empty()) {
    add("●006 開催期日が未設定です");
    return out;
  }
  if (meet.MeetCode.empty()) return out;
  const std::u32string year = cp932::ToU32(meet.MeetYear);
  const std::string year2 = year.size() >= 2 ? cp932::ToUtf8(year.substr(year.size() - 2)) : "";
  const int d = LeadingNumber(year2) - LeadingNumber(meet.MeetCode.substr(0, 2));
  const int month = LeadingNumber(FirstChars(FromSixth(meet.FirstDay), 2));
  if (d >= 2 || d < 0 || (d == 1 && month >= 4)) {
    add("●007 競技会コードの頭2桁と開催年が一致していません");
  }
  return out;
}

std::string ClassText(std::string_view row_division, std::string_view event_division,
                      std::string_view excluded_division) {
  const std::string d = Mod0000::TrimSpaces(row_division);
  if (d.empty()) return std::string(event_division);
  if (d == excluded_division) return std::string(event_division) + d;
  return d;
}

namespace Frm4080 {

std::string GetSeibetsu(std::string_view text, std::string_view division) {
  std::string upper = widthkana::ToNarrow(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const bool male =
      text.find("男") != std::string_view::npos || upper.find('M') != std::string::npos;
  const bool female =
      text.find("女") != std::string_view::npos || upper.find('W') != std::string::npos;
  if (!male && !female && !division.empty()) return GetSeibetsu(division);
  return female && !male ? "女子" : "男子";
}

std::string CutSeibetsu(std::string_view text) {
  std::string s(text);
  RemoveAll(s, "男");
  RemoveAll(s, "女");
  return s;
}

SplitRemark SeparateBiko(std::string_view remark, const std::vector<std::string>& words) {
  std::string found;
  std::string rest(remark);
  for (const std::string& w : words) {
    if (w.empty() || rest.find(w) == std::string::npos) continue;
    found += " " + w;
    RemoveAll(rest, w);
  }
  return {Mod0000::TrimSpaces(found), Mod0000::TrimSpaces(rest)};
}

std::vector<std::string> GetNewRecString(Database& db) {
  std::vector<std::string> words;
  TracedVoid("Frm4080.GetNewRecString", [&] {
    words.clear();
    Statement st = db.Prepare(
        "SELECT [新記録備考表示], [タイ記録備考表示] FROM [マスタ_大会記録ヘッダ]"
        " ORDER BY [表示順], [ID]");
    while (st.Step()) {
      for (int c = 0; c < 2; ++c) {
        std::string w = Mod0000::TrimSpaces(st.Text(c));
        if (!w.empty()) words.push_back(std::move(w));
      }
    }
  });
  if (words.empty()) words.emplace_back();
  return words;
}

}  // namespace Frm4080

std::string HalfReading(std::string_view reading) {
  return widthkana::ToNarrow(widthkana::ToKatakana(reading));
}

std::string RemarkField(std::string_view status_code, std::string_view rest) {
  return Mod0000::TrimSpaces(Mod0000::StatusDisplayText(status_code) + " " + std::string(rest));
}

std::string Star(std::string value) {
  if (!value.empty()) value += "*";
  return value;
}

std::string WindText(std::optional<int64_t> tenths) {
  if (!tenths) return {};
  const int64_t v = *tenths;
  const int64_t a = v < 0 ? -v : v;
  std::string s = std::to_string(a / 10) + "." + std::to_string(a % 10);
  if (v > 0) return "+" + s;
  if (v < 0) return "-" + s;
  return s;
}

std::string QualifyText(int round, int64_t heats, int64_t by_place, int64_t by_time) {
  if (heats < 1) return {};
  std::string s = std::to_string(heats) + "組";
  if (round < 2 && (by_place > 0 || by_time > 0)) {
    s += std::to_string(by_place) + "着";
    if (by_time > 0) s += "+" + std::to_string(by_time);
  }
  return s;
}

bool OverallFlag(int option, int64_t final_heats, int64_t divisions,
                 std::string_view final_round_name) {
  if (option == 0) return false;
  if (option == 2 && final_round_name.empty()) return false;
  return !(final_heats == 1 && divisions <= 1);
}

}  // namespace ryvale::exchange
