#include "setup/event_dialog_model.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "explorer/explorer_tree.h"
#include "explorer/navigation.h"
#include "programme/heat_building.h"
#include "setup/date_shift.h"
#include "setup/time_form_change.h"
#include "views/round_settle.h"

namespace ryvale::setup {

namespace {

// Schema dates that switch controls, compared as text.
constexpr std::string_view kOldestSchema = "2006/01/26";  // up to it: no times, no BS
constexpr std::string_view kTimesSchema = "2007/01/02";   // from it: times and BS are stored
constexpr std::string_view kNoRoadSchema = "2009/01/01";  // up to it: no road class

constexpr int kMaxMeetDays = 10;

struct SpecificationKey {
  std::string_view key;
  std::vector<std::string_view> entries;
};

const std::vector<SpecificationKey>& SpecificationKeys() {
  static const std::vector<SpecificationKey> kKeys = {
      {"60MH", {"0.700m/7.00m"}},
      {"80MH", {"0.700m/7.00m"}},
      {"100MH", {"0.838m/8.50m", "0.762m/8.50m", "0.762m/8.00m"}},
      {"100MYH", {"0.762m/8.50m"}},
      {"100MJH", {"0.762m/8.00m"}},
      {"110MH", {"1.067m/9.14m", "0.991m/9.14m", "0.914m/9.14m", "0.838m/9.14m"}},
      {"110MYH", {"0.991m/9.14m"}},
      {"110MJH", {"0.914m/9.14m"}},
      {"300MH", {"0.914m", "0.838m", "0.762m"}},
      {"400MH", {"0.914m", "0.838m", "0.762m"}},
      {"砲丸投", {"7.260kg", "6.000kg", "5.000kg", "4.000kg", "3.000kg", "2.721kg"}},
      {"円盤投", {"2.000kg", "1.750kg", "1.500kg", "1.000kg"}},
      {"ﾊﾝﾏｰ投", {"7.260kg", "6.000kg", "5.000kg", "4.000kg", "3.000kg"}},
      {"やり投", {"800g", "700g", "600g", "500g"}},
      {"ﾎﾞｰﾙ投", {"1号球"}},
      {"3000MSC", {"0.914m", "0.762m"}},
  };
  return kKeys;
}

std::string MonthDay(std::chrono::year_month_day d) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u/%02u", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

std::string SixDigitKey(const char* prefix, int64_t id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%06lld", prefix, static_cast<long long>(id));
  return buf;
}

// A stored number as the dialog's box shows it: whole numbers without a fraction.
std::string NumberText(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

bool IsFieldView(EventClass c) { return c == EventClass::Field || c == EventClass::CombinedPoints; }

}  // namespace

// ---- lists --------------------------------------------------------------------------------------

std::vector<std::string> DivisionList(Database& db) {
  std::vector<std::string> out;
  TracedVoid("Frm2010.Redraw_cboBumon", [&] {
    out.clear();
    // A division's place: its reference [ID], or 99 behind them when only events use it; then
    // the first event's display order. Events without a division add nothing.
    Statement st = db.Prepare(
        "SELECT MIN([表示順1]), MIN([表示順2]), [部門名]"
        "  FROM ("
        "SELECT 99 AS [表示順1], [表示順] AS [表示順2], [部門名]"
        "  FROM [マスタ_実施競技]"
        " UNION ALL "
        "SELECT [ID] AS [表示順1], 0 AS [表示順2], [部門名称]"
        "  FROM [マスタ_部門]"
        ")"
        " WHERE [部門名] IS NOT NULL"
        " GROUP BY [部門名] COLLATE JET"
        " ORDER BY MIN([表示順1]), MIN([表示順2]), [部門名] COLLATE JET");
    while (st.Step()) out.push_back(st.Text(2));
  });
  return out;
}

std::vector<std::string> EventNameList(Database& db) {
  std::vector<std::string> out;
  TracedVoid("Frm2010.Redraw_cboShmkRound", [&] {
    out.clear();
    Statement st = db.Prepare(
        "SELECT [種目名称] FROM [マスタ_種目] WHERE [種目名称] IS NOT NULL ORDER BY [ID]");
    while (st.Step()) out.push_back(st.Text(0));
  });
  return out;
}

std::vector<MasterChoice> CompetitorMasterList(Database& db) {
  std::vector<MasterChoice> out;
  TracedVoid("Frm2010.Redraw_cboCmpt", [&] {
    out.assign(1, MasterChoice{kEventNoMaster, 0});
    Statement st =
        db.Prepare("SELECT [ID], [マスタ名称] FROM [マスタ_競技者M名称] ORDER BY [表示順], [ID]");
    while (st.Step()) out.push_back(MasterChoice{st.Text(1), st.Int64(0)});
  });
  return out;
}

std::vector<std::string> MeetDayList(std::string_view first_day, std::string_view last_day,
                                     std::chrono::year current_year) {
  const auto read = [&](std::string_view text) -> std::optional<std::chrono::year_month_day> {
    const std::string trimmed = Mod0000::TrimSpaces(text);
    if (trimmed.empty()) return std::nullopt;
    return ReadDate(trimmed, current_year);
  };
  const auto first = read(first_day);
  const auto last = read(last_day);
  if (!first && !last) return {};
  if (!first || !last) return {MonthDay(first ? *first : *last)};
  std::vector<std::string> out;
  const std::chrono::sys_days end{*last};
  const std::chrono::days step{std::chrono::sys_days{*first} <= end ? 1 : -1};
  for (std::chrono::sys_days day{*first}; static_cast<int>(out.size()) < kMaxMeetDays;
       day += step) {
    out.push_back(MonthDay(std::chrono::year_month_day{day}));
    if (day == end) break;
  }
  return out;
}

std::vector<std::string> DateList(Database& db, std::chrono::year current_year) {
  std::vector<std::string> out;
  TracedVoid("Frm2010.Redraw_cboDate", [&] {
    out = MeetDayList(Mod0140::Get_Property(db, "期日1"), Mod0140::Get_Property(db, "期日2"),
                      current_year);
  });
  return out;
}

std::vector<std::string> SpecificationList(std::string_view event_name) {
  std::string key = widthkana::ToNarrow(event_name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const SpecificationKey& k : SpecificationKeys()) {
    if (k.key == key) return std::vector<std::string>(k.entries.begin(), k.entries.end());
  }
  return {};
}

std::optional<EventPreset> FindEventPreset(Database& db, std::string_view event_name) {
  Statement st = db.Prepare(
      "SELECT [種目種類], [タイム表示], [風計測] FROM [マスタ_種目]"
      " WHERE [種目名称] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(event_name);
  if (!st.Step()) return std::nullopt;
  EventPreset preset;
  if (auto kind = st.OptInt64(0); kind && *kind >= 0 && *kind < kEventClassCount) {
    preset.event_class = static_cast<EventClass>(*kind);
  }
  if (auto display = st.OptInt64(1); display && (*display == 0 || *display == 1)) {
    preset.time_format = static_cast<int>(*display);
  }
  preset.wind = st.OptInt64(2).value_or(0) != 0;
  return preset;
}

// ---- enabling -----------------------------------------------------------------------------------

EventControlStates ClassControlStates(EventClass event_class, std::string_view schema_version) {
  const bool track = event_class == EventClass::TrackIndividual || event_class == EventClass::Relay;
  const bool old_schema = schema_version <= kOldestSchema;
  EventControlStates s;
  s.wind = event_class != EventClass::Relay && event_class != EventClass::Road;
  s.format = track;
  s.hand = track;
  s.back_straight = track && !old_schema;
  s.rounds = {track, track};
  s.times = {track && !old_schema, track && !old_schema, !old_schema};
  s.lanes2 = track || event_class == EventClass::Road;
  s.heats2 = track;
  s.banhen = track;
  const bool road_schema = schema_version > kNoRoadSchema;
  s.road_option = road_schema;
  s.lanes2_chars = road_schema ? 3 : 2;
  s.lanes2_max = road_schema ? 899 : 99;
  return s;
}

// ---- the stored class ---------------------------------------------------------------------------

ClassChoice DecodeStoredClass(std::optional<int64_t> kind, std::optional<int64_t> time_display) {
  const int64_t display = time_display.value_or(0);
  if (display == 2) return {EventClass::CombinedPoints, kFormatSeconds};
  if (display == 3) return {EventClass::Road, kFormatSeconds};
  const int format = display == 1 ? kFormatMinutes : kFormatSeconds;
  switch (kind.value_or(-1)) {
    case 1:
      return {EventClass::Relay, format};
    case 2:
      return {EventClass::Field, format};
    case 3:
      return {EventClass::CombinedPoints, format};
    default:
      return {EventClass::TrackIndividual, format};
  }
}

// ---- checks -------------------------------------------------------------------------------------

std::optional<CheckFailure> CheckEvent(const Database& db, int32_t sel_id, const EventForm& form,
                                       std::string_view schema_version) {
  if (form.cboBumon.empty()) return CheckFailure{kEventMsgNoDivision, EventField::cboBumon};
  if (form.cboShumoku.empty()) return CheckFailure{kEventMsgNoName, EventField::cboShumoku};
  if (sel_id == 0 &&
      db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ?",
                  Mod0000::StripLineBreaks(form.cboBumon),
                  Mod0000::StripLineBreaks(form.cboShumoku))
              .value_or(0) > 0) {
    return CheckFailure{kEventMsgDuplicate, EventField::cboBumon};
  }
  const double lanes = BoxValue(form.txtLanes[2]);
  if (form.fraTorF == EventClass::Road) {
    if (lanes >= 900) return CheckFailure{kEventMsgRunners, EventField::txtLanes2};
  } else if (ClassControlStates(form.fraTorF, schema_version).lanes2 && lanes >= 100) {
    return CheckFailure{kEventMsgLanes, EventField::txtLanes2};
  }
  return std::nullopt;
}

// ---- the main window ----------------------------------------------------------------------------

std::optional<int32_t> EventToEdit(std::string_view current_node_key,
                                   std::optional<int32_t> time_table_row_event) {
  const int digit = explorer::ViewDigit(current_node_key);
  if (digit >= 2 && digit <= 5) {
    const std::optional<int64_t> id = explorer::RecordId(current_node_key);
    if (id) return static_cast<int32_t>(*id);
    return std::nullopt;
  }
  if (digit == static_cast<int>(explorer::ViewKind::TimeTable)) return time_table_row_event;
  return std::nullopt;
}

std::string NewEventNodeKey(EventClass event_class, int64_t id) {
  return SixDigitKey(IsFieldView(event_class) ? "C5" : "C2", id);
}

std::string EditedEventNodeKey(std::string_view current_key, EventClass event_class) {
  if (IsFieldView(event_class)) return "C5" + Mod0000::KeyId(current_key);
  if (Mod0000::KeyKind(current_key) == "5") return "C2" + Mod0000::KeyId(current_key);
  return std::string(current_key);
}

namespace {

// Redraw_Competitor, Redraw_Entry, Redraw_TrackRec, Redraw_Field or Redraw_TimeTable of the view
// digit, through whoever draws that view.
void DrawView(explorer::Navigator& nav, explorer::NavigationPort& window, int digit,
              const explorer::DrawRequest& request) {
  const explorer::ViewDrawer* drawer = nav.views().Find(digit);
  if (drawer && drawer->draw) {
    drawer->draw(request);
    return;
  }
  nav.MenuSetView(digit);
  window.ShowEmptyView();
}

void ShowEditedEvent(explorer::Navigator& nav, explorer::NavigationPort& window,
                     const EventDialogResult& result) {
  explorer::TreeControl& tree = nav.tree();
  const std::string old_key = nav.CurrentNodeKey();
  const int old_kind = explorer::ViewDigit(old_key);
  if (old_kind == static_cast<int>(explorer::ViewKind::TimeTable)) {
    DrawView(nav, window, old_kind, explorer::DrawRequest{old_key, false});
  } else {
    nav.SetCurrentNodeKey(EditedEventNodeKey(old_key, result.event_class));
    const std::string key = nav.CurrentNodeKey();
    tree.Select(key);
    const int kind = explorer::ViewDigit(key);
    switch (kind) {
      case 1:
      case 2:
      case 4:
        DrawView(nav, window, kind, explorer::DrawRequest{key, false});
        break;
      case 5: {
        const int sort = old_kind == 5 ? explorer::FieldSort(window.SelectedTabKey()) : 0;
        DrawView(nav, window, kind, explorer::DrawRequest{key, false, sort, window.KanaChecked()});
        break;
      }
      default:
        break;
    }
  }
  const std::string key = nav.CurrentNodeKey();
  const std::string parent = tree.Parent(key);
  window.SetTitle(
      explorer::ViewTitle(old_kind, parent.empty() ? "" : tree.Caption(parent), tree.Caption(key)));
}

}  // namespace

void ApplyEventDialogResult(explorer::Navigator& nav, explorer::NavigationPort& window,
                            const EventDialogResult& result) {
  if (!result.RebuildsEventBranches()) return;
  TracedVoid("Frm2010.cmdOK_Click", [&] {
    nav.Redraw_Tree_Shmk();
    switch (result.outcome) {
      case EventDialogOutcome::kSaved:
        if (result.new_event) {
          nav.tree().Select(result.new_node_key);
          nav.treExplorer_NodeClick(result.new_node_key);
        } else {
          ShowEditedEvent(nav, window, result);
        }
        break;
      case EventDialogOutcome::kChangedByOther: {
        // As after a refused grid edit: the view shows what the other user stored.
        const std::string key = nav.CurrentNodeKey();
        if (!key.empty() && nav.tree().Exists(key)) nav.tree().Select(key);
        nav.Redraw_Data(true);
        break;
      }
      case EventDialogOutcome::kDeletedByOther: {
        const std::string key = nav.CurrentNodeKey();
        const int kind = explorer::ViewDigit(key);
        const bool event_view = kind == 2 || kind == 4 || kind == 5;
        if (event_view && explorer::RecordId(key) == result.event_id) {
          nav.SetCurrentNodeKey("");
          window.SetTitle("");
          window.ShowEmptyView();
        } else {
          if (!key.empty() && nav.tree().Exists(key)) nav.tree().Select(key);
          nav.Redraw_Data(true);
        }
        break;
      }
      case EventDialogOutcome::kCancelled:
        break;
    }
  });
}

// ---- the dialog ---------------------------------------------------------------------------------

EventDialogModel::EventDialogModel(Database& db, int32_t sel_id, std::string schema_version,
                                   std::chrono::year current_year)
    : db_(db), sel_id_(sel_id), schema_(std::move(schema_version)), current_year_(current_year) {
  result_.event_id = sel_id;
}

bool EventDialogModel::Form_Load() {
  TraceScope trace("Frm2010.Form_Load");
  divisions_ = DivisionList(db_);
  event_names_ = EventNameList(db_);
  masters_ = CompetitorMasterList(db_);
  dates_ = DateList(db_, current_year_);
  if (sel_id_ == 0) {
    SetData_New();
    return true;
  }
  if (SetData_Edit()) return true;
  MsgBox(kEventMsgDeleted, MsgButtons::kOk, MsgIcon::kExclamation);
  result_.outcome = EventDialogOutcome::kDeletedByOther;
  return false;
}

void EventDialogModel::SetData_New() {
  TracedVoid("Frm2010.SetData_New", [&] {
    form_ = EventForm{};
    optTorF_Click(EventClass::TrackIndividual);
    optWind_Click(true);
    optFormat_Click(kFormatSeconds);
    form_.cboCmpt = 0;
    const char* names[3] = {"第1ラウンド呼称", "第2ラウンド呼称", "第3ラウンド呼称"};
    for (size_t r = 0; r < 3; ++r) {
      form_.txtKosho[r] = Mod0140::Get_Property(db_, names[r]);
      form_.txtLanes[r] = "8";
    }
  });
}

bool EventDialogModel::SetData_Edit() {
  // A missing row reads as deleted; an error the operator leaves keeps what was filled so far.
  bool found = true;
  TracedVoid("Frm2010.SetData_Edit", [&] {
    row_lock_ = LockEventRow(db_, sel_id_, schema_);
    Statement st = db_.Prepare("SELECT * FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(sel_id_);
    if (!st.Step()) {
      found = false;
      return;
    }
    form_.cboBumon = st.Text("部門名");
    form_.cboShumoku = st.Text("種目名");
    Redraw_cboKikaku();
    form_.cboKikaku = st.Text("規格");
    const ClassChoice shown = DecodeStoredClass(st.OptInt64("種目種類"), st.OptInt64("タイム表示"));
    optTorF_Click(shown.event_class);
    optFormat_Click(shown.time_format);
    optWind_Click(st.OptInt64("風計測").value_or(0) != 0);
    form_.txtOver = NumberText(st.Value("県出場人数"));
    form_.txtBanhen = st.Text("番編対象部門");
    form_.cboCmpt = 0;
    const int64_t master = st.OptInt64("使用マスタID").value_or(0);
    for (size_t i = 1; i < masters_.size(); ++i) {
      if (masters_[i].id == master) {
        form_.cboCmpt = master;
        break;
      }
    }
    for (size_t r = 0; r < 3; ++r) {
      const std::string n = std::to_string(r);
      form_.txtKosho[r] = st.Text("ラウンド呼称" + n);
      form_.txtLanes[r] = NumberText(st.Value("レーン数" + n));
      form_.txtKumi[r] = NumberText(st.Value("組数" + n));
      form_.cboDate[r] = st.Text("日付" + n);
      form_.chkHand[r] = st.OptInt64("計測単位" + n).value_or(0) != 0;
    }
    for (size_t r = 0; r < 2; ++r) {
      const std::string n = std::to_string(r);
      form_.txtChaku[r] = NumberText(st.Value("通過着" + n));
      form_.txtPlus[r] = NumberText(st.Value("通過プラス" + n));
    }
    if (schema_ >= kTimesSchema) {
      for (size_t r = 0; r < 3; ++r) {
        const std::string n = std::to_string(r);
        form_.txtTimeStat[r] = st.Text("開始時刻" + n);
        form_.txtTimeMeet[r] = st.Text("招集時刻" + n);
        form_.chkBS[r] = st.OptInt64("バック" + n).value_or(0) != 0;
      }
    }
  });
  return found;
}

void EventDialogModel::optTorF_Click(EventClass event_class) {
  static constexpr const char* kNames[kEventClassCount] = {
      "Frm2010.optTorF0_Click", "Frm2010.optTorF1_Click", "Frm2010.optTorF2_Click",
      "Frm2010.optTorF3_Click", "Frm2010.optTorF4_Click"};
  TraceScope trace(kNames[static_cast<int>(event_class)]);
  form_.fraTorF = event_class;
  const EventControlStates s = ClassControlStates(event_class, schema_);
  if (!s.wind) optWind_Click(false);
  if (!s.format) optFormat_Click(kFormatSeconds);
  // A road race is timed in whole seconds: a hand-timing tick left from another kind would be
  // stored with it, greyed out of the operator's reach.
  if (event_class == EventClass::Road) form_.chkHand = {};
}

void EventDialogModel::cboShumoku_Click() {
  TracedVoid("Frm2010.cboShumoku_Click", [&] {
    if (const auto preset = FindEventPreset(db_, form_.cboShumoku)) {
      if (preset->event_class) optTorF_Click(*preset->event_class);
      optWind_Click(preset->wind);
      if (preset->time_format) optFormat_Click(*preset->time_format);
    }
  });
  Redraw_cboKikaku();
}

void EventDialogModel::Redraw_cboKikaku() {
  TraceScope trace("Frm2010.Redraw_cboKikaku");
  form_.cboKikaku.clear();
  specifications_ = SpecificationList(form_.cboShumoku);
}

void EventDialogModel::cboDate_LostFocus(int round) {
  std::string& box = form_.cboDate.at(static_cast<size_t>(round));
  box = Mod0000::MaskDate(box);
}

void EventDialogModel::txtTimeStat_LostFocus(int round) {
  std::string& box = form_.txtTimeStat.at(static_cast<size_t>(round));
  box = Mod0000::MaskTime(box);
}

void EventDialogModel::txtTimeMeet_LostFocus(int round) {
  std::string& box = form_.txtTimeMeet.at(static_cast<size_t>(round));
  box = Mod0000::MaskTime(box);
}

namespace {

// The entrants fewer heats or lanes delete, a line each, the first ones named.
std::string NamedAthletes(const std::vector<std::string>& athletes) {
  if (athletes.empty()) return {};
  constexpr size_t kNamed = 10;
  std::string lines = CountedLine(kEventMsgAthletesDropped, static_cast<int64_t>(athletes.size()));
  for (size_t i = 0; i < athletes.size() && i < kNamed; ++i) lines += "\r　" + athletes[i];
  if (athletes.size() > kNamed) {
    lines +=
        "\r　" + CountedLine(kEventMsgAthletesMore, static_cast<int64_t>(athletes.size() - kNamed));
  }
  return lines + "\r";
}

}  // namespace

std::string DataLostQuestion(const RowsWithData& lost, bool again) {
  const bool converted = lost.Converted() || lost.entrants_renamed > 0;
  const std::string named = NamedAthletes(lost.athletes);
  if (!converted) {
    const std::string_view q = again ? kEventMsgDropMoreData : kEventMsgDropData;
    const size_t agree = q.rfind('\r') + 1;
    return std::string(q.substr(0, agree)) + named + std::string(q.substr(agree));
  }
  const auto counted = [](const char* text, int64_t n, const std::string& example = {}) {
    return CountedLine(text, n, example) + "\r";
  };
  std::string q = again ? std::string(kEventMsgMoreTyped) + "\r" : std::string();
  if (lost.SlotsLost()) {
    const std::string_view drop = kEventMsgDropData;
    q += std::string(drop.substr(0, drop.find('\r') + 1)) + named;
  }
  if (lost.times_dropped > 0) q += counted(kEventMsgTimesDropped, lost.times_dropped);
  if (lost.times_rounded > 0) {
    q += counted(kEventMsgTimesRounded, lost.times_rounded, lost.rounded_example);
  }
  if (lost.records_dropped > 0) q += counted(kEventMsgRecordsDropped, lost.records_dropped);
  if (lost.records_rounded > 0) {
    q += counted(kEventMsgRecordsRounded, lost.records_rounded, lost.record_example);
  }
  if (lost.marks_dropped > 0) q += counted(kEventMsgMarksDropped, lost.marks_dropped);
  if (lost.entrants_renamed > 0) q += counted(kEventMsgEntrantsRenamed, lost.entrants_renamed);
  return q + kEventMsgAgree;
}

EventDialogModel::OkOutcome EventDialogModel::cmdOK_Click() {
  TraceScope trace("Frm2010.cmdOK_Click");
  for (int r = 0; r < 3; ++r) cboDate_LostFocus(r);
  for (int r = 0; r < 3; ++r) txtTimeStat_LostFocus(r);
  for (int r = 0; r < 3; ++r) txtTimeMeet_LostFocus(r);

  std::optional<CheckFailure> failure;
  RowsWithData lost;
  try {
    // The reads of the checks: an error the operator passes over leaves the dialog open.
    if (!Step([&] {
          failure = CheckEvent(db_, sel_id_, form_, schema_);
          if (!failure && sel_id_ != 0) lost = DataLostBySave(db_, sel_id_, form_);
        })) {
      return {};
    }
  } catch (const LeaveProcedure&) {
    return {};
  }
  if (failure) {
    MsgBox(failure->message, MsgButtons::kOk, MsgIcon::kCritical);
    return {false, failure->focus};
  }
  auto agreed = [](const RowsWithData& rows, bool again) {
    return !rows.Any() || MsgBox(DataLostQuestion(rows, again), MsgButtons::kYesNoDefaultNo,
                                 MsgIcon::kQuestion) == MsgAnswer::kYes;
  };
  if (!agreed(lost, false)) return {};

  // Times rounded or deleted in a round whose next round is built may change who goes on: told
  // after the save, as a corrected time is.
  views::RoundSettle settle(db_);
  if (sel_id_ != 0) settle.WatchEvent(sel_id_);
  // Values typed while the question was open are not deleted unasked.
  SaveResult saved = Shmk_Update(db_, sel_id_, form_, schema_, &row_lock_, &lost);
  while (saved.status == SaveStatus::kMoreDataLost) {
    // Asked before or not: what is there now was typed since the dialog looked.
    const bool asked_before = lost.Any();
    lost = saved.lost;
    if (!agreed(lost, asked_before)) return {};
    saved = Shmk_Update(db_, sel_id_, form_, schema_, &row_lock_, &lost);
  }
  switch (saved.status) {
    case SaveStatus::kSaved:
      if (sel_id_ == 0) new_id_ = saved.event_id;
      result_.outcome = EventDialogOutcome::kSaved;
      result_.new_event = sel_id_ == 0;
      result_.event_id = saved.event_id;
      result_.event_class = form_.fraTorF;
      result_.new_node_key =
          result_.new_event ? NewEventNodeKey(form_.fraTorF, saved.event_id) : "";
      settle.Settle();
      settle.Tell();
      return {true, EventField::kNone};
    case SaveStatus::kDuplicate:
      MsgBox(kEventMsgDuplicate, MsgButtons::kOk, MsgIcon::kCritical);
      return {false, EventField::cboBumon};
    case SaveStatus::kChanged:
      MsgBox(kEventMsgChanged, MsgButtons::kOk, MsgIcon::kExclamation);
      result_.outcome = EventDialogOutcome::kChangedByOther;
      return {true, EventField::kNone};
    case SaveStatus::kDeleted:
      MsgBox(kEventMsgDeleted, MsgButtons::kOk, MsgIcon::kExclamation);
      result_.outcome = EventDialogOutcome::kDeletedByOther;
      return {true, EventField::kNone};
    case SaveStatus::kFailed:
    case SaveStatus::kMoreDataLost:
      break;
  }
  MsgBox(kEventMsgSaveFailed);
  return {};
}

}  // namespace ryvale::setup
