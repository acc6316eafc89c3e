#include "exchange/mark5_output.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <optional>

#include "core/cp932.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/round_counts.h"
#include "core/text_export.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/import_staging.h"
#include "exchange/import_support.h"
#include "exchange/mark5_codes.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using OptInt = std::optional<int64_t>;

std::string Num(const OptInt& v) { return v ? std::to_string(*v) : std::string(); }

// A column's text as the statement holds it, valid until the next step; NULL reads as "".
std::string_view TextAt(const Statement& st, int col) {
  const unsigned char* t = sqlite3_column_text(st.handle(), col);
  if (!t) return {};
  return {reinterpret_cast<const char*>(t),
          static_cast<size_t>(sqlite3_column_bytes(st.handle(), col))};
}

// A whole-number column as Num writes it, into `buf`; NULL reads as "".
std::string_view NumAt(const Statement& st, int col, char (&buf)[24]) {
  if (st.IsNull(col)) return {};
  const auto r = std::to_chars(buf, buf + sizeof buf, st.Int64(col));
  return {buf, static_cast<size_t>(r.ptr - buf)};
}

void NoData() { MsgBox(kMark5NoData, MsgButtons::kOk, MsgIcon::kExclamation, kMark5OutputCaption); }

// The gathered lines into the file, whole; the errno of the step that failed, 0 when written.
int WriteWhole(const fs::path& path, const std::string& bytes) {
  return ReplaceFileWhole(path, bytes);
}

// Where a file's lines name their division and event (-1: nowhere).
struct LineNames {
  int division = -1;
  int event = -1;
};

// The lines in CP932; nothing, after telling the operator the character and the division, event
// and value of the first line holding one CP932 cannot hold.
std::optional<std::string> EncodeOrTell(const std::string& text, LineNames names) {
  if (std::optional<std::string> bytes = cp932::TryEncode(text)) return bytes;
  const std::string bad = cp932::FirstUnencodable(text);
  std::string where;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, end == std::string::npos ? end : end - pos);
    if (line.find(bad) != std::string::npos) {
      const std::vector<std::string> fields = SplitAt(line, '\t');
      auto field = [&](int i) {
        return i >= 0 && static_cast<size_t>(i) < fields.size() ? fields[i] : std::string();
      };
      for (const std::string& f : fields) {
        if (f.find(bad) != std::string::npos) {
          where = f;
          break;
        }
      }
      const std::string division = field(names.division), event = field(names.event);
      if (!event.empty() && event != where) where = event + " " + where;
      if (!division.empty() && division != where) where = division + " " + where;
      break;
    }
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  MsgBox("Shift-JIS で書けない文字「" + bad + "」があるため、出力しませんでした。\n" + where,
         MsgButtons::kOk, MsgIcon::kExclamation, kMark5OutputCaption);
  return std::nullopt;
}

// A folder cannot take a file: told as a file in use is, before anything is written.
bool FolderTold(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return false;
  MsgBox(kMark5FileInUse, MsgButtons::kOk, MsgIcon::kCritical);
  return true;
}

// A folder or file that takes no file is told as what it is, with 再試行 (which writes again) and
// キャンセル. True when the operator chose 再試行.
bool RetryRefusedTarget(const fs::path& path, int err) {
  return MsgBox(Mod0070::TargetFailureText(path, err), MsgButtons::kRetryCancel, MsgIcon::kCritical,
                kMark5OutputCaption) == MsgAnswer::kRetry;
}

// The class and event file writers leave any other failed write (a full disk among them) to the
// central handler (retry writes again).
bool WriteOrRaise(const fs::path& path, const std::string& text, LineNames names) {
  if (FolderTold(path)) return false;
  const std::optional<std::string> bytes = EncodeOrTell(text, names);
  if (!bytes) return false;
  bool written = false;
  Step([&] {
    for (;;) {
      const int err = WriteWhole(path, *bytes);
      if (err == 0) break;
      if (Mod0070::TargetFailureOf(err) == Mod0070::MachineFailure::kTargetReadOnly) {
        if (RetryRefusedTarget(path, err)) continue;
        return;
      }
      throw Error(errnum::kPermissionDenied,
                  "ファイルに書き込めません: " + path.string() + " (" + std::strerror(err) + ")");
    }
    written = true;
  });
  return written;
}

