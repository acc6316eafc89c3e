#pragma once
// What the output dialogs share: the save dialog, the writers as this program binds them, and
// the guard that keeps a dialog still while its writer runs (the event loop turns meanwhile, so
// that windows repaint while LibreOffice works).

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/dialog_parts.h"
#include "output/writer_ports.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ryvale::gui {

class UpDown;

// "Wordファイル(*.docx)|*.docx|すべてのファイル(*.*)|*.*" as Qt writes a filter.
QString QtFilter(const char* filter);

// The save dialog: a file to write, or nothing when cancelled. Tests replace it.
using SaveFileAsker = std::function<std::optional<std::string>(QWidget* owner, const char* filter,
                                                               const std::string& preset)>;
std::optional<std::string> AskSaveFile(QWidget* owner, const char* filter,
                                       const std::string& preset);

// The dialog's controls are off and the wait cursor shows until the guard ends; then the control
// that had the focus has it again (turning a window off takes the focus from it for good).
class BusyGuard {
 public:
  explicit BusyGuard(QWidget* dialog);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  QWidget* dialog_;
  bool was_enabled_;
  QPointer<QWidget> focus_;
};

// An after-action that failed, told to the operator.
void TellOutcome(const output::WriterOutcome& outcome);

// A job of a dialog that stays open done (a viewer or a box may have taken the front): the dialog
// comes to the front with the keyboard. Unless the keyboard is on a button the operator pressed,
// it goes to the close button, so that an Enter meant for another window closes the dialog and
// never has the default button run the job again; once the operator works in the dialog again,
// its default button is the default again.
void KeyboardBackAfterJob(QDialog* dialog, QPushButton* close);

// Opens a file written by a dialog with the desktop's program for it ("ファイルを開く").
void OpenWrittenFile(QWidget* dialog, const std::string& file);
// The same for a workbook, shown in the desktop's spreadsheet program; a failure says why and
// where the workbook is.
void OpenWrittenWorkbook(QWidget* dialog, const std::string& file);

// A writer run from a dialog: the dialog held still meanwhile (BusyGuard), then a failed
// after-action told (TellOutcome).
output::WriterOutcome RunWriter(QWidget* dialog, const std::function<output::WriterOutcome()>& run);
// A file the run wrote becomes the one "ファイルを開く" opens, and the button comes on.
void KeepWrittenFile(const output::WriterOutcome& outcome, std::string& written, QPushButton* open);

// The writers given, or the program's own, made into `own`, when none are given.
template <typename Own, typename Writers, typename... Args>
Writers* GivenOrOwn(Writers* given, std::unique_ptr<Writers>& own, Args&&... args) {
  if (given) return given;
  own = std::make_unique<Own>(std::forward<Args>(args)...);
  return own.get();
}

// A button's mnemonic presses it at once, without the moment Qt shows it pressed first.
void PressOnMnemonic(QAbstractButton* button);

// A button named for the tests that does not become the default when it has the focus; its
// mnemonic presses it at once.
QPushButton* Button(QWidget* parent, const char* name, const char* caption);

// The group "出力内容" of the kinds' option buttons ("optKind(0)", ...), the first one chosen.
QGroupBox* KindChoice(QWidget* parent, const char* const* captions, QRadioButton** buttons, int n);
template <size_t N, typename Captions>
QGroupBox* KindChoice(QWidget* parent, const Captions& captions,
                      std::array<QRadioButton*, N>& buttons) {
  return KindChoice(parent, std::data(captions), buttons.data(), static_cast<int>(N));
}
// The kind whose option button is chosen; 0 when none is.
int ChosenKind(QRadioButton* const* buttons, int n);
template <size_t N>
int ChosenKind(const std::array<QRadioButton*, N>& buttons) {
  return ChosenKind(buttons.data(), static_cast<int>(N));
}

// "部数(&N)" over a box of 1 to 99 copies ("txtBusu", starting at 1) and its up-down ("updBusu").
struct CopiesBox {
  QLabel* label;
  QLineEdit* box;
  UpDown* updown;
};
CopiesBox MakeCopiesBox(QWidget* parent);

// What the dialogs show of SelectedEvents: "全種目", or how many events are chosen.
QString ChosenEventsCaption();
QString ChosenEventsCaption(const std::vector<int32_t>& events);

// The programme and results writer run directly, into the caller's progress panel.
class DirectProgrammeWriters : public output::ProgrammeWriters {
 public:
  output::WriterOutcome Frm9460(const ::Frm9460::Params& p) override;
  output::WriterOutcome Frm6100(const ::Frm9460::Params& p) override;
  bool Frm6100Built() const override { return true; }
};

// The same writer in its own "出力中" window, shown modally over owner.
class WindowProgrammeWriters : public output::ProgrammeWriters {
 public:
  explicit WindowProgrammeWriters(QWidget* owner) : owner_(owner) {}
  output::WriterOutcome Frm9460(const ::Frm9460::Params& p) override;
  output::WriterOutcome Frm6100(const ::Frm9460::Params& p) override;
  bool Frm6100Built() const override { return true; }

 private:
  QWidget* owner_;
};

// The writers of the lists by affiliation as this program binds them.
class ProgramAffiliationWriters : public output::AffiliationWriters {
 public:
  output::WriterOutcome Frm9470(const output::AffiliationParams& p) override;
  output::WriterOutcome Frm6110(const output::AffiliationParams& p) override;
  output::WriterOutcome Frm9330(const output::AffiliationParams& p) override;
  bool OldFormBuilt() const override;
};

// The web page writer as this program binds it.
class ProgramHtmlWriters : public output::HtmlWriters {
 public:
  output::WriterOutcome Frm6120(const output::HtmlParams& p) override;
};

}  // namespace ryvale::gui
