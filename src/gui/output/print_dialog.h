#pragma once
// Frm3070: the print dialog "印刷" of the Tool menu for the event and round on screen: results or
// start list (a relay's order sheet), the heats, the marks and readings of the list, the printer
// and the number of copies, printed or previewed.

#include <QDialog>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/database.h"
#include "output/output_options.h"
#include "output/writer_ports.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace ryvale::gui {

class Frm3070 : public QDialog {
  Q_OBJECT
 public:
  // viewDigit: the view the dialog was opened from ("2", "4" or "5"). writers: the writers it
  // runs; nullptr for the program's own (the writer's window over this dialog's owner).
  Frm3070(Database& db, std::string viewDigit, QWidget* owner = nullptr,
          output::ProgrammeWriters* writers = nullptr);
  ~Frm3070() override;

  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;

  QRadioButton* optSelect0 = nullptr;  // 競技結果
  QRadioButton* optSelect1 = nullptr;  // スタートリスト
  QListWidget* lstKumi = nullptr;      // heats, and the overall entry
  QCheckBox* chkOrder = nullptr;       // オーダー確認表
  QCheckBox* chkShigijun = nullptr;    // 試技順で出力
  QCheckBox* chkTeamChk = nullptr;     // 所属重複チェック
  QCheckBox* chkDoc = nullptr;         // 旧形式(.doc)
  std::map<output::Option, QCheckBox*> chkOption;
  QComboBox* cboPrinter = nullptr;
  QSpinBox* txtBusu = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdPreview = nullptr;
  QPushButton* cmdCancel = nullptr;

  // Fills the lists from the event and round (done by the first show; callable before it).
  void Form_Load();
  // Runs the writer for the chosen document, then closes the dialog (unless the office check
  // refused).
  void Output(bool preview);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Enable();

  Database& db_;
  std::string view_;
  int event_kind_ = 0;
  bool loaded_ = false;
  std::unique_ptr<output::ProgrammeWriters> own_writers_;
  output::ProgrammeWriters* writers_;
};

}  // namespace ryvale::gui