// The schedule and entry file writers tell the operator and stop: a folder or file that takes no
// file and a full disk as what they are, any other failure as a file in use.
bool WriteOrTell(const fs::path& path, const std::string& text, LineNames names) {
  if (FolderTold(path)) return false;
  const std::optional<std::string> bytes = EncodeOrTell(text, names);
  if (!bytes) return false;
  const int err = WriteWhole(path, *bytes);
  if (err == 0) return true;
  MsgBox(Mod0070::TargetFailureOf(err) == Mod0070::MachineFailure::kNone
             ? std::string(kMark5FileInUse)
             : Mod0070::TargetFailureText(path, err),
         MsgButtons::kOk, MsgIcon::kCritical);
  return false;
}

// The rounds of an event that have heats, the first and the last of them.
struct HeldRounds {
  bool held[3] = {false, false, false};
  int first = 0;  // 0 when none has heats
  int last = 2;   // 2 when none has heats
};
HeldRounds RoundsOf(const OptInt heats[3], const OptInt lanes[3], int first_none, int last_none) {
  HeldRounds h;
  for (int r = 0; r < 3; ++r) {
    h.held[r] = ryvale::rounds::HeatCount(heats[r]) * ryvale::rounds::LaneCount(lanes[r], r) > 0;
  }
  h.first = first_none;
  h.last = last_none;
  for (int r = 0; r < 3; ++r) {
    if (h.held[r]) {
      h.first = r;
      break;
    }
  }
  for (int r = 2; r >= 0; --r) {
    if (h.held[r]) {
      h.last = r;
      break;
    }
  }
  return h;
}

// The first meet day's year and "/", its first five characters.
std::string YearPrefix(const std::string& first_day) {
  std::u32string t = cp932::ToU32(first_day);
  return cp932::ToUtf8(t.substr(0, 5));
}

// "1" for a men's division, "2" for a women's, "3" for any other (the entry file's sex digit).
std::string SexDigit(std::string_view division) {
  if (division.find("男") != std::string_view::npos) return "1";
  if (division.find("女") != std::string_view::npos) return "2";
  return "3";
}

bool IsDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

}  // namespace

std::string Mark5Suffix(int kind) {
  switch (kind) {
    case kMark5Class:
      return "MARK5クラス";
    case kMark5Events:
      return "MARK5種目";
    case kMark5Schedule:
      return "MARK5スケジュール";
    case kMark5Entry:
      return "MARK5エントリー";
    default:
      return {};
  }
}

std::string Mark5DefaultFileName(int kind, std::string_view first_day) {
  // "YYYY/M/D" with a real month and day gives its six digits; anything else none, so that a
  // stray "/" never becomes a folder of the name.
  std::string date;
  const size_t a = first_day.find('/');
  const size_t b = a == std::string_view::npos ? a : first_day.find('/', a + 1);
  if (b != std::string_view::npos) {
    const std::string_view y = first_day.substr(0, a), m = first_day.substr(a + 1, b - a - 1),
                           d = first_day.substr(b + 1);
    if (y.size() == 4 && IsDigits(y) && IsDigits(m) && m.size() <= 2 && IsDigits(d) &&
        d.size() <= 2) {
      const int mm = std::stoi(std::string(m)), dd = std::stoi(std::string(d));
      if (mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%02d%02d", std::string(y.substr(2)).c_str(), mm, dd);
        date = buf;
      }
    }
  }
  return date + Mark5Suffix(kind);
}

Mark5Output::Mark5Output(Database& db, ProgressPanel* progress) : db_(db), progress_(progress) {}

void Mark5Output::Line(std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) OutputFileNo += '\t';
    first = false;
    text_export::AppendFieldValue(OutputFileNo, text_export::Layout::kTab, f);
  }
  OutputFileNo += "\r\n";
}

void Mark5Output::Max(int n) {
  if (progress_) progress_->SetMax(n);
}

void Mark5Output::Value(int v) {
  if (progress_) progress_->SetProgressValue(v);
}

bool Mark5Output::WriteTable(const fs::path& path, int n, const std::function<void(int)>& line,
                             int division_field, int event_field) {
  if (n <= 0) {
    NoData();
    return false;
  }
  Max(n);
  OutputFileNo.clear();
  for (int k = 1; k <= n; ++k) {
    line(k);
    Value(k);
  }
  return WriteOrRaise(path, OutputFileNo, {division_field, event_field});
}

bool Mark5Output::Output(int kind, const fs::path& path) {
  switch (kind) {
    case kMark5Class:
      return OutputMark5Class(path);
    case kMark5Events:
      return OutputMark5Events(path);
    case kMark5Schedule:
      return OutputMark5Scedule(path);
    case kMark5Entry:
      return OutputMark5EntryMain(path);
    default:
      return false;
  }
}

