#include "output/affiliation_output.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"
#include "output/affiliation_lists.h"
#include "output/print_commands.h"
#include "output/word_affiliation.h"

namespace Frm3090 {

namespace office = ryvale::office;
using ryvale::output::AffiliationParams;

Route RouteFor(const Choice& choice, Button button, const std::string& fileName) {
  Route r;
  if (!choice.old_form) {
    r.writer = Writer::kFrm9470;
  } else if (choice.kind == ryvale::output::kTeamCheckList) {
    r.writer = Writer::kFrm9330;
  } else {
    r.writer = Writer::kFrm6110;
  }
  AffiliationParams& p = r.params;
  p.pmintKbn = choice.kind;
  p.pmbytNoDNS = choice.no_dns ? 1 : 0;
  // The .doc entry check list prints one copy.
  p.pmintBusu = r.writer == Writer::kFrm9330 ? 1 : choice.copies;
  switch (button) {
    case Button::kSave:
      p.pmstrFileName = fileName;
      p.pmintAfterAction = office::kSaveOnly;
      break;
    case Button::kPrint:
      p.pmintAfterAction = office::kPrint;
      break;
    case Button::kPreview:
      p.pmintAfterAction = office::kPreview;
      break;
  }
  p.pmstrSelTeam = ryvale::SelectedTeams;
  p.printer = ryvale::PrinterName;
  return r;
}

std::optional<std::string> NothingToList(ryvale::Database& db, const Route& route) {
  const AffiliationParams& p = route.params;
  if (p.pmintKbn != ryvale::output::kTeamResults) return std::nullopt;
  // The rows each writer lists: the .docx list compares affiliations as the database orders
  // them, the .doc list as they are stored.
  const bool doc = route.writer == Writer::kFrm6110;
  const std::vector<std::string> teams = Frm6110::TeamFilter(p.pmstrSelTeam);
  std::string sql =
      "SELECT 1 FROM (" + (doc ? Frm6110::GetResultSQL() : Frm9470::Writer::GetResultSQL()) + ")";
  if (teams.empty()) {
    sql += " WHERE [所属] IS NOT NULL";
  } else {
    sql += doc ? " WHERE [所属] IN (" : " WHERE [所属] COLLATE JET IN (";
    for (size_t i = 0; i < teams.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
  }
  if (p.pmbytNoDNS == 1) sql += " AND ([失棄表示順] IS NULL OR [失棄表示順] < 4)";
  ryvale::Statement st = db.Prepare(sql + " LIMIT 1");
  for (size_t i = 0; i < teams.size(); ++i) st.Bind(static_cast<int>(i) + 1, teams[i]);
  if (st.Step()) return std::nullopt;
  return std::string(p.pmintAfterAction == office::kSaveOnly ? Frm0000Print::kNoResultsToWrite
                                                             : Frm0000Print::kNoResultsToPrint);
}

const char* SaveFilter(bool oldForm) { return oldForm ? kDocFilter : kDocxFilter; }

ryvale::output::WriterOutcome Run(ryvale::output::AffiliationWriters& writers, const Route& route) {
  switch (route.writer) {
    case Writer::kFrm6110:
      return writers.Frm6110(route.params);
    case Writer::kFrm9330:
      return writers.Frm9330(route.params);
    case Writer::kFrm9470:
      break;
  }
  return writers.Frm9470(route.params);
}

void Form_Load(ryvale::Database& db) {
  ryvale::SelectedTeams = {""};
  ryvale::TracedVoid("Frm3090.Form_Load", [&] {
    // The rows in the order of their numbers (the rows of the pick's list when saved).
    std::multimap<long, std::string> saved;
    ryvale::Statement st = db.Prepare(
        "SELECT [プロパティ名], [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] LIKE ? || '%'");
    st.BindAll(std::string(Frm3091::kSavedKey));
    const std::string prefix = Frm3091::kSavedKey;
    while (st.Step()) {
      const std::string key = st.Text(0);
      const std::string name = st.Text(1);
      if (key.compare(0, prefix.size(), prefix) != 0 || name.empty()) continue;
      saved.emplace(std::strtol(key.c_str() + prefix.size(), nullptr, 10), name);
    }
    std::vector<std::string> teams;
    for (const auto& [row, name] : saved) teams.push_back(name);
    teams.push_back("");
    ryvale::SelectedTeams = std::move(teams);
  });
}

}  // namespace Frm3090

namespace Frm3091 {

std::vector<std::string> Affiliations(ryvale::Database& db) {
  std::vector<std::string> out;
  ryvale::TracedVoid("Frm3091.Form_Load", [&] {
    out.clear();
    ryvale::Statement st = db.Prepare(
        "SELECT [所属] COLLATE JET AS [名] FROM [マスタ_エントリー]"
        " WHERE [ラウンド] IN (0, 1, 2) AND IFNULL([所属], '') <> ''"
        " UNION SELECT [所属] FROM [マスタ_フィールド] WHERE IFNULL([所属], '') <> ''"
        " UNION SELECT [集計所属名] FROM [マスタ_Rエントリー]"
        " WHERE [ラウンド] IN (0, 1, 2) AND IFNULL([集計所属名], '') <> ''"
        " ORDER BY 1 COLLATE JET");
    while (st.Step()) out.push_back(st.Text(0));
  });
  return out;
}

std::vector<bool> CheckedRows(const std::vector<std::string>& list,
                              const std::vector<std::string>& teams) {
  std::vector<bool> checked(list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    checked[i] = std::find(teams.begin(), teams.end(), list[i]) != teams.end();
  }
  return checked;
}

std::vector<std::string> Result(const std::vector<std::string>& list,
                                const std::vector<bool>& checked) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size() && i < checked.size(); ++i) {
    if (checked[i]) out.push_back(list[i]);
  }
  out.push_back("");
  return out;
}

bool cmdSave_Click(ryvale::Database& db, const std::vector<std::string>& list,
                   const std::vector<bool>& checked) {
  const bool saved = ryvale::Traced("Frm3091.cmdSave_Click", false, [&] {
    ryvale::Transaction tx(db);
    db.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] LIKE ? || '%'",
               std::string(kSavedKey));
    ryvale::Statement insert =
        db.Prepare("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)");
    for (size_t i = 0; i < list.size() && i < checked.size(); ++i) {
      if (!checked[i]) continue;
      insert.Reset();
      insert.BindAll(kSavedKey + std::to_string(i), list[i]);
      insert.Run();
    }
    tx.Commit();
    return true;
  });
  if (saved) ryvale::MsgBox(kSavedMessage, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kInformation);
  return saved;
}

}  // namespace Frm3091
