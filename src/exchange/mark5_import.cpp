#include "exchange/mark5_import.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/round_counts.h"
#include "core/schema.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "exchange/import_rows.h"
#include "exchange/import_staging.h"
#include "exchange/mark5_codes.h"
#include "setup/event_save.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using OptText = std::optional<std::string>;

void Msg(const ImportHooks& hooks, const std::string& text) {
  if (hooks.progress) {
    hooks.progress->SetMsg(text);
    hooks.progress->Refresh();
  }
}

// The lines of a file; bytes that are not CP932 refuse the file, naming it and the line.
std::vector<std::string> FileLines(const std::string& file_name, const std::string& bytes) {
  try {
    return ReadCp932Lines(bytes);
  } catch (const Error& e) {
    throw Error(e.number(), file_name + " " + e.what());
  }
}

void CheckLine(std::string_view file_name, int64_t line_no, const std::string& line) {
  auto where = [&] { return Mark5Where(file_name, line_no); };
  // A UTF-8 line is never shorter than its CP932 bytes: count those only when it may be too long.
  if (line.size() > kMark5MaxLineBytes &&
      static_cast<size_t>(Mod0000::LenAnsi(line)) > kMark5MaxLineBytes) {
    throw Error(errnum::kInvalidArgument,
                where() + "行が長すぎます（" + std::to_string(kMark5MaxLineBytes) + "バイトまで）");
  }
  for (unsigned char c : line) {
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      throw Error(errnum::kInvalidArgument,
                  where() + "制御文字（" + std::string(code) + "）があります");
    }
  }
}

std::string CodeText(const OptText& code) { return code ? "'" + *code + "'" : "（空）"; }

// The rows of the properties a run replaces, in the order they are added.
using Property = std::pair<std::string, OptText>;