// ---- classes ----------------------------------------------------------------------------------

void Mark5Output::SetClassTable() {
  TracedVoid("Frm9250.SetClassTable", [&] {
    ClassTable.assign(1, std::string());
    // Divisions by the smallest display order of their events; equal ones by name.
    Statement st = db_.Prepare(
        "SELECT [部門名] FROM [マスタ_実施競技] GROUP BY [部門名]"
        " ORDER BY MIN([表示順]), [部門名]");
    while (st.Step()) ClassTable.push_back(st.Text(0));
  });
}

int Mark5Output::GetClassCode(std::string_view division) const {
  int code = 0;
  for (size_t k = 1; k < ClassTable.size(); ++k) {
    if (ClassTable[k] == division) code = static_cast<int>(k);
  }
  return code;
}

bool Mark5Output::OutputMark5Class(const fs::path& path) {
  return Traced("Frm9250.OutputMark5Class", false, [&] {
    SetClassTable();
    return WriteTable(path, static_cast<int>(ClassTable.size()) - 1, [&](int k) {
      const std::string& name = ClassTable[k];
      Line({std::to_string(k), name, "", "", name, "", std::to_string(SexCode(name)), "", ""});
    }, 1, -1);
  });
}

// ---- events -----------------------------------------------------------------------------------

std::string Mark5Output::GetEventsTableCode(std::string_view event_name) const {
  std::string code;
  for (size_t k = 1; k < EventsTable.size(); ++k) {
    if (EventsTable[k].EventName == event_name) code = EventsTable[k].Code;
  }
  return code;
}

std::string Mark5Output::GetEventCode(std::string_view division, std::string_view event_name,
                                      std::string_view standard) const {
  std::string code = StandardEventCode(event_name, standard, SexCode(division));
  if (!code.empty()) return code;
  return GetEventsTableCode(event_name);
}

