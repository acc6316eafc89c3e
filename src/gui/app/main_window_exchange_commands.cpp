#include "gui/app/main_window.h"

// The main window's menu commands that bring data in and send it out: the imports (the tree is
// rebuilt after them), the text and Excel output dialogs, Mark5, the rankings, NANS, the quick
// results and the meet-record breakers.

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
#include "core/properties.h"
#include "app/grid_certificates.h"
#include "app/race_completion.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/version.h"
#include "editing/edit_menus.h"
#include "explorer/explorer_tree.h"
#include "gui/app/start_dialog.h"
#include "gui/core/twips.h"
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

// The imports create events and competitors: the tree is rebuilt after the dialog, whatever it did,
// and the view on screen comes back.
void Frm0000::Redraw_TreeAfterImport() {
  const std::string tab = navigation_->SelectedTabKey();
  Nav().Redraw_Tree_KeepView();
  // The entry view comes back on its first tab: the round the operator was on is chosen again.
  const std::string& node = Nav().CurrentNodeKey();
  if (!node.empty() && Nav().tree().Exists(node) && !tab.empty() &&
      navigation_->SelectedTabKey() != tab) {
    navigation_->SelectRoundTab(tab);
  }
  SyncEditorView();
}

void Frm0000::mnuSpecialImportRikuren_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialImportRikuren_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowFederationImport(this);
    Redraw_TreeAfterImport();
    RefreshCaption();
  });
}

void Frm0000::mnuSpecialImportData_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialImportData_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowCsvImport(this);
    Redraw_TreeAfterImport();
  });
}

namespace {

// An output dialog over the main window, modal, for the competition open.
template <typename Dialog>
void ShowOutputDialog(Frm0000* owner, const char* trace) {
  ryvale::TracedVoid(trace, [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    Dialog dialog(ryvale::CompetitionDb, owner);
    dialog.exec();
  });
}

}  // namespace

void Frm0000::mnuToolList_Click() {
  ShowOutputDialog<ryvale::gui::Frm3030>(this, "Frm0000.mnuToolList_Click");
}
void Frm0000::mnuToolField_Click() {
  ShowOutputDialog<ryvale::gui::Frm3060>(this, "Frm0000.mnuToolField_Click");
}
void Frm0000::mnuToolOrder_Click() {
  ShowOutputDialog<ryvale::gui::Frm3100>(this, "Frm0000.mnuToolOrder_Click");
}
void Frm0000::mnuToolTimeTable_Click() {
  ShowOutputDialog<ryvale::gui::Frm3120>(this, "Frm0000.mnuToolTimeTable_Click");
}
void Frm0000::mnuToolTrackWind_Click() {
  ShowOutputDialog<ryvale::gui::Frm3130>(this, "Frm0000.mnuToolTrackWind_Click");
}
void Frm0000::mnuSpecialFieldExcel_Click() {
  ShowOutputDialog<ryvale::gui::Frm9290>(this, "Frm0000.mnuSpecialFieldExcel_Click");
}

void Frm0000::mnuSpecialImpExcel_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialImpExcel_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::Frm9430 dialog(ryvale::CompetitionDb, this);
    dialog.exec();
    if (dialog.pmlngEventID == -1) return;
    // The field results of the event read.
    char key[16];
    std::snprintf(key, sizeof key, "C5%06d", dialog.pmlngEventID);
    if (!Nav().tree().Exists(key)) return;
    Nav().tree().Select(key);
    Nav().ForceRedrawOnNextClick();
    Nav().treExplorer_NodeClick(key);
    SyncEditorView();
  });
}

void Frm0000::mnuSpecialMark5_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialMark5_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowMark5Output(this);
  });
}

void Frm0000::mnuSpecialImportMark5_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialImportMark5_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowMark5Import(this);
    Nav().Redraw_Tree();
    RefreshCaption();
  });
}

void Frm0000::mnuSpecialRanking_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialRanking_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowRankingOutput(this);
  });
}

void Frm0000::mnuSpecialRankMatch_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialRankMatch_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowRankingMatching(this, Nav().CurrentNodeKey(), navigation_->SelectedTabKey());
  });
}

void Frm0000::mnuSpetialNansCsv_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpetialNansCsv_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowNansImport(this, Nav().CurrentNodeKey(), navigation_->SelectedTabKey());
    Nav().Redraw_Data(false);
  });
}

void Frm0000::mnuSpecialNANS_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialNANS_Click", [&] { ryvale::gui::ShowNansExport(this); });
}

void Frm0000::mnuSpecialSokuho_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialSokuho_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowQuickResultsWatcher(this, [this] { SizeControls(splitter_); });
  });
}

void Frm0000::mnuSpecialBest3_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialBest3_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowNewspaperText(this);
  });
}

void Frm0000::mnuSpecialExportSTL_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialExportSTL_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowCsvExport(this);
  });
}

void Frm0000::mnuSpecialExportEKD_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialExportEKD_Click", [&] {
    const std::string node = Nav().CurrentNodeKey();
    if (!ryvale::CompetitionDb.IsOpen() || node.empty()) return;
    // The event of the node and the round of the tab on screen.
    const std::string digits = Mod0000::DigitsOnly(Mod0000::KeyId(node));
    const int32_t event =
        digits.empty() || digits.size() > 9 ? 0 : static_cast<int32_t>(std::stol(digits));
    const std::string kind = Mod0000::KeyKind(node);
    int32_t round = 0;
    if (kind == "2" || kind == "4") {
      round = std::max(0, Frm0000Print::RoundOfTabKey(navigation_->SelectedTabKey()));
    } else if (kind == "5") {
      round = 2;
    }
    ryvale::gui::ShowRoadRelayExport(this, event, round);
  });
}

void Frm0000::mnuSpecialKiroku_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialKiroku_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowRecordPage(this);
  });
}

void Frm0000::mnuSpecialCheck_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialCheck_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowEntryConfirmation(this);
  });
}

void Frm0000::mnuSpecialNewRec_Click() {
  ryvale::TracedVoid("Frm0000.mnuSpecialNewRec_Click", [&] {
    if (!ryvale::CompetitionDb.IsOpen()) return;
    ryvale::gui::ShowMeetRecordBreakers(this);
  });
}