std::string RemoveSpaces(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      ++i;
    } else if (s.compare(i, 3, "　") == 0) {
      i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string TrimHalfSpaces(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

OptText NullIfEmptyText(const std::string& s) { return s.empty() ? std::nullopt : OptText(s); }

}  // namespace

std::string Mark5Where(std::string_view file_name, int64_t line) {
  return std::string(file_name) + " " + std::to_string(line) + "行目: ";
}

void CheckFits(std::string_view table, std::string_view column, const OptText& text,
               const std::string& where) {
  if (!text) return;
  const std::string_view schema =
      SchemaVersion.empty() ? std::string_view(schema::kCurrentSchemaDate) : SchemaVersion;
  const int limit = schema::TextByteLimit(table, column, schema);
  if (limit <= 0 || text->size() <= static_cast<size_t>(limit)) return;
  if (Mod0000::LenAnsi(*text) <= limit) return;
  throw Error(errnum::kInvalidArgument, where + "[" + std::string(column) + "]に入りきりません（" +
                                            std::to_string(limit) + "バイトまで）: " + *text);
}

Mark5Source FolderSource(const fs::path& folder) {
  return [folder](const std::string& file_name) -> OptText {
    const fs::path path = folder / file_name;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return std::nullopt;
    if (!fs::is_regular_file(st)) {
      throw Error(errnum::kPermissionDenied, file_name + " を読めません（ファイルではありません）");
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    if (in) out << in.rdbuf();
    if (!in || in.bad()) throw Error(errnum::kPermissionDenied, file_name + " を読めません");
    return out.str();
  };
}

Mark5Import::Mark5Import(Database& competition)
    : db_(competition), staging_(std::make_unique<Mark5StagingDb>()) {}
Mark5Import::~Mark5Import() = default;

bool Mark5Import::Data_Import(const Mark5Source& source, const ImportHooks& hooks) {
  skipped_.clear();
  return Traced("Frm9260.Data_Import", false, [&] {
    // A retry runs the whole run again: its transaction has undone the failed attempt.
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    skipped_.clear();
    counters_ = RunCounters();
    events_.clear();
    if (hooks.progress) hooks.progress->SetMax(100);
    SetProgress(hooks, 0);
    if (used_) staging_ = std::make_unique<Mark5StagingDb>();
    // The files are staged before the competition is locked: reading them takes no one's time.
    Read_Text(source, hooks);
    // Files with no line past their headers: nothing to take, and nothing is changed.
    if (staged_ == 0 && Mod0070::AbandonedStepCount() == abandoned) {
      MsgBox(kMark5NothingToImport, MsgButtons::kOk, MsgIcon::kExclamation, kMark5ImportCaption);
      return false;
    }
    SetProgress(hooks, 30);
    Transaction tx(db_);
    Exchange0(hooks);
    SetProgress(hooks, 35);
    Set_Events(hooks);
    SetProgress(hooks, 50);
    Upd_Entry(hooks);
    counters_.Raise(db_, {});
    // A line, file or row passed over at its error box leaves the run incomplete: nothing is kept.
    if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
    if (hooks.before_commit) hooks.before_commit();
    tx.Commit();
    views::TellNextRound(db_);
    SetProgress(hooks, 100);
    return true;
  });
}

void Mark5Import::Read_Text(const Mark5Source& source, const ImportHooks& hooks) {
  TraceScope trace("Frm9260.Read_Text");
  used_ = true;
  staged_ = 0;
  Transaction tx(staging_->db());
  int position = 0;
  for (const Mark5FileLayout& file : Mark5Files()) {
    ++position;
    const std::string name = file.FileName();
    Msg(hooks, std::string(file.base) + "インポートしています･･･");
    std::vector<std::string> lines;
    // Continue past a file that cannot be read stages nothing of it.
    Step([&] {
      lines.clear();
      if (OptText bytes = source(name)) lines = FileLines(name, *bytes);
    });
    // The first line is the header, whatever it holds; continue skips the line refused.
    for (size_t i = 1; i < lines.size(); ++i) {
      const int64_t line_no = static_cast<int64_t>(i) + 1;
      Step([&] {
        CheckLine(name, line_no, lines[i]);
        staging_->Stage(file, line_no, Mark5Fields(lines[i]));
        ++staged_;
      });
    }
    SetProgress(hooks, 3 * position);
  }
  tx.Commit();
}

void Mark5Import::Exchange0(const ImportHooks& hooks) {
  TraceScope trace("Frm9260.Exchange0");
  Msg(hooks, "競技会情報設定中･･･");
  Database& s = staging_->db();
  std::vector<Property> props;
  Step([&] {
    props.clear();
    Statement info = s.Prepare(
        "SELECT [印刷競技会名称], [競技会コード], [競技場名], [競技場コード], [主管陸協名称],"
        " [主管陸協コード], [主催団体名] FROM [B_競技会情報] ORDER BY [行] LIMIT 1");
    if (info.Step()) {
      OptText code = info.OptText(1);
      if (code && cp932::ToU32(*code).size() < 8) code = "0" + *code;
      props = {{"競技会名", info.OptText(0)}, {"大会コード", code},
               {"競技場名", info.OptText(2)}, {"競技場コード", info.OptText(3)},
               {"陸協名", info.OptText(4)},   {"陸協コード", info.OptText(5)},
               {"主催団体", info.OptText(6)}};
    }
    // Only a schedule that gives a day replaces the meet days.
    Statement days = s.Prepare("SELECT MIN([競技日]), MAX([競技日]) FROM [B_スケジュール]");
    if (days.Step() && !days.IsNull(0)) {
      props.push_back({"期日1", days.OptText(0)});
      props.push_back({"期日2", days.OptText(1)});
    }
    Statement officials = s.Prepare(
        "SELECT [日本語審判名称], [日本語審判氏名] FROM [B_審判] ORDER BY [審判番号], [行]");
    bool any = false;
    std::string referees, recorders;
    while (officials.Step()) {
      any = true;
      const std::string role = officials.Text(0);
      const std::string name = officials.Text(1);
      if (role.find("審判") != std::string::npos) {
        if (!name.empty()) referees += RemoveSpaces(name) + " ";
      } else {
        recorders += name;
      }
    }
    if (any) {
      props.push_back({"審判長", NullIfEmptyText(TrimHalfSpaces(referees))});
      props.push_back({"記録主任", NullIfEmptyText(TrimHalfSpaces(recorders))});
    }
  });
  if (props.empty()) return;
  Step([&] {
    Transaction sp(db_);
    Statement del = db_.Prepare("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?");
    Statement add =
        db_.Prepare("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)");
    for (const Property& p : props) {
      del.Reset();
      del.BindAll(p.first);
      del.Run();
    }
    for (const Property& p : props) {
      add.Reset();
      add.BindAll(p.first, p.second);
      add.Run();
    }
    sp.Commit();
  });
}

void Mark5Import::Set_Events(const ImportHooks& hooks) {
  TraceScope trace("Frm9260.Set_Events");
  Msg(hooks, "種目情報設定中･･･");
  Database& s = staging_->db();
  const int64_t total = s.QueryInt("SELECT COUNT(*) FROM [Q_スケジュール]").value_or(0);
  EventState state;
  if (std::optional<int64_t> top = db_.QueryInt("SELECT MAX([表示順]) FROM [マスタ_実施競技]")) {
    state.next_order = *top + 1;
  }
  Statement rows = s.Prepare(kScheduleQuery);
  ScopedStatementCache cache(db_, sql_);
  int64_t done = 0;
  // A refused row is undone whole, with what it did to the state of the event being filled.
  auto guarded = [&](const std::function<void()>& work) {
    const EventState before = state;
    const bool completed = Step([&] {
      state = before;
      Transaction sp(db_);
      work();
      sp.Commit();
    });
    if (!completed) state = before;
  };
  while (rows.Step()) {
    guarded([&] { ScheduleRow(state, rows); });
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 35, 15));
  }
  guarded([&] { FinishEvent(state); });
  AddMissingCounterRows(db_);
}

