#pragma once
// Frm3010 "プログラム原稿出力": the programme or the daily programme of the chosen events as a
// Word document, saved to the file of its save box or previewed, with the marks and readings of
// the competition's defaults and optional page numbers. One instance serves the Tool menu
// (pmintOldKbn 0) and the old-style command of the Special menu (1).

#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "gui/output/output_common.h"
#include "output/output_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ctlProgress;

namespace ryvale::gui {

class Frm3010 : public QDialog {
  Q_OBJECT
 public:
  Frm3010(Database& db, QWidget* owner = nullptr, output::ProgrammeWriters* writers = nullptr);
  ~Frm3010() override;

  int pmintOldKbn = 0;

  QRadioButton* optKind0 = nullptr;  // プログラム
  QRadioButton* optKind1 = nullptr;  // デイリープロ
  std::map<output::Option, QCheckBox*> chkOption;
  QCheckBox* chkPage = nullptr;
  QLineEdit* txtPageStart = nullptr;
  QPushButton* cmdSelEvents = nullptr;
  QLabel* lblEvents = nullptr;
  QLineEdit* txtFileName = nullptr;
  QPushButton* cmdRef = nullptr;
  QPushButton* cmdOutput = nullptr;
  QPushButton* cmdPreview = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdClose = nullptr;
  ctlProgress* ctlProgress1 = nullptr;

  SaveFileAsker ask_file = AskSaveFile;

  // What each show starts from: the caption and reading boxes of pmintOldKbn, the ticks of the
  // competition's defaults, and the form's own save box and written file.
  void Form_Load();
  void Output(bool preview);
  void cmdSelEvents_Click();
  void cmdRef_Click();
  void cmdOpen_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowEvents();

  Database& db_;
  std::unique_ptr<output::ProgrammeWriters> own_writers_;
  output::ProgrammeWriters* writers_;
  // The programme (0) and the old-style programme (1) write different formats: each keeps its
  // own save box and the file it wrote, so that neither proposes the other's file.
  std::array<QString, 2> target_;
  std::array<std::string, 2> written_;
  int shown_form_ = -1;
  // This dialog's own event choice ({0}: all events), kept from one opening to the next; the
  // shared SelectedEvents holds whatever the last dialog or writer left there.
  std::vector<int32_t> chosen_events_{0};
};

}  // namespace ryvale::gui