void Mark5Output::SetEventsTable() {
  TracedVoid("Frm9250.SetEventsTable", [&] {
    EventsTable.assign(1, Mark5EventEntry());
    Statement st = db_.Prepare(
        "SELECT [部門名], [種目名], [規格], [種目種類], [風計測], [タイム表示]"
        "  FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
    while (st.Step()) {
      const std::string name = st.Text(1);
      if (!GetEventCode(st.Text(0), name, st.Text(2)).empty()) continue;
      const Mark5TypeCodes t =
          EventTypeCodes(st.OptInt64(3), st.OptInt64(4).value_or(0) != 0, st.OptInt64(5), name);
      EventsTable.push_back(
          {std::to_string(900 + EventsTable.size()), name, t.type_code, t.format_code});
    }
  });
}

bool Mark5Output::OutputMark5Events(const fs::path& path) {
  return Traced("Frm9250.OutputMark5Events", false, [&] {
    SetEventsTable();
    return WriteTable(path, static_cast<int>(EventsTable.size()) - 1, [&](int k) {
      const Mark5EventEntry& e = EventsTable[k];
      const std::string narrow = widthkana::ToNarrow(e.EventName);
      Line({e.Code, widthkana::ToWide(e.EventName), narrow, narrow, e.TypeCode, e.FormatCode});
    }, -1, 1);
  });
}

// ---- schedule ---------------------------------------------------------------------------------

bool Mark5Output::OutputMark5Scedule(const fs::path& path) {
  return Traced("Frm9250.OutputMark5Scedule", false, [&] {
    struct Round {
      OptInt heats, lanes, pass, plus;
      std::string date, name, start, call;
    };
    struct Event {
      std::string division, name, standard;
      int kind = -1;
      Round rounds[3];
    };
    std::vector<Event> events;
    {
      Statement st = db_.Prepare("SELECT * FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
      while (st.Step()) {
        Event e{st.Text("部門名"),
                st.Text("種目名"),
                st.Text("規格"),
                static_cast<int>(st.OptInt64("種目種類").value_or(-1)),
                {}};
        for (int r = 0; r < 3; ++r) {
          const std::string d = std::to_string(r);
          Round& x = e.rounds[r];
          if (const OptInt v = st.OptInt64("組数" + d)) {
            x.heats = ryvale::rounds::HeatCount(v);
          }
          if (const OptInt v = st.OptInt64("レーン数" + d)) {
            x.lanes = ryvale::rounds::LaneCount(v, r);
          }
          x.date = st.Text("日付" + d);
          x.name = st.Text("ラウンド呼称" + d);
          x.start = st.Text("開始時刻" + d);
          x.call = st.Text("招集時刻" + d);
          if (r < 2) {
            x.pass = st.OptInt64("通過着" + d);
            x.plus = st.OptInt64("通過プラス" + d);
          }
        }
        events.push_back(std::move(e));
      }
    }
    if (events.empty()) {
      NoData();
      return false;
    }
    Max(static_cast<int>(events.size()));
    SetClassTable();
    SetEventsTable();
    const std::string first_day = Mod0140::Get_Property(db_, "期日1");
    const std::string prefix = first_day.empty() ? std::string() : YearPrefix(first_day);
    OutputFileNo.clear();
    int done = 0;
    for (const Event& e : events) {
      const bool field = e.kind == 2;
      OptInt heats[3], lanes[3];
      for (int r = 0; r < 3; ++r) {
        heats[r] = e.rounds[r].heats;
        lanes[r] = e.rounds[r].lanes;
      }
      const HeldRounds h = RoundsOf(heats, lanes, 0, 2);
      const std::string class_code = std::to_string(GetClassCode(e.division));
      const std::string event_code = GetEventCode(e.division, e.name, e.standard);
      for (int r = 0; r < 3; ++r) {
        if (field ? r != 2 : !h.held[r]) continue;
        const Round& x = e.rounds[r];
        const std::string type = (field || r == h.last) ? "4" : r == h.first ? "1" : "2";
        std::string date;
        if (x.date.empty()) {
          date = first_day;
        } else {
          date = prefix + x.date;
        }
        Line({date, class_code, event_code, type, e.division, e.name, x.name,
              field ? "1" : Num(x.heats), r < 2 ? Num(x.pass) : "", r < 2 ? Num(x.plus) : "",
              x.start, x.call});
      }
      Value(++done);
    }
    return WriteOrTell(path, OutputFileNo, {4, 5});
  });
}

// ---- entries ----------------------------------------------------------------------------------

bool Mark5Output::OutputMark5EntryMain(const fs::path& path) {
  return Traced("Frm9250.OutputMark5EntryMain", false, [&] {
    struct Event {
      int64_t id;
      std::string division, name, standard;
      int kind;
      int64_t master;
      OptInt heats[3], lanes[3];
    };
    std::vector<Event> events;
    {
      Statement st = db_.Prepare(
          "SELECT [ID], [部門名], [種目名], [規格], [種目種類], [使用マスタID], [組数0], [組数1],"
          " [組数2], [レーン数0], [レーン数1], [レーン数2]"
          "  FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
      while (st.Step()) {
        Event e{st.Int64(0),
                st.Text(1),
                st.Text(2),
                st.Text(3),
                static_cast<int>(st.OptInt64(4).value_or(-1)),
                st.OptInt64(5).value_or(0),
                {},
                {}};
        for (int r = 0; r < 3; ++r) {
          if (const OptInt v = st.OptInt64(6 + r)) e.heats[r] = ryvale::rounds::HeatCount(v);
          if (const OptInt v = st.OptInt64(9 + r)) e.lanes[r] = ryvale::rounds::LaneCount(v, r);
        }
        events.push_back(std::move(e));
      }
    }
    if (events.empty()) {
      NoData();
      return false;
    }
    Max(static_cast<int>(events.size()));
    SetClassTable();
    SetEventsTable();
    OutputFileNo.clear();
    // The refreshes of all events in one transaction, ended before the file is written.
    Transaction tx(db_);
    // The line writers' queries, prepared once for all events.
    ScopedStatementCache cache(db_, sql_);
    int done = 0;
    for (const Event& e : events) {
      OutputEventId = e.id;
      OutputEventKind = e.kind;
      OutputDivision = e.division;
      OutputEventName = e.name;
      OutputSpec = e.standard;
      const HeldRounds h = RoundsOf(e.heats, e.lanes, 2, 0);
      Mod0190::EntryCmptUpdate(db_, static_cast<int32_t>(e.id), static_cast<int16_t>(h.first),
                               static_cast<int32_t>(e.master), static_cast<int16_t>(e.kind));
      if (e.kind == 0 || e.kind == 2) {
        OutputMark5Entry1(h.first, h.last);
      } else if (e.kind == 1) {
        OutputMark5Entry2(h.first, h.last);
      }
      Value(++done);
    }
    OutputMark5Entry3();
    tx.Commit();
    return WriteOrTell(path, OutputFileNo, {3, 4});
  });
}

void Mark5Output::OutputMark5Entry1(int first_round, int last_round) {
  TracedVoid("Frm9250.OutputMark5Entry1", [&] {
    const bool track = OutputEventKind == 0;
    Statement& st = sql_->Get(
        track ? "SELECT [組], [レーン], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属],"
                " [所属カナ], [都道府県] FROM [マスタ_エントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = ? AND [競技者名] IS NOT NULL"
                " ORDER BY [組], [レーン], [ID]"
              : "SELECT 1, [試技順], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属],"
                " [所属カナ], [都道府県] FROM [マスタ_フィールド]"
                " WHERE [種目ID] = ? AND [競技者名] IS NOT NULL ORDER BY [試技順], [ID]");
    if (track) {
      st.BindAll(OutputEventId, first_round);
    } else {
      st.BindAll(OutputEventId);
    }
    const std::string class_code = std::to_string(GetClassCode(OutputDivision));
    const std::string event_code = GetEventCode(OutputDivision, OutputEventName, OutputSpec);
    const std::string type = (!track || first_round == last_round) ? "4" : "1";
    const std::string sex = SexDigit(OutputDivision);
    char heat[24], lane[24], bib[24];
    while (st.Step()) {
      const std::string name = Mod0000::AlignName(TextAt(st, 3), 10);
      const std::string_view affiliation = TextAt(st, 6);
      Line({class_code,
            event_code,
            type,
            OutputDivision,
            OutputEventName,
            "",
            NumAt(st, 0, heat),
            NumAt(st, 1, lane),
            NumAt(st, 2, bib),
            name,
            TextAt(st, 4),
            "",
            name,
            "",
            sex,
            TextAt(st, 5),
            affiliation,
            TextAt(st, 7),
            "",
            NarrowLongText(affiliation),
            "",
            TextAt(st, 8),
            "",
            "",
            "",
            ""});
    }
  });
}

void Mark5Output::OutputMark5Entry2(int first_round, int last_round) {
  TracedVoid("Frm9250.OutputMark5Entry2", [&] {
    std::string sql = "SELECT [組], [レーン], [集計所属名], [都道府県], [チーム名]";
    for (int n = 1; n <= 8; ++n) {
      const std::string k = std::to_string(n);
      sql += ", [ナンバー" + k + "], [競技者名" + k + "], [学年" + k + "]";
    }
    sql +=
        " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組], [レーン], [ID]";
    Statement& st = sql_->Get(sql);
    st.BindAll(OutputEventId, first_round);
    const std::string class_code = std::to_string(GetClassCode(OutputDivision));
    const std::string event_code = GetEventCode(OutputDivision, OutputEventName, OutputSpec);
    const std::string type = first_round == last_round ? "4" : "1";
    const std::string sex = SexDigit(OutputDivision);
    while (st.Step()) {
      const std::string group = st.Text(2);
      for (int n = 0; n < 8; ++n) {
        const int c = 5 + 3 * n;
        if (st.IsNull(c + 1)) continue;
        const std::string name = Mod0000::AlignName(st.Text(c + 1), 10);
        Line({class_code,
              event_code,
              type,
              OutputDivision,
              OutputEventName,
              "",
              Num(st.OptInt64(0)),
              Num(st.OptInt64(1)),
              Num(st.OptInt64(c)),
              name,
              "",
              "",
              name,
              "",
              sex,
              st.Text(c + 2),
              group,
              "",
              "",
              NarrowLongText(group),
              "",
              st.Text(3),
              st.Text(4),
              "",
              "",
              ""});
      }
    }
  });
}

void Mark5Output::OutputMark5Entry3() {
  TracedVoid("Frm9250.OutputMark5Entry3", [&] {
    Statement st = db_.Prepare(
        "SELECT [チーム名], [チーム名カナ], [都道府県] FROM [マスタ_Rエントリー]"
        " WHERE [チーム名] IS NOT NULL GROUP BY [チーム名], [チーム名カナ], [都道府県]"
        " ORDER BY [チーム名], [チーム名カナ], [都道府県]");
    while (st.Step()) {
      const std::string team = st.Text(0);
      Line({"", "",  "", "", "", "", "", "", "", team, st.Text(1), "", NarrowLongText(team),
            "", "0", "", "", "", "", "", "", "", "",   ""});
    }
  });
}

}  // namespace ryvale::exchange
