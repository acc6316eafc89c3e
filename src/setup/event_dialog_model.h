#pragma once
// Frm2010, the event settings dialog ("種目設定"), without its widgets: the choice lists, the
// presets of an event name, the normalising of typed dates and times, the rules that enable
// controls by event class and schema date, the fill for a new or a stored event, the checks of
// OK and its save, and what the main window does afterwards.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "setup/event_save.h"

namespace ryvale::explorer {
class Navigator;
class NavigationPort;
}  // namespace ryvale::explorer

namespace ryvale::setup {

// ---- texts --------------------------------------------------------------------------------------
inline constexpr const char* kEventDialogCaption = "種目設定";
inline constexpr const char* kEventNoMaster = "(使用しない)";
inline constexpr std::array<const char*, kEventClassCount> kEventClassCaptions = {
    "トラック(個人)", "トラック(リレー)", "フィールド", "混成得点", "ロード"};
inline constexpr const char* kEventBsTooltip =
    "ホームストレッチとバックストレッチの種目が並行して行われる場合において、バックストレッチ側で"
    "行われるものにチェックします";

inline constexpr const char* kEventMsgNoDivision = "部門名を入力してください。";
inline constexpr const char* kEventMsgNoName = "種目名を入力してください。";
inline constexpr const char* kEventMsgDuplicate =
    "部門名、種目名とも同一のものがあります。\r変更してください。";
inline constexpr const char* kEventMsgRunners = "人数は899人以下で設定してください。";
inline constexpr const char* kEventMsgLanes = "人数は99人以下で設定してください。";
inline constexpr const char* kEventMsgSaveFailed = "更新に失敗しました";
inline constexpr const char* kEventMsgChanged =
    "この種目のデータはほかのユーザによって更新されました";
inline constexpr const char* kEventMsgDeleted = "この種目はほかのユーザによって削除されました";
inline constexpr const char* kEventMsgDropData =
    "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r"
    "よろしいですか？";
// Asked instead when, since the first question, more was typed into what the save deletes.
inline constexpr const char* kEventMsgDropMoreData =
    "前回の確認の後に、削除されるエントリーや記録へさらに入力されました。\r"
    "組数、レーン数または種類の変更により、それらも削除されます。\r"
    "よろしいですか？";
// Before the entrants fewer heats or lanes delete, a line each; past the tenth, how many more.
inline constexpr const char* kEventMsgAthletesDropped = "削除される競技者（{n}人）:";
inline constexpr const char* kEventMsgAthletesMore = "ほか{n}人";
// Lines of the question when the save changes what stored values mean; each counts its rows.
inline constexpr const char* kEventMsgTimesDropped =
    "タイム表示または計測単位の変更により、入力済みのタイム{n}件が削除されます"
    "（より細かい単位のタイムには直せません）。";
inline constexpr const char* kEventMsgTimesRounded =
    "タイム表示または計測単位の変更により、入力済みのタイム{n}件が新しい単位に切り上げられます"
    "（例: {example}）。";
inline constexpr const char* kEventMsgRecordsDropped =
    "タイム表示の変更により、この種目の大会記録{n}件が削除されます"
    "（より細かい単位の記録には直せません）。";
inline constexpr const char* kEventMsgRecordsRounded =
    "タイム表示の変更により、この種目の大会記録{n}件が新しい単位に切り上げられます"
    "（例: {example}）。";
inline constexpr const char* kEventMsgMarksDropped =
    "フィールドと混成得点の切り替えにより、入力済みの記録{n}件が削除されます。";
inline constexpr const char* kEventMsgEntrantsRenamed =
    "使用する競技者マスタの変更により、エントリー済みの競技者{n}人の氏名や所属が、"
    "新しいマスタで同じナンバーを持つ競技者のものに置き換わります。";
inline constexpr const char* kEventMsgMoreTyped =
    "前回の確認の後に、削除または切り上げられる記録へさらに入力されました。";
inline constexpr const char* kEventMsgAgree = "よろしいですか？";

// The question asked before a save that deletes or rounds what `lost` holds; `again` when more was
// typed into it since the last question. A save that deletes only entries and results with their
// slots asks kEventMsgDropData (kEventMsgDropMoreData).
std::string DataLostQuestion(const RowsWithData& lost, bool again);

// ---- lists --------------------------------------------------------------------------------------
// Frm2010.Redraw_cboBumon: each division once; the reference divisions of [マスタ_部門] in their
// [ID] order, then those only events use, in the order of their first event.
std::vector<std::string> DivisionList(Database& db);
// Frm2010.Redraw_cboShmkRound: the names of [マスタ_種目] in [ID] order.
std::vector<std::string> EventNameList(Database& db);

struct MasterChoice {
  std::string name;
  int64_t id = 0;
  bool operator==(const MasterChoice&) const = default;
};
// Frm2010.Redraw_cboCmpt: "(使用しない)" with 0, then the competitor masters in display order.
std::vector<MasterChoice> CompetitorMasterList(Database& db);

// The meet days from first_day to last_day as "MM/DD", stepping towards last_day, at most ten;
// one day when only one is set. A text that is not a date counts as not set.
std::vector<std::string> MeetDayList(std::string_view first_day, std::string_view last_day,
                                     std::chrono::year current_year);
// Frm2010.Redraw_cboDate: MeetDayList of the properties 期日1 and 期日2.
std::vector<std::string> DateList(Database& db, std::chrono::year current_year);

// Frm2010.Redraw_cboKikaku: hurdle heights and spacings, implement weights or the ball size
// offered for an event name, looked up by its half-width upper-case form.
std::vector<std::string> SpecificationList(std::string_view event_name);

// The presets of an event name in [マスタ_種目].
struct EventPreset {
  std::optional<EventClass> event_class;  // none when [種目種類] is no class code
  bool wind = false;
  std::optional<int> time_format;  // none when [タイム表示] is neither 0 nor 1
};
std::optional<EventPreset> FindEventPreset(Database& db, std::string_view event_name);

// ---- enabling -----------------------------------------------------------------------------------
// Which controls can be edited for a class and a schema date. Row ③'s name and date, 県大会出場
// and the top area are always enabled.
struct EventControlStates {
  bool wind = true;           // fraWind, optWind0, optWind1
  bool format = true;         // fraFormat, optFormat0, optFormat1
  bool hand = true;           // chkHand0 to chkHand2
  bool back_straight = true;  // chkBS0 to chkBS2
  // Rows ① and ②: name, lanes, heats, place and time qualifiers (with their spinners), date.
  std::array<bool, 2> rounds{true, true};
  std::array<bool, 3> times{true, true, true};  // start and call time of each row
  bool lanes2 = true;                           // txtLanes2, udnLane2
  bool heats2 = true;                           // txtKumi2, udnKumi2
  bool banhen = true;                           // txtBanhen
  bool road_option = true;                      // optTorF4
  int lanes2_chars = 3;                         // characters txtLanes2 takes
  int lanes2_max = 899;                         // range end of udnLane2
  bool operator==(const EventControlStates&) const = default;
};
EventControlStates ClassControlStates(EventClass event_class, std::string_view schema_version);

// ---- the stored class ---------------------------------------------------------------------------
struct ClassChoice {
  EventClass event_class = EventClass::TrackIndividual;
  int time_format = kFormatSeconds;
  bool operator==(const ClassChoice&) const = default;
};
// The class and time format a stored ([種目種類], [タイム表示]) pair shows as (Null as empty).
ClassChoice DecodeStoredClass(std::optional<int64_t> kind, std::optional<int64_t> time_display);

// ---- checks -------------------------------------------------------------------------------------
enum class EventField { kNone, cboBumon, cboShumoku, txtLanes2 };

struct CheckFailure {
  std::string message;
  EventField focus = EventField::kNone;
  bool operator==(const CheckFailure&) const = default;
};
// The checks of OK in their order; the first that fails. Throws DbError when the duplicate test
// cannot read.
std::optional<CheckFailure> CheckEvent(const Database& db, int32_t sel_id, const EventForm& form,
                                       std::string_view schema_version);

// ---- what the main window does afterwards -------------------------------------------------------
enum class EventDialogOutcome {
  kCancelled,       // nothing was stored
  kSaved,           // the event was stored
  kChangedByOther,  // not stored: another user had changed the event (the operator was told)
  kDeletedByOther,  // not stored: another user had deleted the event (the operator was told)
};

struct EventDialogResult {
  EventDialogOutcome outcome = EventDialogOutcome::kCancelled;
  bool new_event = false;
  int32_t event_id = 0;
  EventClass event_class = EventClass::TrackIndividual;
  // A new event's node, selected and clicked after the rebuild.
  std::string new_node_key;
  // R2, R4 and R5 are rebuilt (Frm0000.Redraw_Tree_Shmk).
  bool RebuildsEventBranches() const { return outcome != EventDialogOutcome::kCancelled; }
};

// pmlngSelID for mnuSettingPrpEvent, mnuPup2PrpEvnt and the toolbar's "設定" on an event view:
// the record ID of an event node (view 2 to 5), or on the time table (view 6) the event of the
// grid's current row, nullopt there when the current row is a fixed row. nullopt: nothing opens.
std::optional<int32_t> EventToEdit(std::string_view current_node_key,
                                   std::optional<int32_t> time_table_row_event);

// "C5" + the ID as six digits for a field or combined-points event, "C2" + the ID otherwise.
std::string NewEventNodeKey(EventClass event_class, int64_t id);
// The key of the view an edited event shows next, from the key shown when OK was pressed: "C5"
// for field and combined points, "C2" for a former field view of another class, else unchanged.
std::string EditedEventNodeKey(std::string_view current_key, EventClass event_class);

// Brings the main window up to date after the dialog closed: rebuilds the event branches, then
// shows a new event through a click on its node, or selects an edited event's node (rewriting
// CurrentNodeKey) and redraws its view, or after a refused save redraws what is on screen.
void ApplyEventDialogResult(explorer::Navigator& nav, explorer::NavigationPort& window,
                            const EventDialogResult& result);

// ---- the dialog ---------------------------------------------------------------------------------
class EventDialogModel {
 public:
  // sel_id: pmlngSelID, 0 for a new event. schema_version: SchemaVersion of the open file.
  EventDialogModel(Database& db, int32_t sel_id, std::string schema_version,
                   std::chrono::year current_year);

