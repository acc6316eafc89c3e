#pragma once
// Frm3050 "HTML出力": the kind of web page, its two options, the events (Frm3031) and the file,
// written by the web page writer; "ファイルを開く" opens the page written last.

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "core/database.h"
#include "gui/output/output_common.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ctlProgress;

namespace ryvale::gui {

class Frm3050 : public QDialog {
  Q_OBJECT
 public:
  // writers: the web page writer to run; nullptr for the program's own.
  Frm3050(Database& db, QWidget* owner = nullptr, output::HtmlWriters* writers = nullptr);
  ~Frm3050() override;

  std::array<QRadioButton*, 5> optKind{};
  QCheckBox* chkIndex = nullptr;     // 先頭に各種目へのリンクをつける
  QCheckBox* chkDistOpen = nullptr;  // オープンを着順に入れない
  QPushButton* cmdSelEvents = nullptr;
  QLabel* lblEvents = nullptr;
  QPushButton* cmdOutput = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdClose = nullptr;
  ctlProgress* ctlProgress1 = nullptr;

  SaveFileAsker ask_file = AskSaveFile;

  void cmdOutput_Click();
  void cmdOpen_Click();

 private:
  void KindChanged();
  void ShowEvents();

  Database& db_;
  std::unique_ptr<output::HtmlWriters> own_writers_;
  output::HtmlWriters* writers_;
  std::string written_;
};

}  // namespace ryvale::gui
