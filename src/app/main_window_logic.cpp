#include "app/main_window_logic.h"

#include "app/archive.h"
#include "app/compaction.h"
#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/text_utils.h"
#include "editing/grid_model.h"
#include "explorer/explorer_tree.h"
#include "explorer/navigation.h"
#include "office/office_service.h"
#include "ranking/field_ranking.h"

namespace ryvale::app {

SettingsTarget SettingsButtonTarget(std::string_view current_node_key) {
  const std::string kind = Mod0000::KeyKind(current_node_key);
  if (kind == "1") return SettingsTarget::kCompetitorMaster;
  if (kind == "2" || kind == "3" || kind == "4" || kind == "5" || kind == "6") {
    return SettingsTarget::kEvent;
  }
  if (kind == "7") return SettingsTarget::kMeetRecordMaster;
  return SettingsTarget::kNone;
}

std::optional<int32_t> CurrentRowEvent(const editing::GridModel& grid) {
  // An empty grid has no current row either.
  if (grid.Rows() == 0 || grid.Cols() == 0 || grid.Row() < grid.FixedRows()) return std::nullopt;
  return SettingInt32(grid.TextMatrix(grid.Row(), 0));
}

void mnuToolRankField_Click(explorer::Navigator& nav, Database& db,
                            const std::function<void()>& undo_stack_clear) {
  TracedVoid("Frm0000.mnuToolRankField_Click", [&] {
    const std::string key = nav.CurrentNodeKey();
    if (Mod0000::KeyKind(key) != "5") return;
    if (MsgBox("順位を付け直します。\rよろしいですか？", MsgButtons::kYesNo, MsgIcon::kInformation,
               kAppTitle) != MsgAnswer::kYes) {
      return;
    }
    Mod0110::RankFieldAuto(db, static_cast<int32_t>(explorer::RecordId(key).value_or(0)));
    // The field view draws in the order of the selected tab, with the readings as chkKana says.
    nav.Redraw_Data(true);
    undo_stack_clear();
  });
}

MainWindowLogic::MainWindowLogic(MainWindowPort& window, StartupEnv env,
                                 std::function<MruFolders()> folders)
    : window_(window), env_(std::move(env)), folders_(std::move(folders)) {}

MruFolders MainWindowLogic::Folders() const {
  if (folders_) return folders_();
  MruFolders f = CurrentMruFolders();
  f.app_path = env_.program_folder.string();
  return f;
}

WindowSettings MainWindowLogic::Form_Load() {
  TraceScope trace("Frm0000.Form_Load");
  WindowSettings settings;
  try {
    Step([&] { WorkFolder = ChooseWorkFolder(env_.program_folder, env_.app_data); });
    settings = Init_GetIni(WorkFolder, env_);
    Step([&] { window_.SetRecentFileItems(MRU_Read(SettingsFile, Folders())); });
    FinishLoad(env_);
    Step([&] { window_.MenuSet00(); });
  } catch (const LeaveProcedure&) {
  }
  return settings;
}

void MainWindowLogic::Form_Activate(const std::string& command_line) {
  TracedVoid("Frm0000.Form_Activate", [&] {
    if (activated_) return;
    activated_ = true;
    // LibreOffice starts while the operator chooses a competition: the first print or preview
    // of it finds it running.
    office::StartOfficeAhead();
    if (!command_line.empty()) {
      FileOpen(command_line);
      return;
    }
    StartDialogAnswer answer = window_.ShowStartDialog();
    switch (answer.exec_command) {
      case 1:
        FileOpen(answer.file_name);
        break;
      case 2:
        mnuFileOpen_Click();
        break;
      case 3:
        mnuFileNew_Click();
        break;
      default:
        break;
    }
  });
}

void MainWindowLogic::Form_Unload(WindowState state, const WindowPlacement& normal,
                                  double splitter) {
  TracedVoid("Frm0000.Form_Unload", [&] {
    Step([&] { DBDisConnect(); });
    Step([&] { SavePlacement(SettingsFile, state, normal, splitter); });
  });
}

bool MainWindowLogic::FileOpen(const std::string& astrFileName) {
  return app::FileOpen(window_, astrFileName, Folders());
}

void MainWindowLogic::mnuFileNew_Click() {
  app::mnuFileNew_Click(window_, env_.program_folder, Folders());
}

void MainWindowLogic::mnuFileOpen_Click() { app::mnuFileOpen_Click(window_, Folders()); }

void MainWindowLogic::mnuFileMRU_Click(const std::string& tag) {
  TracedVoid("Frm0000.mnuFileMRU_Click", [&] { FileOpen(tag); });
}

void MainWindowLogic::mnuFileClose_Click() {
  TracedVoid("Frm0000.mnuFileClose_Click", [&] { window_.CloseWindow(); });
}

void MainWindowLogic::mnuToolCompress_Click() { app::mnuToolCompress_Click(window_, Folders()); }

void MainWindowLogic::mnuSpetialGetData_Click() {
  app::mnuSpetialGetData_Click(window_, Folders());
}

}  // namespace ryvale::app
