#pragma once
// Frm0030: the basic settings ("基本設定"), a binding of its widgets to setup/basic_settings.h.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "setup/basic_settings.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ryvale::gui {
class UpDown;
}

class Frm0030 : public QDialog {
  Q_OBJECT
 public:
  // pmintTab: the tab to open (ryvale::setup::BasicSettingsTab).
  explicit Frm0030(int16_t pmintTab = 0, QWidget* owner = nullptr);

  // The folder browser and the file chooser the "参照" buttons use (tests replace them).
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start,
                                                     const std::string& title)>
      BrowseFolder;
  std::function<std::optional<QString>(const QString& preset, const QString& filter,
                                       bool must_exist)>
      ChooseFile;

  QTabWidget* SSTab1 = nullptr;
  // "起動設定"
  QCheckBox* chkBtnNameErase = nullptr;
  QCheckBox* chkBtnFlat = nullptr;
  QCheckBox* chkTempClear = nullptr;
  QGroupBox* fraFontSize = nullptr;
  QLineEdit* txtFontSizeExplorer = nullptr;
  ryvale::gui::UpDown* udnFontSizeExplorer = nullptr;
  QLineEdit* txtFontSizeGrid = nullptr;
  ryvale::gui::UpDown* udnFontSizeGrid = nullptr;
  // "フォルダ"
  QLineEdit* txtDefFolder = nullptr;
  QPushButton* cmdSansho = nullptr;
  QLineEdit* txtKirokusho = nullptr;
  QPushButton* cmdSansho2 = nullptr;
  QLineEdit* txtKirokusho2 = nullptr;
  QPushButton* cmdSansho22 = nullptr;
  QLineEdit* txtKirokusho3 = nullptr;
  QPushButton* cmdSansho23 = nullptr;
  // "Enterキー": row n (1..5) is fraEnter[n - 1], its options optEnter[n - 1][value].
  QGroupBox* fraEnterKey = nullptr;
  std::array<QWidget*, 5> fraEnter{};
  std::array<std::array<QRadioButton*, 3>, 5> optEnter{};
  // "一括処理"
  QCheckBox* chkFlag = nullptr;
  QCheckBox* chkBanhen = nullptr;
  QCheckBox* chkBhnRep = nullptr;
  QCheckBox* chkRecPrt = nullptr;
  QLineEdit* txtBusu = nullptr;
  ryvale::gui::UpDown* UpDown1 = nullptr;
  QCheckBox* chkRecPrtBhn = nullptr;
  QCheckBox* chkStLstPrt = nullptr;
  QLineEdit* txtBusuStLst = nullptr;
  ryvale::gui::UpDown* UpDown2 = nullptr;
  QCheckBox* chkKirokusho = nullptr;
  QLineEdit* txtBusuKojin = nullptr;
  ryvale::gui::UpDown* udnBusuKojin = nullptr;
  QLineEdit* txtBusuRelay = nullptr;
  ryvale::gui::UpDown* udnBusuRelay = nullptr;
  QCheckBox* chkSokuho = nullptr;
  QLineEdit* txtSokuhoFile = nullptr;
  QPushButton* cmdSanshoHTM = nullptr;

  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void BuildStartupTab(QWidget* page);
  void BuildFolderTab(QWidget* page);
  void BuildEnterTab(QWidget* page);
  void BuildBatchTab(QWidget* page);
  void ShowValues(const ryvale::setup::BasicSettingsValues& v);
  ryvale::setup::BasicSettingsValues TakeValues() const;
  void ChooseFileInto(QLineEdit* box, const char* filter, bool must_exist);
  void cmdOK_Click();

  // The Enter value each row holds: its chosen option, or the stored value when that is no
  // option of the row.
  std::array<int16_t, 6> enter_{};
};

namespace ryvale::gui {

// Frm0030 shown modally over owner on tab pmintTab: 0 for "基本設定(&P)", 2 for
// "Enterキー動作(&E)", 3 for "一括処理動作(&C)" and the toolbar entry "一括処理設定". True when OK
// stored the settings (QUARLE.ini and the running copies are then up to date).
bool ShowBasicSettings(QWidget* owner, int16_t pmintTab);

}  // namespace ryvale::gui
