#pragma once
// The two ranking database windows: the output dialog Frm9350 ("ランキングデータ出力") and the
// matching dialog Frm9380 ("ランキング記録マッチング"). Thin windows over
// exchange::RankingOutput and exchange::Matching.

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"
#include "exchange/ranking_output.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ctlProgress;

class Frm9350 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9350(ryvale::Database& db, QWidget* owner = nullptr);

  QLineEdit* txtKyogikai = nullptr;  // 競技会名
  QLineEdit* txtKyogijo = nullptr;   // 競技場名
  QComboBox* cboDate = nullptr;      // 日付, editable
  QPushButton* cmdSelEvents = nullptr;
  QComboBox* cboCategory = nullptr;  // カテゴリー, editable
  QCheckBox* chkKoko = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdSelEvents_Click();
  void cmdOutput1_Click();
  void cmdOpen_Click();

  // The file the last completed run wrote.
  std::string LastOutputFile;

  // The open box for the ranking database, given the proposed path (tests answer it). Nothing:
  // cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& proposed)>
      choose_file;

 private:
  ryvale::Database& db_;
};

class Frm9380 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9380(ryvale::Database& db, QWidget* owner = nullptr);

  // The event round to fill, set by the caller before the dialog is shown.
  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;

  QComboBox* cboShumoku = nullptr;  // 種目: the competition's event rounds
  QLineEdit* txtRankFile = nullptr;
  QPushButton* cmdSansho = nullptr;
  QComboBox* cboGetShumoku = nullptr;   // マッチング種目
  QComboBox* cboGetCategory = nullptr;  // 部門絞り
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The first activation fills the event rounds and selects the caller's.
  void Form_Activate();
  void cmdSansho_Click();
  void cmdOK_Click();

  // The open box of 参照 (tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>
      choose_file;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Redraw_cboGetShumoku(const std::filesystem::path& database);
  void cboShumoku_Click(int index);

  ryvale::Database& db_;
  bool activated_ = false;
};

namespace ryvale::gui {

// The Special menu's commands. The matching opens on the event round of the explorer node and
// round tab shown (exchange::MatchingStartFor); the tab of the prefecture-meet list is refused
// with "印刷できません".
void ShowRankingOutput(QWidget* owner);
void ShowRankingMatching(QWidget* owner, const std::string& node_key, const std::string& tab_key);

}  // namespace ryvale::gui
