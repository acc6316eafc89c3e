#pragma once
// The record application form (window Frm4090, headless side): the federation's form filled from
// the applicant's details typed in the dialog, the competition properties and the events that
// have a 規格, written from the sheet "公認申請書" of the project's template workbook as
// an .xlsx workbook. The applicant's details are kept in the settings section Shinsei, and only
// once a workbook has been written.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::exchange {

inline constexpr const char* kApplicationFormCaption = "記録公認申請書出力";
inline constexpr const char* kApplicationFormSheet = "公認申請書";
inline constexpr const char* kApplicationFormDone = "記録公認申請書出力が完了しました";
// The form's event places: rows 27 to 46, in columns B/D and then G/I.
inline constexpr int kApplicationFormFirstRow = 27;
inline constexpr int kApplicationFormLastRow = 46;
inline constexpr int kApplicationFormPlaces = 40;

// The byte limits of the dialog's boxes.
inline constexpr int kKaichoBytes = 20;
inline constexpr int kDateBytes = 10;
inline constexpr int kShinseishaBytes = 20;
inline constexpr int kAddressBytes = 40;

// What the operator typed (txtKaicho, txtDate, txtShinseisha, txtAddress1, txtAddress2).
struct ApplicationFormTexts {
  std::string Kaicho, Date, Shinseisha, Address1, Address2;
};

// The competition values of the form and the check lines about them.
struct ApplicationMeet {
  std::string MeetName;     // 競技会名
  std::string MeetCode;     // 大会コード, digits only
  std::string VenueName;    // 競技場名
  std::string VenueCode;    // 競技場コード, digits only
  std::string Association;  // 陸協名
  std::string Organizer;    // 主催団体
  std::string Year;         // 期日1's first four characters
  std::string DatesText;    // "2025年4月12日(土)～2025年4月13日(日)"
  std::string Messages;     // ●001 to ●008, each line ending CR LF; "" when all is set
};

// An event of the form: [部門名] and [種目名] joined, and [規格].
struct ApplicationEvent {
  std::string Name;
  std::string Kikaku;
};

// What a run of ExecExcel did.
struct ApplicationFormResult {
  bool Written = false;
  // The events with a 規格 that found no place on the form, in display order.
  std::vector<ApplicationEvent> Left;
};

namespace Frm4090 {

// SetData: the four texts from the settings section Shinsei, and today as "YYYY/MM/DD".
ApplicationFormTexts SetData();
// txtDate_LostFocus: an empty (after trimming) text stays as it is, a date becomes
// "YYYY/MM/DD", anything else becomes "".
std::string txtDate_LostFocus(std::string_view text);
// The meet dates text of the form from 期日1 and 期日2.
std::string MeetDatesText(std::string_view first_day, std::string_view last_day);
// GetMstProperty: the competition values and their check lines.
ApplicationMeet GetMstProperty(Database& db);
// The events with a non-empty 規格, in display order.
std::vector<ApplicationEvent> FormEvents(Database& db);

// ExecExcel: the texts are cleaned of line breaks (and so given back), the form is filled and
// saved at `file`; then, with `save_settings`, the four texts go to the settings section. A
// template that is missing or lacks the sheet, and a target that cannot be written, are
// reported and leave the settings and the target as they were. Events beyond the form's places
// are named in a message after the workbook is written.
ApplicationFormResult ExecExcel(Database& db, ProgressPanel* progress, ApplicationFormTexts& texts,
                                const ApplicationMeet& meet, const std::filesystem::path& file,
                                bool save_settings);

}  // namespace Frm4090

}  // namespace ryvale::exchange
