#pragma once
// What the output dialogs share: the save dialog, the writers as this program binds them, and
// the guard that keeps a dialog still while its writer runs (the event loop turns meanwhile, so
// that windows repaint while LibreOffice works).

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "output/writer_ports.h"

class QWidget;

namespace ryvale::gui {

inline QString U(const std::string& s) { return QString::fromStdString(s); }

// "Wordファイル(*.docx)|*.docx|すべてのファイル(*.*)|*.*" as Qt writes a filter.
QString QtFilter(const char* filter);

// The save dialog: a file to write, or nothing when cancelled. Tests replace it.
using SaveFileAsker = std::function<std::optional<std::string>(QWidget* owner, const char* filter,
                                                               const std::string& preset)>;
std::optional<std::string> AskSaveFile(QWidget* owner, const char* filter,
                                       const std::string& preset);

// The dialog's controls are off and the wait cursor shows until the guard ends.
class BusyGuard {
 public:
  explicit BusyGuard(QWidget* dialog);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  QWidget* dialog_;
  bool was_enabled_;
};

// An after-action that failed, told to the operator.
void TellOutcome(const output::WriterOutcome& outcome);

// Opens a file written by a dialog with the desktop's program for it ("ファイルを開く").
void OpenWrittenFile(QWidget* dialog, const std::string& file);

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
  bool OldFormBuiltFor(int kind) const override;
};

// The web page writer as this program binds it.
class ProgramHtmlWriters : public output::HtmlWriters {
 public:
  output::WriterOutcome Frm6120(const output::HtmlParams& p) override;
};

// What a writer the program does not have yet answers.
inline constexpr const char* kWriterMissing = "この文書を出力する機能はまだありません。";

}  // namespace ryvale::gui
