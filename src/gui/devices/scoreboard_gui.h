#pragma once
// Frm7020 "電光掲示用ファイル出力": writes the scoreboard files of a chosen event round, of one
// heat or of all its heats, as results or as start lists (the files: devices/scoreboard_files.h).

#include <QDialog>
#include <cstdint>

#include "core/database.h"
#include "editing/grid_editor.h"
#include "editing/grid_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ryvale::gui {

class Frm7020 : public QDialog {
  Q_OBJECT

 public:
  Frm7020(Database& db, QWidget* parent);

  // Set before the show; read at the first activation.
  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;
  int32_t pmlngKumi = 0;

  QRadioButton* optSelect0 = nullptr;  // "競技結果"
  QRadioButton* optSelect1 = nullptr;  // "スタートリスト"
  QComboBox* cboShumoku = nullptr;
  QCheckBox* chkKumi = nullptr;
  QComboBox* cboKumi = nullptr;
  QPushButton* cmdOutput = nullptr;
  QPushButton* cmdClose = nullptr;
  QLabel* lblMessage = nullptr;

  // Frm7020.Form_Activate: the lists and the preset, once.
  void Form_Activate();
  // Frm7020.cmdOutput_Click.
  void cmdOutput_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh_cboKumi();
  Database& db_;
  bool activated_ = false;
};

// Frm0000.mnuDenkoDenko_Click's preset of a new Frm7020 from what the main window shows: its view
// state and the result grid vsgGrid(0), whose current row gives the heat on a round tab.
void PresetFrm7020(Frm7020& dialog, Database& db, const editing::MainViewState& view,
                   const editing::GridModel& grid);
// Frm0000.mnuDenkoDenko_Click (F12): a new Frm7020, preset, shown modally.
void mnuDenkoDenko_Click(QWidget* owner, Database& db, const editing::MainViewState& view,
                         const editing::GridModel& grid);

}  // namespace ryvale::gui
