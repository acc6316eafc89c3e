#pragma once
// Frm0010: the about box ("バージョン情報"). The office versions are probed off the
// user-interface thread and shown as they arrive; once OK has closed the box nothing touches it.

#include <QDialog>
#include <functional>
#include <memory>

#include "setup/about_box.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace ryvale::gui {
struct MainCommands;
}

class Frm0010 : public QDialog {
  Q_OBJECT
 public:
  // reveal: what a click on the program icon does (the main window shows the hidden Special-menu
  // items). probes: the version probes; by default LibreOffice stands in for Word and Excel.
  explicit Frm0010(QWidget* owner = nullptr, std::function<void()> reveal = {},
                   std::unique_ptr<ryvale::setup::OfficeProbes> probes = nullptr);
  ~Frm0010() override;

  // The closed flag: set by OK (and Esc) just before the box closes.
  bool Closed() const { return closed_; }

  QWidget* picHeader = nullptr;
  QLabel* imgTitle = nullptr;
  QLabel* lblTitleYear = nullptr;
  QLabel* lblSubTitle = nullptr;
  QFrame* shpSplitter = nullptr;
  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QFrame* Line0 = nullptr;
  QFrame* Line1 = nullptr;
  QLabel* lblDisclaimer = nullptr;
  QPushButton* cmdOK = nullptr;
  QLabel* lblOfficeVersion = nullptr;
  QTimer* Timer1 = nullptr;

  // OK: sets the closed flag, then closes.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Timer1_Timer();
  void ShowProbeResults();

  std::function<void()> reveal_;
  std::unique_ptr<ryvale::setup::OfficeProbes> probes_;
  QTimer* poll_ = nullptr;
  int shown_steps_ = 0;
  bool closed_ = false;
};

namespace ryvale::gui {

// Frm0010 shown modally over owner (the Help menu's "バージョン情報(&A)"); reveal runs when the
// operator clicks the program icon.
void ShowAbout(QWidget* owner, std::function<void()> reveal);

// Makes the Special-menu items the icon reveals visible, in their order; they stay visible for
// the rest of the run. Names the window does not have are passed over.
void RevealHiddenSpecialItems(const MainCommands& commands);

}  // namespace ryvale::gui
