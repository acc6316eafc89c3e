#pragma once
// The dialogs of the text listings and CSV exports, thin windows over the writers of
// src/output/: the newspaper results text Frm9020, the CSV export Frm9170, the road-relay export
// Frm9440, the record page Frm9280, the entry confirmation list Frm9320 and the meet-record
// breakers Frm9360. Each asks for its file in a save dialog (tests answer it through choose_file),
// shows the run in its progress panel and offers the written file; a file that was not written
// is never offered.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "output/meet_record_list.h"
#include "output/writer_ports.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class ctlProgress;

namespace ryvale::gui {

class UpDown;

// The save dialog of a text listing: title, filter ("caption|pattern|..."), the name it proposes
// in DefaultFolder; no extension is added. Nothing: cancelled.
using TextFileAsker = std::function<std::optional<std::string>(
    QWidget* owner, const std::string& title, const char* filter, const std::string& preset)>;
std::optional<std::string> AskTextFile(QWidget* owner, const std::string& title, const char* filter,
                                       const std::string& preset);

// What every text-listing dialog has: its progress panel, "ファイルを開く" and "閉じる", the file
// last written (the one "ファイルを開く" opens) and the save dialog.
class TextListingDialog : public QDialog {
 public:
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdCancel = nullptr;
  std::string LastOutputFile;
  TextFileAsker choose_file = AskTextFile;

 protected:
  TextListingDialog(Database& db, QWidget* owner);
  Database& db_;
};

// Frm9020 "Ardena新聞市民スポーツ欄用結果出力(テキスト)": asks for the file as soon as it is shown,
// writes it once and then offers it; a cancel closes it.
class Frm9020 : public TextListingDialog {
  Q_OBJECT
 public:
  explicit Frm9020(Database& db, QWidget* owner = nullptr);

  QTimer* Timer1 = nullptr;

  void Timer1_Timer();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool ran_ = false;
};

// Frm9170 "ＣＳＶデータエクスポート": the results or the start lists of the chosen events.
class Frm9170 : public TextListingDialog {
  Q_OBJECT
 public:
  explicit Frm9170(Database& db, QWidget* owner = nullptr);

  QGroupBox* Frame2 = nullptr;  // 出力するデータ
  QRadioButton* optSelect0 = nullptr;
  QRadioButton* optSelect1 = nullptr;
  QGroupBox* Frame1 = nullptr;  // オプション
  QCheckBox* chkSogo = nullptr;
  QCheckBox* chkKen = nullptr;
  QCheckBox* chkAdjust = nullptr;
  QCheckBox* chkKikaku = nullptr;
  QPushButton* cmdSelEvents = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  // The kind chosen: "0" results, "1" start lists.
  std::string Tag;
  std::function<void()> select_events;  // the event choice; tests replace it

  void optSelect_Click(int index);
  void cmdOutput1_Click();
};

// Frm9440 "駅伝データエクスポート": one event round as lines of digits.
class Frm9440 : public TextListingDialog {
  Q_OBJECT
 public:
  explicit Frm9440(Database& db, QWidget* owner = nullptr);

  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;
  QLabel* lblShumoku = nullptr;
  QComboBox* cboShumoku = nullptr;
  QPushButton* cmdOutput1 = nullptr;

  // The combo filled and the inputs' item chosen (done at the first show).
  void Form_Activate();
  void cmdOutput1_Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool filled_ = false;
};

// Frm9280 "記録ページ用データ出力": the leading places of every event as fixed-width text.
class Frm9280 : public TextListingDialog {
  Q_OBJECT
 public:
  explicit Frm9280(Database& db, QWidget* owner = nullptr);

  QGroupBox* Frame3 = nullptr;
  QLineEdit* txtJun = nullptr;
  UpDown* udnOver = nullptr;
  QPushButton* cmdOutput1 = nullptr;

  void cmdOutput1_Click();
};

// Frm9320 "エントリー確認表出力": the entry confirmation list as .doc, of the affiliation typed or
// picked (all, or those chosen in 所属別出力, when none).
class Frm9320 : public TextListingDialog {
  Q_OBJECT
 public:
  Frm9320(Database& db, QWidget* owner = nullptr, output::AffiliationWriters* writers = nullptr);
  ~Frm9320() override;

  QLabel* lblShozoku = nullptr;
  QComboBox* cboTeam = nullptr;
  QPushButton* cmdOK = nullptr;

  void cmdOK_Click();

 private:
  std::unique_ptr<output::AffiliationWriters> own_writers_;
  output::AffiliationWriters* writers_ = nullptr;
};

// Frm9360 "大会記録更新者抽出": the results that set or equalled a meet record, as .docx (saved or
// printed) or as a tab-separated list.
class Frm9360 : public TextListingDialog {
  Q_OBJECT
 public:
  explicit Frm9360(Database& db, QWidget* owner = nullptr);

  QGroupBox* fraShurui = nullptr;
  QRadioButton* optSelect0 = nullptr;  // Word形式(.docx)
  QRadioButton* optSelect1 = nullptr;  // タブ区切りファイル
  QListWidget* lstCheck = nullptr;
  QLabel* lblPrinter = nullptr;
  QComboBox* cboPrinter = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  // The .docx writer of the records set at the meet; tests replace it.
  std::function<output::WriterOutcome(const ::Frm9480::Params&)> run_docx;

  // The ticked masters in list order.
  std::vector<int32_t> MasterList() const;
  void cmdOutput1_Click();
  void cmdPrint_Click();

 private:
  void WayOut();
};

// The Special menu's commands: each dialog modal over the owner.
void ShowNewspaperText(QWidget* owner);
void ShowCsvExport(QWidget* owner);
void ShowRoadRelayExport(QWidget* owner, int32_t eventId, int32_t round);
void ShowRecordPage(QWidget* owner);
void ShowEntryConfirmation(QWidget* owner);
void ShowMeetRecordBreakers(QWidget* owner);

}  // namespace ryvale::gui
