#include "exchange/ranking_output.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/selection_helpers.h"
#include "core/table_source.h"
#include "core/text_export.h"
#include "core/text_utils.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;

constexpr int32_t kPathFileAccess = 75;
constexpr int32_t kTableNotFound = 3078;

// The built-in venue table: six-digit codes with their short names. No code is known yet.
struct Venue {
  const char* code;
  const char* short_name;
};
constexpr std::array<Venue, 0> kVenues{};

// A meet day ("YYYY/MM/DD", or any form of a date) as a day; a text that is no date cannot be
// converted.
chr::sys_days MeetDay(std::string_view text) {
  const std::string t = Mod0000::FormatDateText(text, "yyyy/mm/dd", 0);
  auto bad = [&] {
    return Error(errnum::kTypeMismatch, "型が一致しません。日付: " + std::string(text));
  };
  if (t.size() != 10 || t[4] != '/' || t[7] != '/') throw bad();
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') throw bad();
  }
  const chr::year_month_day d{chr::year(std::stoi(t.substr(0, 4))),
                              chr::month(static_cast<unsigned>(std::stoi(t.substr(5, 2)))),
                              chr::day(static_cast<unsigned>(std::stoi(t.substr(8, 2))))};
  if (!d.ok()) throw bad();
  return chr::sys_days(d);
}

std::string MonthDay(chr::sys_days day) {
  const chr::year_month_day d(day);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u/%02u", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// Writes the file whole; a target that cannot be replaced keeps what it held. False when a
// character CP932 cannot hold was told (nothing written), or when the operator gave up on a
// folder or file that takes no file (told as what it is, 再試行 writing again).
bool WriteCsv(const fs::path& target, const std::string& text) {
  for (;;) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
      throw Error(kPathFileAccess,
                  "パス/ファイル アクセス エラーです。書き込めません: " + target.string());
    }
    int err = 0;
    // A rename would replace a read-only file all the same.
    if (exists && (st.st_mode & 0222) == 0) {
      err = EACCES;
    } else {
      // The fields are already quoted where they must be: the text goes out as it is.
      text_export::TextFile file(text_export::Layout::kComma);
      file.Append(text);
      const text_export::WriteResult r = text_export::Write(file, target);
      switch (r.status) {
        case text_export::WriteStatus::kWritten:
          return true;
        case text_export::WriteStatus::kUnencodable:
          MsgBox(r.message, MsgButtons::kOk, MsgIcon::kCritical, kRankingOutputCaption);
          return false;
        case text_export::WriteStatus::kRefused:
        case text_export::WriteStatus::kFailed:
          break;
      }
      err = r.err;
    }
    if (Mod0070::TargetFailureOf(err) == Mod0070::MachineFailure::kTargetReadOnly) {
      if (MsgBox(Mod0070::TargetFailureText(target, err), MsgButtons::kRetryCancel,
                 MsgIcon::kCritical, kRankingOutputCaption) == MsgAnswer::kRetry) {
        continue;
      }
      return false;
    }
    if (err == ENOENT || err == ENOTDIR) {
      throw Error(errnum::kPathNotFound,
                  "パスが見つかりません。" + target.string() + " (" + std::strerror(err) + ")");
    }
    throw Error(kPathFileAccess, "パス/ファイル アクセス エラーです。" + target.string() + " (" +
                                     std::strerror(err) + ")");
  }
}

}  // namespace

const std::vector<std::string>& RankingCategories() {
  static const std::vector<std::string> k = {kAutoCategory, "小学生", "中学生", "高校生", "一般"};
  return k;
}

std::vector<std::string> MeetDayList(std::string_view first_day, std::string_view last_day) {
  const std::string first = Mod0000::TrimSpaces(first_day);
  const std::string last = Mod0000::TrimSpaces(last_day);
  if (first.empty() && last.empty()) return {};
  if (first.empty() || last.empty()) return {MonthDay(MeetDay(first.empty() ? last : first))};
  const chr::sys_days from = MeetDay(first);
  const chr::sys_days to = MeetDay(last);
  const chr::days step{from < to ? 1 : -1};
  std::vector<std::string> out;
  chr::sys_days day = from;
  for (int i = 0; i < 10; ++i) {
    out.push_back(MonthDay(day));
    day += step;
    if (step.count() > 0 ? day > to : day < to) break;
  }
  return out;
}

std::optional<std::string> VenueShortName(std::string_view code) {
  for (const Venue& v : kVenues) {
    if (code == v.code) return std::string(v.short_name);
  }
  return std::nullopt;
}

fs::path RankingCsvPath(const fs::path& database) {
  return database.parent_path() / (database.stem().string() + "_インポート.csv");
}

std::string CsvField(std::string_view value) {
  std::string clean = text_export::LineValue(value);
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string out = "\"";
  for (char c : clean) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

RankingOutput::RankingOutput(Database& db, ProgressPanel* progress)
    : db_(db), progress_(progress) {}

RankingOutputForm RankingOutput::Form_Load() {
  RankingOutputForm form;
  TracedVoid("Frm9350.Form_Load", [&] {
    if (progress_) progress_->Reset();
    Step([&] { form.meet_name = Mod0140::Get_Property(db_, "競技会名"); });
    Step([&] {
      const std::optional<std::string> short_name =
          VenueShortName(Mod0140::Get_Property(db_, "競技場コード"));
      form.venue_name = short_name ? *short_name : Mod0140::Get_Property(db_, "競技場名");
    });
    SelectedEvents = {0};
    Step([&] {
      form.meet_days =
          MeetDayList(Mod0140::Get_Property(db_, "期日1"), Mod0140::Get_Property(db_, "期日2"));
    });
  });
  return form;
}

namespace {

// The table's columns that the rows fill, in the table's order, with their row positions.
using CsvColumns = std::vector<std::pair<std::string, int>>;

CsvColumns CsvColumnsOf(const std::vector<std::string>& table_columns) {
  CsvColumns columns;
  for (const std::string& name : table_columns) {
    const int c = ImportColumnOf(name);
    if (c >= 0) columns.emplace_back(name, c);
  }
  return columns;
}

std::string CsvHeader(const CsvColumns& columns) {
  std::string text;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) text += ',';
    text += CsvField(columns[i].first);
  }
  text += "\r\n";
  return text;
}

