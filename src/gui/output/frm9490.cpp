#include "gui/output/frm9490.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "gui/core/dialog_parts.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"
#include "gui/setup/basic_settings_dialog.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* GothicLabel(QWidget* parent, const char* name, const QString& text, int points,
                    const QRect& at) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  ApplyDialogFont(l, points);
  l->setGeometry(at);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, const QRect& at) {
  return NamedButton(parent, name, QString::fromUtf8(text), at);
}

}  // namespace

Frm9490::Frm9490(QWidget* main_window, std::function<void()> relayout)
    : QDialog(nullptr), main_window_(main_window), relayout_(std::move(relayout)) {
  setObjectName("Frm9490");
  setWindowTitle("速報HTML自動出力");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(Px(7200), Px(2880));
  Label2 = GothicLabel(this, "Label2", "出力先ファイル名", 12, TwipsRect(120, 120, 3000, 330));
  lblFileName = GothicLabel(this, "lblFileName", "", 9, TwipsRect(240, 480, 6840, 270));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setObjectName("ctlProgress1");
  ctlProgress1->setGeometry(TwipsRect(120, 810, 6960, 735));
  cmdSettingComlete =
      Button(this, "cmdSettingComlete", "設定(&S)", TwipsRect(120, 1650, 1600, 420));
  cmdOutput = Button(this, "cmdOutput", "強制出力(&U)", TwipsRect(1840, 1650, 1600, 420));
  cmdMin = Button(this, "cmdMin", "最小化(&M)", TwipsRect(3560, 1650, 1600, 420));
  cmdCancel = Button(this, "cmdCancel", "終了(&C)", TwipsRect(5480, 1650, 1600, 420));
  Label1 = GothicLabel(this, "Label1",
                       "この機能は「記録済」「エントリー済」が行われたことを検出したときに、"
                       "速報用のHTMLを自動出力するものです。",
                       9, TwipsRect(120, 2160, 6960, 570));
  Label1->setWordWrap(true);
  Timer1 = new QTimer(this);
  Timer1->setInterval(::Frm9490::kIntervalMs);
  watcher_ = std::make_unique<::Frm9490::Watcher>(CompetitionDb, ctlProgress1->progress());

  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(cmdSettingComlete, &QPushButton::clicked, this, [this] { cmdSettingComlete_Click(); });
  connect(cmdOutput, &QPushButton::clicked, this, [this] { cmdOutput_Click(); });
  connect(cmdMin, &QPushButton::clicked, this, [this] { cmdMin_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool Frm9490::Form_Load() {
  if (MsgBox("速報HTML自動出力モードに切り替わります", MsgButtons::kOkCancel, MsgIcon::kExclamation,
             kAppTitle) != MsgAnswer::kOk) {
    return false;
  }
  if (main_window_) main_window_->hide();
  ctlProgress1->progress().Reset();
  lblFileName->setText(Q(BatchSettings.SokuhoFile));
  Timer1->start();
  return true;
}

void Frm9490::Timer1_Timer() {
  // A tick never overlaps the previous one: the page is written inside it.
  const bool running = Timer1->isActive();
  Timer1->stop();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A tick comes whatever the operator is doing: a box it brings up holds the keys.
  HoldingKeysPrompter boxes;
  watcher_->Timer1_Timer();
  QApplication::restoreOverrideCursor();
  if (running) Timer1->start();
}

void Frm9490::cmdSettingComlete_Click() {
  ShowBasicSettings(this, 3);
  lblFileName->setText(Q(BatchSettings.SokuhoFile));
}

void Frm9490::cmdOutput_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  watcher_->HTML_Output();
  QApplication::restoreOverrideCursor();
}

void Frm9490::cmdMin_Click() { showMinimized(); }

void Frm9490::cmdCancel_Click() {
  if (MsgBox("速報HTML自動出力モードを終了し、メイン画面に切り替わります", MsgButtons::kOkCancel,
             MsgIcon::kExclamation, kAppTitle) != MsgAnswer::kOk) {
    return;
  }
  if (main_window_) main_window_->show();
  if (relayout_) relayout_();
  close();
}

void Frm9490::reject() { cmdCancel_Click(); }

void Frm9490::closeEvent(QCloseEvent* event) {
  Timer1->stop();
  // The main window first, so that the program never has no window left.
  if (main_window_ && !main_window_->isVisible()) main_window_->show();
  // Not QDialog's own close, which would ask "終了(&C)"'s question again through reject().
  event->accept();
}

Frm9490* ShowQuickResultsWatcher(QWidget* main_window, std::function<void()> relayout) {
  if (!CompetitionDb.IsOpen()) return nullptr;
  auto* w = new Frm9490(main_window, std::move(relayout));
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (!w->Form_Load()) {
    delete w;
    return nullptr;
  }
  w->show();
  return w;
}

}  // namespace ryvale::gui
