#include "gui/app/main_window.h"

// The main window's menu commands for the competition file and its upkeep, the settings and
// master windows, printing and the programme writer, the race-completion batch and the programme
// tools (heats, field ranking, the automatic programme), and the toolbar's settings button.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/competition_file.h"
#include "app/grid_certificates.h"
#include "app/race_completion.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/version.h"
#include "editing/edit_menus.h"
#include "explorer/explorer_tree.h"
#include "gui/app/start_dialog.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/devices/race_event_gui.h"
#include "gui/devices/scoreboard_gui.h"
#include "gui/devices/send_simulation_window.h"
#include "gui/editing/edit_commands.h"
#include "gui/exchange/application_form_dialog.h"
#include "gui/exchange/federation_dialogs.h"
#include "gui/exchange/import_dialogs.h"
#include "gui/exchange/mark5_dialogs.h"
#include "gui/exchange/nans_dialogs.h"
#include "gui/exchange/ranking_dialogs.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/excel_dialogs.h"
#include "gui/output/frm6120.h"
#include "gui/output/frm9460.h"
#include "gui/output/frm9490.h"
#include "gui/output/html_dialog.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/output/text_dialogs.h"
#include "gui/programme/heat_dialog.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/setup/about_dialog.h"
#include "gui/setup/basic_settings_dialog.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/display_order_dialog.h"
#include "gui/setup/event_dialog.h"
#include "gui/setup/meet_record_master_dialog.h"
#include "gui/setup/printer_dialog.h"
#include "gui/views/view_window_binding.h"
#include "maintenance/file_hand_offs.h"
#include "office/office_service.h"
#include "output/print_commands.h"
#include "programme/first_draw.h"
#include "programme/heat_building.h"
#include "ranking/result_checks.h"
#include "setup/event_dialog_model.h"
#include "views/heat_status.h"
#include "views/main_views.h"

using ryvale::gui::Px;
namespace app = ryvale::app;

namespace {

// The maintenance windows as the hand-offs of an open see them.
class MaintenanceWindows final : public ryvale::maintenance::HandOffWindows {
 public:
  explicit MaintenanceWindows(Frm0000& w) : w_(w) {}
  std::string ShowOldSystemConversion(const std::string& old_file) override {
    return ryvale::gui::RunConversionWindow(&w_, w_.Logic().env().program_folder, old_file);
  }
  void ShowRebuild(const std::string& source, bool repair) override {
    ryvale::maintenance::RebuildSetup setup = Setup(w_, source);
    setup.repair = repair;
    ryvale::gui::RunRebuildWindow(&w_, std::move(setup), "");
  }
  bool OpenCompetition(const std::string& path) override { return w_.Logic().FileOpen(path); }

  static ryvale::maintenance::RebuildSetup Setup(Frm0000& w, const std::string& source) {
    ryvale::maintenance::RebuildSetup setup;
    setup.source = source;
    setup.program_folder = w.Logic().env().program_folder;
    setup.open_result = [&w](const std::string& path) { w.Logic().FileOpen(path); };
    setup.close_competition = [] { app::DBDisConnect(); };
    return setup;
  }

 private:
  Frm0000& w_;
};

}  // namespace

bool Frm0000::ShowRebuild(const std::string& path) {
  ryvale::gui::RunRebuildWindow(this, MaintenanceWindows::Setup(*this, ryvale::CompetitionDbPath),
                                path);
  return true;
}

std::optional<std::string> Frm0000::ShowOldSystemConversion(const std::string& path) {
  MaintenanceWindows windows(*this);
  return windows.ShowOldSystemConversion(path);
}

bool Frm0000::RepairDamagedFile(const std::string& path, const char* question) {
  MaintenanceWindows windows(*this);
  return ryvale::maintenance::RepairDamagedFile(windows, path, question);
}

bool Frm0000::ConvertJetCompetitionFile(const std::string& path) {
  MaintenanceWindows windows(*this);
  return ryvale::maintenance::ConvertJetCompetitionFile(windows, path);
}

void Frm0000::mnuToolDBChange_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolDBChange_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ShowRebuild("");
  });
}

void Frm0000::mnuToolMathClear_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolMathClear_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::EventChoice choose = [](QWidget* owner, const std::vector<int32_t>& selected) {
      return ryvale::gui::ChooseEvents(owner, ryvale::CompetitionDb, selected);
    };
    ryvale::gui::Frm4020 dialog(this, ryvale::CompetitionDb, choose,
                                [this] { Nav().Redraw_Tree_Shmk(); });
    dialog.exec();
    // The clear raised the counters of what it cleared: the view on screen is drawn again from
    // what is stored, as after an import, so that it neither shows the old data nor refuses the
    // operator's next edit as another user's change.
    Redraw_TreeAfterImport();
  });
}

