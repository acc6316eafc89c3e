#pragma once
// The record application form dialog Frm4090 ("記録公認申請書出力"): a thin window over
// exchange::Frm4090 (the applicant's texts, the checks, the file choice and the workbook).

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"
#include "exchange/application_form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class ctlProgress;

class Frm4090 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm4090(ryvale::Database& db, QWidget* owner = nullptr);

  QLineEdit* txtKaicho = nullptr;
  QLineEdit* txtDate = nullptr;
  QLineEdit* txtShinseisha = nullptr;
  QLineEdit* txtAddress1 = nullptr;
  QLineEdit* txtAddress2 = nullptr;
  QCheckBox* chkSave = nullptr;
  QPushButton* cmdSetting = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdExecute = nullptr;
  QPushButton* cmdCancel = nullptr;

  void SetData();
  void txtDate_LostFocus();
  void cmdExecute_Click();

  // The save dialog (title, filter, folder and proposed name as given); nothing when cancelled.
  // Tests answer it.
  struct SaveRequest {
    std::string title, filter;
    std::filesystem::path folder;
    std::string file_name;
  };
  std::function<std::optional<std::filesystem::path>(const SaveRequest&)> choose_file;
  // What cmdOpen does with the last workbook; tests watch it.
  std::function<void(const std::filesystem::path&)> open_path;
  // cmdSetting's dialog; tests replace it.
  std::function<void()> show_settings;

  // The workbook of the last completed output ("" until one).
  const std::filesystem::path& LastPath() const { return last_path_; }

 private:
  ryvale::exchange::ApplicationFormTexts Texts() const;
  void ShowTexts(const ryvale::exchange::ApplicationFormTexts& texts);
  void ResetProgress();

  ryvale::Database& db_;
  ryvale::exchange::ApplicationMeet meet_;
  std::filesystem::path last_path_;
};

namespace ryvale::gui {

// The command "記録公認申請書出力(&A)": the dialog over the owner, modal.
void ShowApplicationForm(QWidget* owner);

}  // namespace ryvale::gui
