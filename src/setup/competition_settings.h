#pragma once
// Frm0020 without its widgets: every competition property with its control, caption, byte
// limit, dialog default and stored form, the load from and the save to [マスタ_プロパティ], the
// date boxes, and what OK changes in the main window.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale::setup {

enum class PropertyControl {
  kText,   // txtProperty(index)
  kCheck,  // chkProperty(index)
  kCombo,  // cboProperty(index)
};

// Where the control sits: above the tabs, or on one of the three tabs.
enum class PropertyPlace {
  kTop,
  kListInfo,        // "一覧表表示情報"
  kBehaviour,       // "動作設定"
  kOutputDefaults,  // "プロ出力既定値"
};

struct PropertyKey {
  std::string_view key;  // [プロパティ名]
  PropertyControl control;
  int index;  // of the control in its array
  PropertyPlace place;
  std::string_view caption;
  int limit_bytes;  // CP932 bytes a text box or the combo takes; 0 for a check box
  // What the control shows when the key has no row ("0" = unchecked).
  std::string_view default_value;
};

// Every property key, in the order of the screen.
std::span<const PropertyKey> PropertyKeys();
// The row of a key; nullptr for a key the dialog does not own.
const PropertyKey* FindPropertyKey(std::string_view key);

inline constexpr std::string_view kMeetNameKey = "競技会名";
inline constexpr std::string_view kFirstDayKey = "期日1";
inline constexpr std::string_view kLastDayKey = "期日2";
inline constexpr std::string_view kUncertifiedKey = "非公認競技会";

inline constexpr const char* kCompetitionSettingsCaption = "競技会の設定";
inline constexpr const char* kTabListInfo = "一覧表表示情報";
inline constexpr const char* kTabBehaviour = "動作設定";
inline constexpr const char* kTabOutputDefaults = "プロ出力既定値";
inline constexpr const char* kUncertifiedTooltip =
    "チェックすると公認競技会で必須となっている競技会コード等の入力チェックを回避することができ"
    "ます。ただし、公認申請ができなくなります。";
// The list of cboProperty(0).
inline constexpr std::string_view kMeasurementItems[] = {"", "1", "2", "3"};

inline constexpr const char* kPropertyDateError = "日付を正しく入力してください";
inline constexpr const char* kPropertyDateErrorTitle = "日付エラー";
inline constexpr const char* kPropertyFirstDayChanged =
    "期日が変更されました。\r種目設定の日付変更をあわせて実施しますか？";
inline constexpr const char* kPropertySaveFailed = "更新に失敗しました";
inline constexpr const char* kPropertyChangedByOther =
    "この競技会の設定はほかのユーザによって更新されました";

// What each control shows, by property key: the text of a text box or the combo, "1" or "0"
// for a check box.
using PropertyValues = std::map<std::string, std::string, std::less<>>;

// The values the dialog shows for a competition without property rows.
PropertyValues DefaultPropertyValues();

// Frm0020.SetData: the dialog defaults, overlaid with the first row of each key. A NULL value
// shows as empty (also where the dialog has a default); a check box is checked only by a value
// that reads as the number 1. Throws DbError.
PropertyValues LoadProperties(const Database& db);

// The [値] a control's content is stored as: a text without its CR and LF, NULL for an empty
// text (tested before the line breaks go, so a text of line breaks only is stored as ""); "1" or
// "0" for a check box; the combo text or NULL.
std::optional<std::string> StoredForm(const PropertyKey& key, std::string_view shown);

// Writes every key of the table into its first row (adding a row where the key has none), in
// one transaction: on an error nothing is written and the error is thrown. Rows of other keys
// are not touched. as_read: the values as the dialog loaded them; when what is stored now loads
// otherwise (another user saved since), nothing is written and false is returned.
bool SaveProperties(Database& db, const PropertyValues& values,
                    const PropertyValues* as_read = nullptr);

// What OK changes outside the dialog.
struct CompetitionSettingsResult {
  bool saved = false;
  // The main window's caption: the stored meet name + " - Ryvale", or "Ryvale".
  std::string caption;
  // mnuShinseiHeader and mnuShinseiData are enabled unless the meet is stored as uncertified.
  bool record_application_enabled = true;
  // The event dates were shifted: a time-table view on screen is redrawn (keeping its selection).
  bool dates_shifted = false;
  // The date box that does not read as a date, when OK stopped on it ("" otherwise).
  std::string unreadable_date_key;
  // Another user saved the properties since the dialog loaded them: nothing was saved, and the
  // values were loaded again.
  bool changed_by_other = false;
};

// The dialog's state and its load, date check and OK on the open competition. Messages and the
// first-day question go to the installed prompter.
class CompetitionSettingsForm {
 public:
  explicit CompetitionSettingsForm(Database& db) : db_(db) {}

  // Form_Load: reads the properties. False when they could not be read (the handler was told):
  // a dialog that showed its defaults instead would overwrite the stored values at OK.
  bool Form_Load();

  const PropertyValues& Values() const { return values_; }
  const std::string& Value(std::string_view key) const;
  void SetValue(std::string_view key, std::string value);
  // The text of 期日1 as loaded.
  const std::string& OldFirstDay() const { return old_first_day_; }

  // DateCheck of one box: a date box whose text reads as a date gets it as "YYYY/MM/DD"; an
  // unreadable one keeps its text and the operator is told ("日付エラー"). Other keys and empty
  // texts are left alone. False only for an unreadable date.
  bool DateCheck(std::string_view key);

  // cmdOK_Click up to closing: checks the date boxes, saves in one transaction, offers the
  // shift of the event dates when the first day changed, and reads back what the main window
  // shows. False when a date box does not read as a date ("日付エラー" was shown, nothing saved),
  // the save failed ("更新に失敗しました" was shown) or another user saved since the load (told,
  // and the values loaded again): the dialog stays open.
  bool cmdOK_Click();
  const CompetitionSettingsResult& Result() const { return result_; }

  // The year month/day dates are read in (tests fix it).
  void SetCurrentYearForTesting(std::chrono::year y) { current_year_ = y; }

 private:
  Database& db_;
  PropertyValues values_ = DefaultPropertyValues();
  PropertyValues as_read_;  // what Form_Load found stored
  std::string old_first_day_;
  std::optional<std::chrono::year> current_year_;
  CompetitionSettingsResult result_;
};

}  // namespace ryvale::setup
