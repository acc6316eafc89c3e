#pragma once
// Frm0040: the start dialog, offered once when the program starts without a competition file.
// It records the operator's choice; the main window carries it out after the dialog has closed.

#include <QDialog>
#include <span>
#include <string>

#include "app/start_dialog_model.h"

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class Frm0040 : public QDialog {
  Q_OBJECT
 public:
  // recent_files: entries 0 to 4 of RecentFiles; entries 1 to 4 are listed.
  explicit Frm0040(std::span<const std::string> recent_files, QWidget* owner = nullptr);

  // 0 nothing, 1 open FileName, 2 the File > Open command, 3 the File > New command.
  int32_t ExecCommand() const { return model_.ExecCommand(); }
  const std::string& FileName() const { return model_.FileName(); }

  QFrame* fraNew = nullptr;
  QLabel* picNew = nullptr;
  QRadioButton* optNew = nullptr;
  QFrame* fraOpen = nullptr;
  QLabel* picOpen = nullptr;
  QRadioButton* optOpen = nullptr;
  QTreeWidget* lvwFiles = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // Esc and the title-bar close button: nothing chosen.
  void reject() override;

 private:
  // Shows the model's choice, list state and selection.
  void Sync();
  void CloseWhenAnswered();

  ryvale::app::StartDialogModel model_;
  bool syncing_ = false;
};
