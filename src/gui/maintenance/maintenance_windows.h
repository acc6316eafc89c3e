#pragma once
// The windows of database maintenance: Frm4040 "データベース再構築", Frm9100 "旧システムデータ変換"
// and Frm4020 "データ一括クリア", thin bindings of the headless jobs of maintenance/.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/database.h"
#include "maintenance/bulk_clear.h"
#include "maintenance/old_system.h"
#include "maintenance/rebuild.h"

class ctlProgress;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace ryvale::gui {

// The save dialog of a job's target (title, filter, folder and proposed name of the job).
std::optional<std::string> AskTargetFile(QWidget* owner, const maintenance::TargetDialog& dialog);

class Frm4040 : public QDialog, public maintenance::RebuildWindow {
  Q_OBJECT
 public:
  Frm4040(QWidget* owner, maintenance::RebuildSetup setup);

  // The target; "" makes the job ask for it.
  std::string pstrFileName;

  QPlainTextEdit* txtMsg = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The job, once, after the window has painted; a cancelled dialog closes the window.
  void Timer1_Timer();
  maintenance::RebuildOutcome Outcome() const { return outcome_; }

  // RebuildWindow
  ProgressPanel& Progress() override;
  void AppendMessage(const std::string& line) override;
  void EnableMessages() override;
  void SetCloseEnabled(bool enabled) override;
  std::optional<std::string> AskTarget(const maintenance::TargetDialog& dialog) override;
  void PaintNow() override;

 protected:
  // Closed by 閉じる (Enter or Esc) once the job has ended, never while it runs.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  maintenance::RebuildSetup setup_;
  maintenance::RebuildOutcome outcome_ = maintenance::RebuildOutcome::kClosed;
  bool ran_ = false;
};

// Shows Frm4040 modally over owner, runs its job and waits until the operator closes it.
maintenance::RebuildOutcome RunRebuildWindow(QWidget* owner, maintenance::RebuildSetup setup,
                                             const std::string& target);

class Frm9100 : public QDialog, public maintenance::ConversionWindow {
  Q_OBJECT
 public:
  Frm9100(QWidget* owner, std::filesystem::path program_folder);

  std::string mstrReadFile;
  std::string mstrWriteFile;

  ctlProgress* ctlProgress1 = nullptr;

  void Timer1_Timer();

  ProgressPanel& Progress() override;
  std::optional<std::string> AskTarget(const maintenance::TargetDialog& dialog) override;
  void PaintNow() override;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::filesystem::path program_folder_;
  bool done_ = false;
};

// Shows Frm9100 on the old file and returns the converted file ("" when none was made).
std::string RunConversionWindow(QWidget* owner, const std::filesystem::path& program_folder,
                                const std::string& old_file);

// The choice of events for the bulk clear (the event choice dialog of the outputs): the new
// SelectedEvents ({0}: none), or the given one when the operator cancelled.
using EventChoice =
    std::function<std::vector<int32_t>(QWidget* owner, const std::vector<int32_t>& selected)>;

class Frm4020 : public QDialog {
  Q_OBJECT
 public:
  // redraw_events: the explorer's event branches drawn again after events were deleted.
  Frm4020(QWidget* owner, Database& db, EventChoice choose, std::function<void()> redraw_events);

  QGroupBox* fraOption = nullptr;
  QCheckBox* chkCondition = nullptr;
  QCheckBox* chkCmpMst = nullptr;
  QCheckBox* chkDelete = nullptr;
  QCheckBox* chkEntry = nullptr;
  QCheckBox* chkRecord = nullptr;
  QCheckBox* chkFlag = nullptr;
  QPushButton* cmdSelEvents = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // SelectedEvents of this dialog: reset at each opening.
  std::vector<int32_t> SelectedEvents{0};

  void cmdSelEvents_Click();
  void cmdOK_Click();

 private:
  Database& db_;
  EventChoice choose_;
  std::function<void()> redraw_events_;
};

}  // namespace ryvale::gui