  // Frm2010.Form_Load: the lists, then the fill. False when the edited event no longer exists
  // (the operator was told): such a dialog is not shown, and Result() says so.
  bool Form_Load();

  int32_t pmlngSelID() const { return sel_id_; }
  int32_t mlngNewID() const { return new_id_; }
  const std::string& schema_version() const { return schema_; }

  EventForm& form() { return form_; }
  const EventForm& form() const { return form_; }
  const std::vector<std::string>& cboBumonItems() const { return divisions_; }
  const std::vector<std::string>& cboShumokuItems() const { return event_names_; }
  const std::vector<MasterChoice>& cboCmptItems() const { return masters_; }
  const std::vector<std::string>& cboDateItems() const { return dates_; }
  const std::vector<std::string>& cboKikakuItems() const { return specifications_; }
  EventControlStates ControlStates() const { return ClassControlStates(form_.fraTorF, schema_); }

  // The option handlers: the class writes its Tag and selects the wind and format it forces.
  void optTorF_Click(EventClass event_class);
  void optWind_Click(bool measured) { form_.fraWind = measured; }
  void optFormat_Click(int time_format) { form_.fraFormat = time_format; }
  // An event name picked from the list: its presets, and the 規格 choices of the name (the
  // 規格 typed before is emptied).
  void cboShumoku_Click();
  void Redraw_cboKikaku();
  void cboDate_LostFocus(int round);
  void txtTimeStat_LostFocus(int round);
  void txtTimeMeet_LostFocus(int round);

  struct OkOutcome {
    bool close = false;                    // the dialog closes
    EventField focus = EventField::kNone;  // where the focus goes when it stays open
  };
  // Frm2010.cmdOK_Click: normalises the dates and times, checks, asks before deleting rows that
  // hold data, saves. A failed check, a No, or a failed save keeps the dialog open with the input.
  OkOutcome cmdOK_Click();
  const EventDialogResult& Result() const { return result_; }

 private:
  void SetData_New();
  bool SetData_Edit();

  Database& db_;
  int32_t sel_id_;
  int32_t new_id_ = 0;
  std::string schema_;
  std::chrono::year current_year_;
  EventForm form_;
  EventRowLock row_lock_;
  std::vector<std::string> divisions_;
  std::vector<std::string> event_names_;
  std::vector<MasterChoice> masters_;
  std::vector<std::string> dates_;
  std::vector<std::string> specifications_;
  EventDialogResult result_;
};

}  // namespace ryvale::setup