void Frm0000::ShowCompetitionSettings() {
  const ryvale::setup::CompetitionSettingsResult r =
      ryvale::gui::ShowCompetitionSettings(this, ryvale::CompetitionDb);
  if (r.saved) {
    SetCaption(r.caption);
    for (const char* name : {"mnuShinseiHeader", "mnuShinseiData"}) {
      cmds_.Item(name)->setEnabled(r.record_application_enabled);
    }
    // The round dates may have moved with the first day, and the days the date column offers
    // follow the meet days.
    if (Mod0000::KeyKind(Nav().CurrentNodeKey()) == "6") Nav().Redraw_Data(true);
  }
  Nav().MenuSetGround();
}

void Frm0000::mnuInsertCmpt_Click() {
  ryvale::TracedVoid("Frm0000.mnuInsertCmpt_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::InsertCompetitorMaster(this, ryvale::CompetitionDb, *masters_);
  });
}

void Frm0000::mnuInsertEvent_Click() {
  ryvale::TracedVoid("Frm0000.mnuInsertEvent_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    const ryvale::setup::EventDialogResult r =
        ryvale::gui::ShowEventDialog(this, ryvale::CompetitionDb, 0);
    ryvale::setup::ApplyEventDialogResult(Nav(), *navigation_, r);
  });
}

void Frm0000::mnuInsertGameRec_Click() {
  ryvale::TracedVoid("Frm0000.mnuInsertGameRec_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::InsertMeetRecordMaster(this, ryvale::CompetitionDb, *masters_);
  });
}

void Frm0000::mnuSettingOptions_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingOptions_Click", [&] {
    ryvale::gui::ShowBasicSettings(this, 0);
    SyncEditorView();
  });
}

void Frm0000::mnuSettingPageSetup_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingPageSetup_Click",
                     [&] { ryvale::gui::ShowPrinterSettings(this); });
}

void Frm0000::mnuToolPrint_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolPrint_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    const std::string kind = Mod0000::KeyKind(Nav().CurrentNodeKey());
    if (kind != "2" && kind != "4" && kind != "5") return;
    const int round = kind == "5" ? 2 : Frm0000Print::RoundOfTabKey(navigation_->SelectedTabKey());
    if (round == 9) {
      ryvale::MsgBox("印刷できません", ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical,
                     ryvale::kAppTitle);
      return;
    }
    ryvale::gui::Frm3070 dialog(ryvale::CompetitionDb, kind, this);
    dialog.pmlngEventID =
        static_cast<int32_t>(std::stol("0" + Mod0000::KeyId(Nav().CurrentNodeKey())));
    dialog.pmlngRound = round;
    (kind == "2" ? dialog.optSelect1 : dialog.optSelect0)->setChecked(true);
    dialog.exec();
  });
}

void Frm0000::mnuToolProg_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolProg_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    if (!frm3010_) frm3010_ = std::make_unique<ryvale::gui::Frm3010>(ryvale::CompetitionDb, this);
    frm3010_->pmintOldKbn = 0;
    frm3010_->exec();
  });
}

void Frm0000::mnuSpecialProgOld_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialProgOld_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    if (!frm3010_) frm3010_ = std::make_unique<ryvale::gui::Frm3010>(ryvale::CompetitionDb, this);
    frm3010_->pmintOldKbn = 1;
    frm3010_->exec();
  });
}

void Frm0000::mnuToolTeamWord_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolTeamWord_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::Frm3090 dialog(ryvale::CompetitionDb, this);
    dialog.exec();
  });
}

void Frm0000::mnuToolHTML_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolHTML_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::Frm3050 dialog(ryvale::CompetitionDb, this);
    dialog.exec();
  });
}

void Frm0000::mnuSpecialCertif_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialCertif_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::Frm9110 dialog(ryvale::CompetitionDb, this);
    const std::string kind = Mod0000::KeyKind(Nav().CurrentNodeKey());
    if (kind == "2" || kind == "4" || kind == "5") {
      dialog.pmlngSelID =
          static_cast<int32_t>(std::stol("0" + Mod0000::KeyId(Nav().CurrentNodeKey())));
      dialog.pmlngSelRound =
          kind == "5" ? 2 : Frm0000Print::RoundOfTabKey(navigation_->SelectedTabKey());
    }
    dialog.exec();
  });
}

void Frm0000::ResultPrintOut(int kind, bool preview, int copies, bool nextDisp) {
  ryvale::TracedVoid("Frm0000.ResultPrintOut", [&] {
    const int32_t event =
        static_cast<int32_t>(std::stol("0" + Mod0000::KeyId(Nav().CurrentNodeKey())));
    const int round = Frm0000Print::RoundOfTabKey(navigation_->SelectedTabKey());
    ryvale::gui::RunProgrammeWriter(
        this, Frm0000Print::ResultPrintParams(ryvale::CompetitionDb, kind, event, round, preview,
                                              copies, nextDisp));
  });
}

