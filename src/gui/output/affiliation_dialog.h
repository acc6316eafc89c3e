#pragma once
// Frm3090 "所属別出力": the kind of list, the affiliations (Frm3091), the printer and copies, and
// the buttons that save, print or preview the list or open the file saved last. Frm3091 "所属選択":
// the affiliations of the competition to tick, with "選択を保存" to keep the ticks in the
// competition.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "core/database.h"
#include "gui/output/output_common.h"
#include "output/affiliation_output.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class ctlProgress;

namespace ryvale::gui {

class UpDown;

class Frm3091 : public QDialog {
  Q_OBJECT
 public:
  Frm3091(Database& db, QWidget* owner = nullptr);

  QListWidget* lstTeam = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdSave = nullptr;

  std::vector<bool> Ticks() const;

 private:
  Database& db_;
  std::vector<std::string> list_;
};

class Frm3090 : public QDialog {
  Q_OBJECT
 public:
  // writers: the writers the buttons run; nullptr for the program's own.
  Frm3090(Database& db, QWidget* owner = nullptr, output::AffiliationWriters* writers = nullptr);
  ~Frm3090() override;

  std::array<QRadioButton*, 3> optKind{};
  QCheckBox* chkDoc = nullptr;    // 旧形式(.doc)
  QCheckBox* chkNoDNS = nullptr;  // 棄権･欠場は出力しない
  QLabel* lblTeam = nullptr;
  QPushButton* cmdTeam = nullptr;
  QComboBox* cboPrinter = nullptr;
  QLineEdit* txtBusu = nullptr;
  UpDown* updBusu = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdPreview = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdClose = nullptr;
  ctlProgress* ctlProgress1 = nullptr;

  SaveFileAsker ask_file = AskSaveFile;

  void Output(::Frm3090::Button button);
  void cmdTeam_Click();
  void cmdOpen_Click();

 private:
  ::Frm3090::Choice CurrentChoice() const;
  void ShowTeams();
  void KindChanged();

  Database& db_;
  std::unique_ptr<output::AffiliationWriters> own_writers_;
  output::AffiliationWriters* writers_;
  std::string written_;  // the file saved last, for "ファイルを開く"
};

}  // namespace ryvale::gui
