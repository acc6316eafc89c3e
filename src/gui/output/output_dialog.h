#pragma once
// The window of the output dialogs: the dialog's own options above, the progress control, and
// the row of buttons ("ファイルを開く(&O)" at the left, "出力(&E)" and "閉じる(&C)" at the right),
// bound to the headless frame (output/output_dialog_frame.h) by the dialog's row of data. A
// dialog adds its options and its job.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/database.h"
#include "output/output_dialog_frame.h"

class QLabel;
class QPushButton;
class ctlProgress;

namespace ryvale::gui {

class OutputDialog : public QDialog, public output::OutputDialogPort {
  Q_OBJECT
 public:
  // `dialog`: the name of the dialog's row ("Frm3130"); width and height in twips.
  OutputDialog(const char* dialog, Database& db, int width, int height, QWidget* owner);
  ~OutputDialog() override;

  ctlProgress* ctlProgress1 = nullptr;
  QLabel* lblMsg = nullptr;  // only where the row has a message
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOutput1_Click();
  void cmdOpen_Click();
  output::OutputDialogFrame& Frame() { return *frame_; }

  // The file or folder dialog; tests answer it. Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const output::TargetRequest&)> choose_target;
  // What the open button does with the path; tests watch it.
  std::function<void(const std::filesystem::path&)> open_path;

 protected:
  // Runs before the target is asked for; false stops the click.
  virtual bool PreCheck() { return true; }
  virtual output::JobResult Job(const std::filesystem::path& path) = 0;
  // Places the progress control at `top` and the buttons below it (twips).
  void PlaceFrame(int top);

  Database& db_;

 private:
  void SetButtons(bool output, bool cancel, bool open) override;
  std::optional<std::filesystem::path> ChooseTarget(const output::TargetRequest& request) override;
  void SetBusy(bool busy) override;
  void Repaint() override;

  std::unique_ptr<output::OutputDialogFrame> frame_;
  int width_;
  bool busy_ = false;
};

// "説明|パターン|..." as Qt's "説明 (パターン);;...".
QString QtFileFilter(const std::string& filter);

}  // namespace ryvale::gui