void Frm0000::NextStLstPrintOut(bool preview, int copies) {
  ryvale::TracedVoid("Frm0000.NextStLstPrintOut", [&] {
    const int32_t event =
        static_cast<int32_t>(std::stol("0" + Mod0000::KeyId(Nav().CurrentNodeKey())));
    std::vector<std::string> keys;
    for (int i = 0; i < tabRound->count(); ++i)
      keys.push_back(tabRound->tabData(i).toString().toStdString());
    if (auto p = Frm0000Print::NextStartListParams(event, keys, tabRound->currentIndex(), preview,
                                                   copies)) {
      ryvale::gui::RunProgrammeWriter(this, std::move(*p));
    }
  });
}

// ---- The race-completion batch and the grid's certificates ----

void Frm0000::mnuToolComplete_Click() {
  if (!ryvale::CompetitionDb.IsOpen()) return;
  SyncEditorView();
  // The batch may be started from the keyboard over a grid: keys typed on while it runs are not
  // answers to its boxes, nor typing into the grid, but named.
  const ryvale::gui::HoldWhileBusy typed_ahead;
  app::mnuToolComplete_Click(*this, ryvale::CompetitionDb, ryvale::BatchSettings);
}

app::ShownView Frm0000::CurrentView() {
  app::ShownView v;
  v.node_key = Nav().CurrentNodeKey();
  for (int i = 0; i < tabRound->count(); ++i) {
    v.tab_keys.push_back(tabRound->tabData(i).toString().toStdString());
  }
  v.selected_tab = tabRound->currentIndex();
  v.event_kind = Nav().CurrentEventKind();
  return v;
}

bool Frm0000::RankCheck(int32_t event_id, int round) {
  return Mod4060::RankCheck(ryvale::CompetitionDb, {event_id}, {round}, {});
}

void Frm0000::Redraw_GroupStatus(int32_t event_id, int round, int col) {
  ryvale::views::PaintRoundStatus(views_->context(), event_id, round, col);
}

void Frm0000::Redraw_GroupStatus_Field(int32_t event_id) {
  ryvale::views::Redraw_GroupStatus_Field(views_->context(), event_id);
}

void Frm0000::Banhen(int32_t event_id, int16_t round) {
  // A round already run holds results the batch must not write over unasked: a heat result
  // corrected after the final, and the batch run again to reprint, would lose the final. One
  // that would place nobody stops and says why, as 自動番組編成 does, rather than empty it.
  if (Mod4000::TellsNobodyPlaced(ryvale::CompetitionDb, event_id, round)) return;
  Mod4000::BanhenAsked(ryvale::CompetitionDb, event_id, round);
}

void Frm0000::RunProgrammeWriter(const Frm9460::Params& params) {
  ryvale::gui::RunProgrammeWriter(this, params);
}

void Frm0000::RunCertificates(const Frm6090::Params& params) {
  ryvale::gui::RunCertificates(this, params);
}

int32_t Frm0000::RunWebWriter(const Frm6120::Params& params) {
  return ryvale::gui::RunWebWriter(this, params).error;
}

void Frm0000::Kirokusho_ClickLeft(int copies, const std::filesystem::path& template_path) {
  if (!ryvale::CompetitionDb.IsOpen()) return;
  app::TemplateCertificatePrinter printer(ryvale::CompetitionDb);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  app::Kirokusho_ClickLeft(ryvale::CompetitionDb, CurrentView(), editor_->vsgGrid(0), copies,
                           template_path, printer);
  QApplication::restoreOverrideCursor();
}

void Frm0000::mnuSpecialWorkFolderOpen_Click() {
  const ryvale::office::ActionResult r = ryvale::office::Open(ryvale::WorkFolder);
  if (!r.ok) {
    ryvale::MsgBox(r.message, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical,
                   ryvale::kAppTitle);
  }
}

void Frm0000::mnuSpecialAccessOpen_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialAccessOpen_Click", [&] {
    ryvale::MsgBox("Microsoft Accessがインストールされていないため、処理できませんでした。",
                   ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical, ryvale::kAppTitle);
  });
}

void Frm0000::mnuSettingEnter_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingEnter_Click", [&] {
    ryvale::gui::ShowBasicSettings(this, 2);
    SyncEditorView();
  });
}

void Frm0000::mnuSettingComplete_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingComplete_Click", [&] {
    ryvale::gui::ShowBasicSettings(this, 3);
    SyncEditorView();
  });
}