template <class... Args>
void Mark5Import::Run(const std::string& sql, const Args&... args) {
  Statement& st = sql_->Get(sql);
  st.BindAll(args...);
  st.Run();
}

void Mark5Import::ScheduleRow(EventState& s, const Statement& row) {
  const std::string where = Mark5Where("スケジュール.txt", row.Int64("行"));
  const OptText division = row.OptText("クラス名");
  const OptText event = row.OptText("種目名");
  if (!division) {
    throw Error(errnum::kInvalidArgument, where + "クラスコード" +
                                              CodeText(row.OptText("クラスコード")) +
                                              "のクラス名がクラス.txtにありません");
  }
  if (!event) {
    throw Error(errnum::kInvalidArgument, where + "種目コード" +
                                              CodeText(row.OptText("種目コード")) +
                                              "の種目名が種目.txtにありません");
  }
  const char* events = "マスタ_実施競技";
  CheckFits(events, "部門名", division, where);
  CheckFits(events, "種目名", event, where);

  if (!s.open || *division != s.division || *event != s.event) {
    FinishEvent(s);
    Statement& find = sql_->Get(
        "SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ? ORDER BY [ID]"
        " LIMIT 1");
    find.BindAll(*division, *event);
    std::optional<int64_t> id;
    if (find.Step()) id = find.Int64(0);
    find.Reset();
    const bool held = id.has_value();
    if (!id) {
      if (s.next_order > 32767) {
        throw Error(errnum::kOverflow, where + "表示順が32767を超えるため種目を追加できません");
      }
      Run("INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [組数0],"
          " [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2])"
          " VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0)",
          *division, *event, s.next_order);
      id = db_.LastInsertId();
      ++s.next_order;
    }
    Run("UPDATE [マスタ_実施競技] SET [使用マスタID] = 0 WHERE [ID] = ?", *id);
    if (std::optional<Mark5Kind> k = KindOfMark5(row.OptInt64("種目種類"), row.Text("記録最大"))) {
      Run("UPDATE [マスタ_実施競技] SET [種目種類] = ?, [風計測] = ? WHERE [ID] = ?", k->event_kind,
          k->wind, *id);
      // The times an event holds are written in its new form, as its dialog writes them (the
      // commit settles its rounds); a form that would round or delete them is left as it was.
      // The same times in another form change nobody's place.
      const int32_t event_id = static_cast<int32_t>(*id);
      if (!held) {
        Run("UPDATE [マスタ_実施競技] SET [タイム表示] = ? WHERE [ID] = ?", k->time_display, *id);
      } else if (db_.QueryInt("SELECT [タイム表示] FROM [マスタ_実施競技] WHERE [ID] = ?", *id) !=
                 k->time_display) {
        setup::ChangeTimeDisplay(db_, event_id, k->time_display);
      }
    }
    s.open = true;
    s.division = *division;
    s.event = *event;
    s.id = *id;
    Statement& kind = sql_->Get("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?");
    kind.BindAll(*id);
    s.kind = kind.Step() ? static_cast<int>(kind.OptInt64(0).value_or(-1)) : -1;
    kind.Reset();
    counters_.AllRounds(*id);
  }

  const std::optional<int64_t> number = row.OptInt64("ラウンド番号");
  int r = -1;
  if (number == 1) r = 0;
  if (number == 3) r = 1;
  if (number == 4) r = 2;
  if (r < 0) return;

  const OptText name = row.OptText("ラウンド名");
  const OptText start = row.OptText("開始時刻");
  const OptText call = row.OptText("招集時刻");
  const std::string d = std::to_string(r);
  CheckFits(events, "ラウンド呼称" + d, name, where);
  CheckFits(events, "開始時刻" + d, start, where);
  CheckFits(events, "招集時刻" + d, call, where);
  // As many heats and lanes as the event dialog offers: a field event's final may have up to
  // 899 trial orders.
  const int64_t lane_cap = (s.kind == 2 && r == 2) ? 899 : 99;
  auto count = [&](const char* column, int64_t cap) {
    const int64_t v = ValWhole(row.Text(column));
    if (v < 0 || v > cap) {
      throw Error(errnum::kOverflow, where + std::string(column) + "は0から" + std::to_string(cap) +
                                         "までです: " + row.Text(column));
    }
    return v;
  };
  const int64_t lanes = count("レーン数", lane_cap);
  const int64_t heats = count("組数", 99);
  OptText date;
  if (OptText day = row.OptText("競技日")) date = day->substr(5);  // "YYYY/MM/DD" -> "MM/DD"
  // A round the meet times by hand stays so: the file's times are rounded to its tenths.
  Run("UPDATE [マスタ_実施競技] SET [ラウンド呼称" + d + "] = ?, [レーン数" + d + "] = ?, [組数" +
          d + "] = ?, [日付" + d + "] = ?, [開始時刻" + d + "] = ?, [招集時刻" + d +
          "] = ?, [計測単位" + d + "] = IIF(IFNULL([計測単位" + d + "], 0) = 1, 1, 0) WHERE [ID] = ?",
      name, lanes, heats, date, start, call, s.id);
  counters_.TimeTable();
  if (r < 2) {
    auto qualifiers = [&](const char* column) {
      const int64_t v = ValWhole(row.Text(column));
      if (v < -32768 || v > 32767) {
        throw Error(errnum::kOverflow,
                    where + std::string(column) + "が大きすぎます: " + row.Text(column));
      }
      return v;
    };
    Run("UPDATE [マスタ_実施競技] SET [通過着" + d + "] = ?, [通過プラス" + d +
            "] = ? WHERE [ID] = ?",
        qualifiers("基準１"), qualifiers("基準２"), s.id);
  }
}

void Mark5Import::FinishEvent(EventState& s) {
  if (!s.open) return;
  s.open = false;
  Statement& st = sql_->Get(
      "SELECT [種目種類], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2]"
      "  FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(s.id);
  if (!st.Step()) return;
  const int kind = static_cast<int>(st.OptInt64(0).value_or(-1));
  int16_t counts[7] = {};
  for (int r = 0; r < 3; ++r) {
    counts[1 + r] = static_cast<int16_t>(ryvale::rounds::HeatCount(st.OptInt64(1 + r)));
    counts[4 + r] = static_cast<int16_t>(ryvale::rounds::LaneCount(st.OptInt64(4 + r), r));
  }
  st.Reset();
  const int32_t id = static_cast<int32_t>(s.id);
  if (kind == 2) {
    CheckSlotService(Mod0120::Entry_Add1(db_, id, 2, counts[6]));
  } else if (kind == 0 || kind == 1) {
    for (int r = 0; r < 3; ++r) {
      CheckSlotService(Mod0120::Entry_Add0(db_, id, static_cast<int16_t>(r),
                                           static_cast<int16_t>(kind), counts[1 + r],
                                           counts[4 + r]));
    }
  }
}

}  // namespace ryvale::exchange
