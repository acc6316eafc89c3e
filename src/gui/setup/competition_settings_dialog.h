#pragma once
// Frm0020: the competition settings ("競技会の設定"), a binding of its widgets to the headless
// form of setup/competition_settings.h.

#include <QDialog>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "core/database.h"
#include "setup/competition_settings.h"

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ryvale::gui {
class UpDown;
}

class Frm0020 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm0020(ryvale::Database& db, QWidget* owner = nullptr);

  // False when the properties could not be read; such a dialog is not shown.
  bool Loaded() const { return loaded_; }
  const ryvale::setup::CompetitionSettingsResult& Result() const { return form_.Result(); }

  std::array<QLineEdit*, 19> txtProperty{};
  std::array<QCheckBox*, 16> chkProperty{};
  QComboBox* cboProperty = nullptr;  // cboProperty(0)
  QTabWidget* SSTab1 = nullptr;
  ryvale::gui::UpDown* UpDown1 = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The caption label of a property's control (nullptr for a check box, whose caption is its own).
  QLabel* CaptionOf(std::string_view key) const;
  // The widget that shows a property.
  QWidget* ControlOf(std::string_view key) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape does not cancel: a key pressed by habit would drop everything typed. キャンセル and the
  // window's close box still do.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowValues();
  void TakeValues();
  void cmdOK_Click();
  void DateCheckLater(QLineEdit* box, std::string key);

  ryvale::setup::CompetitionSettingsForm form_;
  bool loaded_ = false;
  std::map<std::string, QLabel*, std::less<>> captions_;
};

namespace ryvale::gui {

// Frm0020 shown modally over owner on the open competition (the Setting menu's
// "競技会の設定(&I)" and the step after a new competition). Result().saved is false when the
// operator cancelled; otherwise the window takes the caption and the enabling of mnuShinseiHeader
// and mnuShinseiData from it, and redraws a time-table view on screen (dates and meet days may
// have changed).
ryvale::setup::CompetitionSettingsResult ShowCompetitionSettings(QWidget* owner,
                                                                 ryvale::Database& db);

}  // namespace ryvale::gui
