#include "exchange/federation_output.h"

#include <functional>
#include <map>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "exchange/federation_format.h"
#include "exchange/field_input_sheet.h"
#include "output/excel/field_input.h"
#include "ranking/overall_ranking.h"

namespace ryvale::exchange {

namespace fs = std::filesystem;

std::string FederationFileSuffix(int kind) {
  static const char* const kSuffix[] = {"",           "_01TRK.csv", "_02REL.csv", "_03LNG.csv",
                                        "_04HIG.csv", "_05DEC.csv", "_06ROD.csv"};
  return kind >= 1 && kind <= 6 ? kSuffix[kind] : "";
}

std::string FederationOutputMessage(int kind) {
  static const char* const kWhat[] = {
      "", "トラック個人", "リレー", "フィールド幅投", "フィールド高跳", "混成", "ロード"};
  if (kind < 1 || kind > 6) return {};
  return std::string("陸連申請データ(") + kWhat[kind] + ")出力中...";
}

bool EventOfKind(int kind, int event_kind, int time_display, const std::string& event_name) {
  const bool high = event_name.find("高") != std::string::npos;
  switch (kind) {
    case 1:
      return event_kind == 0 && time_display != 3;
    case 2:
      return event_kind == 1;
    case 3:
      return event_kind == 2 && time_display != 2 && !high;
    case 4:
      return event_kind == 2 && time_display != 2 && high;
    case 5:
      return event_kind == 2 && time_display == 2;
    case 6:
      return event_kind == 0 && time_display == 3;
    default:
      return false;
  }
}

std::vector<bool> DefaultFederationKinds(Database& db) {
  std::vector<bool> ticked(7, false);
  TracedVoid("Frm4080.SetChkBoxDefault", [&] {
    Statement st = db.Prepare("SELECT [種目種類], [タイム表示], [種目名] FROM [マスタ_実施競技]");
    while (st.Step()) {
      if (st.IsNull(0)) continue;
      // A Null time display matches no condition on it, as in SQL.
      if (st.IsNull(1)) {
        if (st.Int(0) == 1) ticked[2] = true;
        continue;
      }
      for (int kind : {1, 2, 3, 4, 6}) {
        if (EventOfKind(kind, st.Int(0), st.Int(1), st.Text(2))) ticked[kind] = true;
      }
    }
  });
  return ticked;
}

FederationOutput::FederationOutput(Database& db, ProgressPanel* progress)
    : db_(db), progress_(progress) {}

FederationOutput::~FederationOutput() = default;

void FederationOutput::GetMstProperty() {
  TracedVoid("Frm4080.GetMstProperty", [&] {
    Meet = ReadFederationMeet(db_);
    RunMessages += FederationPropertyMessages(Meet, Meet.MeetPeriod);
  });
}

void FederationOutput::GetNewRecString() { NewRecordWords = Frm4080::GetNewRecString(db_); }

std::string FederationOutput::GetFieldSheetName() const {
  const std::string file =
      Frm9290::InputFileName(Meet.MeetCode, Frm9290::BaseTitle(CurDivision, CurEventName, CurSpec));
  return file.substr(0, file.size() - std::string(".xlsx").size());
}

std::vector<std::string> FederationOutput::Common(const std::string& class_text) const {
  return {Meet.MeetName,
          Meet.MeetCode,
          Meet.VenueName,
          Meet.VenueCode,
          Meet.MeetAssociation,
          Meet.MeetYear,
          Meet.MeetPeriod,
          CurRoundDate,
          CurStartTime,
          class_text,
          Frm4080::GetSeibetsu(class_text, CurDivision),
          CurEventName};
}

std::string FederationOutput::Prefecture(const std::string& stored) const {
  if (stored.empty() && PrefectureDefault) return *PrefectureDefault;
  return stored;
}

void FederationOutput::RankRound(int round, bool overall) {
  const std::pair<int32_t, int> key{CurEventId, round};
  const bool ranked = overall && ranked_ == key;
  ranked_.reset();
  if (ranked) return;
  const int64_t given_up = Mod0070::AbandonedStepCount();
  Mod0110::RankAll(db_, CurEventId, round);
  if (!overall && Mod0070::AbandonedStepCount() == given_up) ranked_ = key;
}

void FederationOutput::RowDone(int64_t written, int64_t total) {
  if (!progress_ || total <= 0 || ProgressTotal <= 0) return;
  const double part = static_cast<double>(written) / static_cast<double>(total);
  progress_->SetProgressValue(static_cast<int>((part + static_cast<double>(ProgressDone)) /
                                               static_cast<double>(ProgressTotal) * 100.0));
}

std::optional<FieldInputSheet> FederationOutput::OpenFieldSheet(const fs::path& import_folder,
                                                                bool vertical) {
  if (!ExcelStarted) return std::nullopt;
  std::string note;
  std::optional<FieldInputSheet> sheet =
      FieldInputSheet::Open(import_folder, GetFieldSheetName(), vertical, &note);
  if (!sheet) {
    if (!note.empty()) Note(note);
    Note("フィールド入力シートなし:" + CurDivision + " " + CurEventName);
  }
  return sheet;
}

bool FederationOutput::OutputCSV_00Main(int kind, const fs::path& folder,
                                        const std::string& file_name, int overall_option,
                                        const fs::path& import_folder) {
  return Traced("Frm4080.OutputCSV_00Main", false, [&] {
    std::vector<int32_t> events = SelectedEvents;
    if (events.empty()) events.push_back(0);
    ProgressTotal = static_cast<int64_t>(events.size() - 1) * 3;
    ProgressDone = 0;
    ranked_.reset();
    file_.Clear();
    file_.Line(FederationHeaderNames(kind));
    // The event row's statement and columns, found once per pass: every pass reads every
    // event's wide row, and a lookup by name per value cost more than the read.
    Statement ev = db_.Prepare("SELECT * FROM [マスタ_実施競技] WHERE [ID] = ?");
    std::map<std::string, int, std::less<>> columns;
    auto col = [&](const std::string& name) {
      auto it = columns.find(name);
      if (it == columns.end()) it = columns.emplace(name, ev.ColumnIndex(name)).first;
      if (it->second < 0) throw DbError(1, "no such column in result: " + name);
      return it->second;
    };
    for (int32_t id : events) {
      if (id == 0) break;
      int64_t heats[3] = {0, 0, 0}, lanes[3] = {0, 0, 0};
      std::optional<int64_t> timing[3], by_place[2], by_time[2];
      std::string names[3], dates[3], starts[3];
      bool found = false;
      Step([&] {
        // Reset after the read, also on failure, so that no read lock outlives it.
        struct Done {
          Statement& st;
          ~Done() { st.Reset(); }
        } done{ev};
        ev.BindAll(id);
        if (!ev.Step()) return;
        found = true;
        CurEventKind = ev.OptInt64(col("種目種類")).value_or(-1);
        CurMasterId = static_cast<int32_t>(ev.OptInt64(col("使用マスタID")).value_or(0));
        CurEventId = id;
        CurWindMeasured = ev.OptInt64(col("風計測")).value_or(0) != 0;
        CurTimeDisplay = static_cast<int>(ev.OptInt64(col("タイム表示")).value_or(0));
        CurDivision = ev.Text(col("部門名"));
        CurEventName = ev.Text(col("種目名"));
        CurSpec = ev.Text(col("規格"));
        for (int r = 0; r < 3; ++r) {
          const std::string d = std::to_string(r);
          heats[r] = ryvale::rounds::HeatCount(ev.OptInt64(col("組数" + d)));
          lanes[r] = ryvale::rounds::LaneCount(ev.OptInt64(col("レーン数" + d)), r);
          timing[r] = ev.OptInt64(col("計測単位" + d));
          names[r] = ev.Text(col("ラウンド呼称" + d));
          dates[r] = ev.Text(col("日付" + d));
          starts[r] = ev.Text(col("開始時刻" + d));
          if (r < 2) {
            by_place[r] = ev.OptInt64(col("通過着" + d));
            by_time[r] = ev.OptInt64(col("通過プラス" + d));
          }
        }
      });
      if (!found) {
        ProgressDone += 3;
        continue;
      }
      int final_round = 2;
      for (int r = 2; r >= 0; --r) {
        if (heats[r] * lanes[r] > 0) {
          final_round = r;
          break;
        }
      }
      const bool belongs = EventOfKind(kind, CurEventKind, CurTimeDisplay, CurEventName);
      bool overall = false;
      // Only a writer of the pass reads the flag: the divisions of other kinds' events are
      // not counted.
      if (belongs && overall_option != 0 && (kind == 1 || kind == 2)) {
        const int64_t divisions = db_.QueryInt(Mod0200::NamedGroupCountSql(CurEventKind != 0), id,
                                               final_round, Meet.ExcludedDivision)
                                      .value_or(0);
        overall = OverallFlag(overall_option, heats[final_round], divisions, names[final_round]);
      }
      for (int r = 0; r < 3; ++r) {
        const bool visited = heats[r] * lanes[r] > 0 || (CurEventKind == 2 && r == 2);
        if (visited) {
          Step([&] {
            Mod0190::EntryCmptUpdate(db_, CurEventId, static_cast<int16_t>(r), CurMasterId,
                                     static_cast<int16_t>(CurEventKind));
          });
          CurTimingUnit = static_cast<int>(timing[r].value_or(0));
          CurRoundName = names[r];
          CurRoundDate = Star(dates[r].empty() ? Meet.MeetFirstDay : dates[r]);
          CurStartTime = starts[r];
          CurQualifyText = QualifyText(r, heats[r], r < 2 ? by_place[r].value_or(0) : 0,
                                       r < 2 ? by_time[r].value_or(0) : 0);
          if (belongs) {
            switch (kind) {
              case 1:
                OutputCSV_01TRK(r, false);
                if (r == final_round && overall) OutputCSV_01TRK(r, true);
                break;
              case 2:
                OutputCSV_02REL(r, false);
                if (r == final_round && overall) OutputCSV_02REL(r, true);
                break;
              // The field, combined and road rows are the event's, not the round's: written
              // once, on the visit of the final round, so that no result appears twice.
              case 3:
                if (r == final_round) OutputCSV_03LNG(import_folder);
                break;
              case 4:
                if (r == final_round) OutputCSV_04HIG(import_folder);
                break;
              case 5:
                if (r == final_round) OutputCSV_05DEC();
                break;
              case 6:
                if (r == final_round) OutputCSV_06ROD();
                break;
            }
          }
        }
        ++ProgressDone;
        if (progress_ && ProgressTotal > 0) {
          progress_->SetProgressValue(static_cast<int>(ProgressDone * 100 / ProgressTotal));
        }
      }
    }
    return text_export::WriteAndTell(file_, folder / file_name);
  });
}

}  // namespace ryvale::exchange
