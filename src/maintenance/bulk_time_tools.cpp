#include "maintenance/bulk_time_tools.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "core/error_handling.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "setup/date_shift.h"

namespace ryvale::maintenance {

namespace {

// "H:MM" or "H:MM:SS" as minutes of the day.
std::optional<int> MinutesOfDay(std::string_view text) {
  const std::string t = Mod0000::TrimSpaces(text);
  int h = 0, m = 0, s = 0;
  char tail = 0;
  const int n = std::sscanf(t.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
  if (n != 2 && n != 3) return std::nullopt;
  if (t.find_first_not_of("0123456789:") != std::string::npos) return std::nullopt;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return h * 60 + m;
}

std::string HourMinute(int minutes) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
  return buf;
}

// The node's rows of round r; the digit comes from the caller's loop, never from input.
std::string NodeFilter(std::string_view node_key, int r) {
  const std::string d = std::to_string(r);
  const std::string track = " WHERE [種目種類] <> 2 AND [レーン数" + d + "] > 0 AND [組数" + d +
                            "] > 0 AND [バック" + d + "] = ";
  if (node_key == "C6000001") return track + "0";
  if (node_key == "C6000002") return track + "1";
  if (node_key == "C6000003") return " WHERE [種目種類] = 2";
  return "";
}

std::optional<std::chrono::year_month_day> DayIn(int year, const std::string& mmdd) {
  int m = 0, d = 0;
  if (std::sscanf(mmdd.c_str(), "%d/%d", &m, &d) != 2) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year{year}, std::chrono::month{unsigned(m)},
                                        std::chrono::day{unsigned(d)}};
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace

int64_t LeadingMinutes(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  int64_t v = 0;
  const char* b = text.data() + i;
  const char* e = text.data() + text.size();
  if (b != e && *b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, e, v);
  return ec == std::errc() ? v : 0;
}

std::optional<std::string> CallTimeBefore(std::string_view start, int64_t minutes) {
  const std::optional<int> m = MinutesOfDay(start);
  if (!m) return std::nullopt;
  const int64_t day = 24 * 60;
  const int64_t t = ((*m - minutes) % day + day) % day;
  return HourMinute(static_cast<int>(t));
}

CallTimeResult SetCallTimes(Database& db, std::string_view node_key, int64_t minutes) {
  return Traced("Frm4030.cmdOK_Click", CallTimeResult{}, [&] {
    CallTimeResult result;
    Transaction tx(db);
    for (int r = 0; r <= 2; ++r) {
      const std::string d = std::to_string(r);
      Statement rows = db.Prepare("SELECT [ID], [部門名], [種目名], [ラウンド呼称" + d +
                                  "], [開始時刻" + d + "] FROM [マスタ_実施競技]" +
                                  NodeFilter(node_key, r) + " ORDER BY [表示順], [ID]");
      Statement set =
          db.Prepare("UPDATE [マスタ_実施競技] SET [招集時刻" + d + "] = ? WHERE [ID] = ?");
      while (rows.Step()) {
        const std::optional<std::string> start = rows.OptText(4);
        std::optional<std::string> call;
        if (start) {
          call = CallTimeBefore(*start, minutes);
          if (!call) {
            std::string round = rows.Text(3);
            if (round.empty()) round = "ラウンド" + d;
            result.unreadable.push_back(rows.Text(1) + " " + rows.Text(2) + " " + round + ": " +
                                        *start);
            continue;
          }
        }
        set.Reset();
        set.BindAll(call, rows.Int64(0));
        set.Run();
        ++result.rounds_written;
      }
    }
    Mod0130::RaiseTimeTableCounters(db, node_key);
    tx.Commit();
    return result;
  });
}

std::optional<std::vector<MonthDayValue>> ConditionDays(std::string_view from, std::string_view to,
                                                        int year) {
  const std::string a_text = Mod0000::TrimSpaces(from);
  const std::string b_text = Mod0000::TrimSpaces(to);
  std::vector<MonthDayValue> days;
  if (a_text.empty() && b_text.empty()) return days;
  // Month and day only; which year holds them is decided below (a leap year reads 02/29).
  const auto mask = [](const std::string& text) { return Mod0000::MaskDateIn(text, 2000); };
  const std::string a_mask = a_text.empty() ? mask(b_text) : mask(a_text);
  const std::string b_mask = b_text.empty() ? a_mask : mask(b_text);
  if (a_mask.empty() || b_mask.empty()) return std::nullopt;
  const auto a = DayIn(year, a_mask);
  if (!a) return std::nullopt;
  auto b = DayIn(year, b_mask);
  std::chrono::sys_days first{*a};
  std::chrono::sys_days last;
  if (b && std::chrono::sys_days{*b} >= first) {
    last = std::chrono::sys_days{*b};
  } else {
    // The last day reads earlier: over the new year, or the two given the other way round,
    // whichever spans fewer days.
    const auto next = DayIn(year + 1, b_mask);
    if (!next && !b) return std::nullopt;
    const bool wrap = next && (!b || (std::chrono::sys_days{*next} - first) <
                                         (first - std::chrono::sys_days{*b}));
    if (wrap) {
      last = std::chrono::sys_days{*next};
    } else {
      last = first;
      first = std::chrono::sys_days{*b};
    }
  }
  for (std::chrono::sys_days d = first; d <= last; d += std::chrono::days{1}) {
    const std::chrono::year_month_day ymd{d};
    days.push_back({int(unsigned(ymd.month())), int(unsigned(ymd.day()))});
  }
  return days;
}

std::optional<std::vector<int>> ConditionHours(std::string_view from, std::string_view to) {
  const std::string a_text = Mod0000::TrimSpaces(from);
  const std::string b_text = Mod0000::TrimSpaces(to);
  std::vector<int> hours;
  if (a_text.empty() && b_text.empty()) return hours;
  const auto a = MinutesOfDay(Mod0000::MaskTime(a_text.empty() ? b_text : a_text));
  const auto b = MinutesOfDay(Mod0000::MaskTime(b_text.empty() ? a_text : b_text));
  if (!a || !b) return std::nullopt;
  const int first = std::min(*a, *b);
  const int last = std::max(*a, *b);
  for (int t = first; t <= last; t += 60) hours.push_back(t / 60);
  return hours;
}

int MeetYear(Database& db) {
  const std::chrono::year this_year = setup::CurrentYear();
  for (const char* key : {"期日1", "期日2"}) {
    if (const auto day = setup::ReadDate(Mod0140::Get_Property(db, key), this_year)) {
      return static_cast<int>(day->year());
    }
  }
  return static_cast<int>(this_year);
}

ConditionGenerate GenerateConditionRows(Database& db, std::string_view date_from,
                                        std::string_view date_to, std::string_view time_from,
                                        std::string_view time_to, int year) {
  return Traced("Frm4050.cmdOK_Click", ConditionGenerate::kBadDate, [&] {
    const auto days = ConditionDays(date_from, date_to, year);
    if (!days) return ConditionGenerate::kBadDate;
    if (days->empty()) return ConditionGenerate::kNoDate;
    const auto hours = ConditionHours(time_from, time_to);
    if (!hours) return ConditionGenerate::kBadTime;
    if (hours->empty()) return ConditionGenerate::kNoTime;
    Transaction tx(db);
    // Only the empty log is generated: the rows another user has made since are theirs.
    if (db.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]").value_or(0) > 0) {
      return ConditionGenerate::kNotEmpty;
    }
    Statement add = db.Prepare(
        "INSERT INTO [マスタ_グラウンドコンディション] ([月], [日], [時], [分]) VALUES (?, ?, ?, "
        "0)");
    for (const MonthDayValue& d : *days) {
      for (const int h : *hours) {
        add.Reset();
        add.BindAll(d.month, d.day, h);
        add.Run();
      }
    }
    // Row 0 is the ground-condition view's counter.
    db.Execute(
        "UPDATE [マスタ_タイムテーブル更新回数] SET [更新回数] = [更新回数] + 1 WHERE [ID] = 0");
    tx.Commit();
    return ConditionGenerate::kDone;
  });
}

std::string ConditionGenerateMessage(ConditionGenerate result) {
  switch (result) {
    case ConditionGenerate::kNoDate:
      return "日付を設定してください";
    case ConditionGenerate::kNoTime:
      return "時刻を設定してください";
    case ConditionGenerate::kBadDate:
      return "日付は月/日で入力してください";
    case ConditionGenerate::kBadTime:
      return "時刻は時:分で入力してください";
    case ConditionGenerate::kNotEmpty:
      return "グラウンドコンディションのデータはほかのユーザによって作成されました。\n"
             "一括生成は行いませんでした。";
    case ConditionGenerate::kDone:
      break;
  }
  return {};
}

}  // namespace ryvale::maintenance