void Frm0000::mnuSettingCmptName_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingCmptName_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowCompetitorMasterName(this, ryvale::CompetitionDb, *masters_);
  });
}

void Frm0000::mnuSettingOrderCmpt_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingOrderCmpt_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowDisplayOrders(this, ryvale::CompetitionDb, *masters_, 0);
  });
}

void Frm0000::mnuSettingOrderEvent_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingOrderEvent_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowDisplayOrders(this, ryvale::CompetitionDb, *masters_, 1);
  });
}

void Frm0000::mnuSettingOrderGameRec_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingOrderGameRec_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowDisplayOrders(this, ryvale::CompetitionDb, *masters_, 2);
  });
}

void Frm0000::mnuSettingPrpCmpt_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingPrpCmpt_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::EditCompetitorMaster(this, ryvale::CompetitionDb, *masters_);
  });
}

void Frm0000::mnuSettingPrpEvent_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingPrpEvent_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    const std::string key = Nav().CurrentNodeKey();
    std::optional<int32_t> row;
    if (ryvale::explorer::ViewDigit(key) ==
        static_cast<int>(ryvale::explorer::ViewKind::TimeTable)) {
      row = app::CurrentRowEvent(editor_->vsgGrid(0));
    }
    if (const std::optional<int32_t> id = ryvale::setup::EventToEdit(key, row)) {
      const ryvale::setup::EventDialogResult r =
          ryvale::gui::ShowEventDialog(this, ryvale::CompetitionDb, *id);
      ryvale::setup::ApplyEventDialogResult(Nav(), *navigation_, r);
    }
  });
}

void Frm0000::mnuSettingPrpGameRec_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingPrpGameRec_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::EditMeetRecordMaster(this, ryvale::CompetitionDb, *masters_);
  });
}

void Frm0000::mnuSettingProperties_Click() {
  ryvale::TracedVoid("Frm0000.mnuSettingProperties_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ShowCompetitionSettings();
  });
}

void Frm0000::mnuHelpAbout_Click() {
  ryvale::TracedVoid("Frm0000.mnuHelpAbout_Click", [&] {
    ryvale::gui::ShowAbout(this, [this] { ryvale::gui::RevealHiddenSpecialItems(cmds_); });
  });
}

void Frm0000::mnuToolBanhen_Click() {
  ryvale::TracedVoid("Frm0000.mnuToolBanhen_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    const Mod4000::HeatDialogStart start =
        Mod4000::HeatDialogStartFor(Nav().CurrentNodeKey(), navigation_->SelectedTabKey());
    Frm4010 dlg(ryvale::CompetitionDb, this);
    dlg.pmlngSelID = start.sel_id;
    dlg.pmlngSelRound = start.sel_round;
    dlg.Run();
    if (dlg.NextRound() == -1) return;
    // The round built, in the entries view of the event.
    const std::string key = Mod4000::EntriesNodeKey(dlg.pmlngSelID);
    Nav().tree().Select(key);
    Nav().ForceRedrawOnNextClick();
    Nav().treExplorer_NodeClick(key);
    navigation_->SelectRoundTab("K" + std::to_string(dlg.NextRound()));
    SyncEditorView();
  });
}

void Frm0000::mnuToolRankField_Click() {
  if (!ryvale::CompetitionDb.IsOpen()) return;
  app::mnuToolRankField_Click(Nav(), ryvale::CompetitionDb, [this] { editor_->UndoStackClear(); });
  SyncEditorView();
}

void Frm0000::mnuSpecialAutoPG_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialAutoPG_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    const std::string tab = navigation_->SelectedTabKey();
    const std::optional<Mod4000::HeatDialogStart> target =
        Mod4000::FirstDrawTarget(Nav().CurrentNodeKey(), tab);
    if (!target) return;
    if (!Mod4000::FirstDrawCommand(ryvale::CompetitionDb, target->sel_id,
                                   static_cast<int16_t>(target->sel_round))) {
      return;
    }
    // The same tab again, so that the view draws the new heats.
    navigation_->SelectRoundTab(tab);
    SyncEditorView();
  });
}

void Frm0000::tlbMain_SettingsClick() {
  ryvale::TracedVoid("Frm0000.tlbMain_ButtonClick", [&] {
    switch (app::SettingsButtonTarget(Nav().CurrentNodeKey())) {
      case app::SettingsTarget::kCompetitorMaster:
        mnuSettingPrpCmpt_Click();
        break;
      case app::SettingsTarget::kEvent:
        mnuSettingPrpEvent_Click();
        break;
      case app::SettingsTarget::kMeetRecordMaster:
        mnuSettingPrpGameRec_Click();
        break;
      case app::SettingsTarget::kNone:
        break;
    }
  });
}
