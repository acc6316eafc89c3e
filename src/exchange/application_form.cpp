#include "exchange/application_form.h"

#include <ctime>

#include "core/error_handling.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/settings_keys.h"
#include "core/text_utils.h"
#include "exchange/federation_columns.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"

namespace ryvale::exchange::Frm4090 {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSlashDate = "yyyy/mm/dd";

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y/%m/%d", &tm);
  return text;
}

std::string Setting(std::string_view key) {
  return SettingsFile.GetIni(settings::kShinsei, key, "");
}

}  // namespace

ApplicationFormTexts SetData() {
  ApplicationFormTexts t;
  TracedVoid("Frm4090.SetData", [&] {
    t.Kaicho = Setting("Kaicho");
    t.Shinseisha = Setting("Shinseisha");
    t.Address1 = Setting("Address1");
    t.Address2 = Setting("Address2");
  });
  t.Date = Today();
  return t;
}

std::string txtDate_LostFocus(std::string_view text) {
  if (Mod0000::TrimSpaces(text).empty()) return std::string(text);
  // The formatter gives a text that is no date back unchanged; no date is written as its year.
  if (Mod0000::FormatDateText(text, "yyyy", 0) == text) return {};
  return Mod0000::FormatDateText(text, kSlashDate, 0);
}

std::string MeetDatesText(std::string_view first_day, std::string_view last_day) {
  constexpr const char* kFormat = "YYYY年M月D日(aaa)";
  std::string text = Mod0000::FormatDateText(first_day, kFormat, 0);
  if (last_day.empty()) return text;
  return text + "～" + Mod0000::FormatDateText(last_day, kFormat, 0);
}

ApplicationMeet GetMstProperty(Database& db) {
  ApplicationMeet m;
  TracedVoid("Frm4090.GetMstProperty", [&] {
    const FederationMeetValues f = ReadFederationMeet(db);
    m.MeetName = f.MeetName;
    m.MeetCode = f.MeetCode;
    m.VenueName = f.VenueName;
    m.VenueCode = f.VenueCode;
    m.Association = f.MeetAssociation;
    m.Organizer = Mod0140::Get_Property(db, "主催団体");
    m.Year = f.MeetYear;
    m.DatesText = MeetDatesText(f.FirstDay, Mod0140::Get_Property(db, "期日2"));
    m.Messages = FederationPropertyMessages(f, m.DatesText);
  });
  return m;
}

std::vector<ApplicationEvent> FormEvents(Database& db) {
  std::vector<ApplicationEvent> events;
  Statement st = db.Prepare(
      "SELECT [部門名], [種目名], [規格] FROM [マスタ_実施競技]"
      " WHERE IFNULL([規格], '') <> ''"
      " ORDER BY [表示順], [ID]");
  while (st.Step()) events.push_back({st.Text(0) + st.Text(1), st.Text(2)});
  return events;
}

ApplicationFormResult ExecExcel(Database& db, ProgressPanel* progress, ApplicationFormTexts& texts,
                                const ApplicationMeet& meet, const fs::path& file,
                                bool save_settings) {
  ApplicationFormResult result;
  TracedVoid("Frm4090.ExecExcel", [&] {
    if (progress) {
      progress->SetMsg("Excel処理中...");
      progress->SetFileName(file.string());
      progress->SetProgressValue(0);
      progress->Refresh();
    }
    for (std::string* t : {&texts.Kaicho, &texts.Shinseisha, &texts.Address1, &texts.Address2}) {
      *t = Mod0000::StripLineBreaks(*t);
    }
    const std::vector<ApplicationEvent> events = FormEvents(db);
    try {
      xlsx::Workbook wb =
          excel::OpenTemplate(excel::kTemplateBook, {kApplicationFormSheet, excel::kDummySheet});
      xlsx::Sheet& s = wb.SheetNamed(kApplicationFormSheet);
      auto put = [&](const char* ref, const std::string& text) {
        const xlsx::CellRef c = *xlsx::ParseCell(ref);
        s.SetText(c.row, c.col, text);
      };
      put("C5", texts.Kaicho);
      put("I3", Mod0000::FormatDateText(texts.Date, "YYYY年M月D日", 0));
      put("H6", texts.Shinseisha);
      put("H7", texts.Address1);
      put("H8", texts.Address2);
      put("D18", meet.MeetName);
      put("J18", meet.MeetCode);
      put("D20", meet.Organizer);
      put("D22", meet.VenueName);
      put("J22", meet.VenueCode);
      put("D24", meet.DatesText);
      constexpr int kRows = kApplicationFormLastRow - kApplicationFormFirstRow + 1;
      for (size_t i = 0; i < events.size(); ++i) {
        if (i >= static_cast<size_t>(kApplicationFormPlaces)) {
          result.Left.push_back(events[i]);
          continue;
        }
        const int block = static_cast<int>(i) / kRows;
        const int row = kApplicationFormFirstRow + static_cast<int>(i) % kRows;
        s.SetText(row, block == 0 ? 2 : 7, events[i].Name);
        s.SetText(row, block == 0 ? 4 : 9, events[i].Kikaku);
      }
      excel::KeepAndSave(wb, {kApplicationFormSheet}, file);
      result.Written = true;
    } catch (const xlsx::XlsxError& e) {
      MsgBox(e.what(), MsgButtons::kOk, MsgIcon::kCritical);
    }
    if (!result.Written) return;
    if (save_settings) {
      SettingsFile.SaveIni(settings::kShinsei, "Kaicho", texts.Kaicho);
      SettingsFile.SaveIni(settings::kShinsei, "Shinseisha", texts.Shinseisha);
      SettingsFile.SaveIni(settings::kShinsei, "Address1", texts.Address1);
      SettingsFile.SaveIni(settings::kShinsei, "Address2", texts.Address2);
    }
    if (!result.Left.empty()) {
      std::string text = "記録公認申請書の種目欄は" + std::to_string(kApplicationFormPlaces) +
                         "種目までのため、次の種目は書き込まれていません。\r\n";
      for (const ApplicationEvent& e : result.Left) text += "\r\n" + e.Name + "　" + e.Kikaku;
      MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation);
    }
    if (progress) {
      progress->SetProgressValue(100);
      progress->Refresh();
    }
  });
  return result;
}

}  // namespace ryvale::exchange::Frm4090