void AppendCsvLines(const CsvColumns& columns, const std::vector<ImportRow>& rows,
                    std::string& text) {
  for (const ImportRow& row : rows) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) text += ',';
      const std::optional<std::string>& v = row[columns[i].second];
      if (v) text += CsvField(*v);
    }
    text += "\r\n";
  }
}

}  // namespace

std::string RankingOutput::CsvText(const std::vector<std::string>& table_columns,
                                   const std::vector<ImportRow>& rows) {
  const CsvColumns columns = CsvColumnsOf(table_columns);
  std::string text = CsvHeader(columns);
  AppendCsvLines(columns, rows, text);
  return text;
}

RankingOutputResult RankingOutput::OutputRanking(const fs::path& database) {
  RankingOutputResult result;
  result.csv = RankingCsvPath(database);
  std::unique_ptr<TableSource> source;
  try {
    source = OpenJetTableSource(database);
  } catch (...) {
    MsgBox(kRankingFileNotFound, MsgButtons::kOk, MsgIcon::kCritical);
    return result;
  }
  result.written = Traced("Frm9350.OutputRanking", false, [&] {
    // A retry runs the whole run again; it starts from nothing.
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    result.rows_read = 0;
    const std::optional<std::vector<SourceColumn>> table = source->Columns(kRankingImportTable);
    if (!table) {
      throw Error(kTableNotFound, std::string("入力テーブル '") + kRankingImportTable +
                                      "' が見つかりません。" + database.string());
    }
    std::vector<std::string> table_columns;
    for (const SourceColumn& c : *table) table_columns.push_back(c.name);
    const CsvColumns columns = CsvColumnsOf(table_columns);

    RankingOutputState s;
    s.meet_name = meet_name;
    s.venue_name = venue_name;
    s.category_text = category_text;
    s.koko = koko;
    const std::string first_day = Mod0140::Get_Property(db_, "期日1");
    if (SelectedEvents.empty() || SelectedEvents[0] == 0) {
      Mod3030::SelectAllEvents(db_);
    }
    s.event_count = SelectedEvents.empty() ? 0 : static_cast<int64_t>(SelectedEvents.size()) - 1;
    s.steps_done = 0;
    // A round's rows become lines at once: the rows of a large meet would take far more memory
    // than its text.
    std::string text = CsvHeader(columns);
    std::vector<ImportRow> rows;
    for (int64_t i = 0; i < s.event_count && SelectedEvents[i] != 0; ++i) {
      Statement ev = db_.Prepare(
          "SELECT [種目種類], [風計測], [タイム表示], [部門名], [種目名], [規格], [使用マスタID],"
          " [日付0], [日付1], [日付2], [開始時刻0], [開始時刻1], [開始時刻2],"
          " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
          " [計測単位0], [計測単位1], [計測単位2] FROM [マスタ_実施競技] WHERE [ID] = ?");
      ev.BindAll(SelectedEvents[i]);
      if (!ev.Step()) continue;  // deleted meanwhile
      s.event_id = SelectedEvents[i];
      s.event_kind = static_cast<int>(ev.OptInt64(0).value_or(-1));
      s.wind_measured = ev.OptInt64(1).value_or(0) != 0;
      s.time_display = static_cast<int>(ev.OptInt64(2).value_or(0));
      s.division_name = ev.Text(3);
      s.event_name = ev.Text(4);
      s.kikaku = ev.Text(5);
      if (s.kikaku == "0.84m") s.kikaku = "0.838m";
      const auto master = static_cast<int32_t>(ev.OptInt64(6).value_or(0));
      std::string dates[3], starts[3], names[3];
      int units[3];
      for (int r = 0; r < 3; ++r) {
        dates[r] = ev.Text(7 + r);
        starts[r] = ev.Text(10 + r);
        names[r] = ev.Text(13 + r);
        units[r] = static_cast<int>(ev.OptInt64(16 + r).value_or(0));
      }
      ev = Statement();
      for (int r = 0; r < 3; ++r) {
        Mod0190::EntryCmptUpdate(db_, static_cast<int32_t>(s.event_id), static_cast<int16_t>(r),
                                 master, static_cast<int16_t>(s.event_kind));
        if (date_filter.empty() || date_filter == dates[r]) {
          s.round_date = dates[r].empty() ? first_day : dates[r];
          s.round_start_time = starts[r];
          s.round_name = names[r];
          s.timing_unit = units[r];
          if (s.event_kind == 0 || (s.event_kind == 2 && r == 2)) {
            result.rows_read += OutRec1(db_, s, r, rows, progress_);
          } else if (s.event_kind == 1) {
            result.rows_read += OutRec2(db_, s, r, rows, progress_);
          }
          AppendCsvLines(columns, rows, text);
          rows.clear();
        }
        ++s.steps_done;
        if (progress_ && s.event_count > 0) {
          progress_->SetProgressValue(static_cast<int>(100 * s.steps_done / (3 * s.event_count)));
        }
      }
    }
    // A step that failed and was passed over leaves the rows incomplete: nothing is written.
    if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
    bool written = false;
    Step([&] { written = WriteCsv(result.csv, text); });
    return written;
  });
  return result;
}

}  // namespace ryvale::exchange
