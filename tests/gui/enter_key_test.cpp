// Enter in the program's dialogs, as an operator of a desktop program expects it: on a focused
// command button it presses that button; in a text box, list or option it presses the dialog's
// default button, and nothing where the dialog has none. The buttons' own work is held back, so
// that every dialog can be walked through every button.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/schema.h"
#include "gui/app/start_dialog.h"
#include "gui/core/error_box.h"
#include "gui/core/qt_prompter.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/devices/race_event_gui.h"
#include "gui/devices/scoreboard_gui.h"
#include "gui/devices/send_simulation_window.h"
#include "gui/exchange/application_form_dialog.h"
#include "gui/exchange/federation_dialogs.h"
#include "gui/exchange/import_dialogs.h"
#include "gui/exchange/mark5_dialogs.h"
#include "gui/exchange/nans_dialogs.h"
#include "gui/exchange/ranking_dialogs.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/excel_dialogs.h"
#include "gui/output/frm9490.h"
#include "gui/output/html_dialog.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/output/text_dialogs.h"
#include "gui/programme/heat_dialog.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/setup/basic_settings_dialog.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/display_order_dialog.h"
#include "gui/setup/event_dialog.h"
#include "gui/setup/meet_record_master_dialog.h"
#include "gui/setup/printer_dialog.h"
#include "gui/window_test_support.h"
#include "setup/master_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace ryvale::gui;
using ryvale::test::SendKey;
using ryvale::test::Settle;

// The master dialogs' window, of which these tests need nothing.
class NoMasterWindow : public ryvale::setup::MasterWindow {
 public:
  std::string CurrentNodeKey() const override { return ""; }
  std::string NodeCaption(std::string_view) const override { return ""; }
  void SetNodeCaption(std::string_view, const std::string&) override {}
  void Redraw_Tree_Cmpt() override {}
  void Redraw_Tree_Shmk() override {}
  void Redraw_Tree_GameRec() override {}
  void ShowNode(std::string_view) override {}
  void Redraw_Competitor() override {}
  void Redraw_GameRec() override {}
};

QString Name(const QWidget* w) {
  const auto* b = qobject_cast<const QPushButton*>(w);
  QString name = w->objectName();
  if (name.isEmpty() && b) name = b->text();
  if (name.isEmpty()) name = w->metaObject()->className();
  return name;
}

// Sends Enter to `from` with the focus on it and gives the buttons of `d` that it pressed. A
// pressed button is stopped before its click reaches the dialog: nothing of its work runs.
// Buttons are reached with Tab; the other controls as by a click unless `reason` says otherwise.
std::string EnterOn(QDialog& d, QWidget* from, Qt::FocusReason reason = Qt::MouseFocusReason) {
  QStringList pressed;
  std::vector<QMetaObject::Connection> links;
  const QList<QPushButton*> buttons = d.findChildren<QPushButton*>();
  for (QPushButton* b : buttons) {
    links.push_back(QObject::connect(b, &QAbstractButton::pressed, [b, &pressed] {
      pressed << Name(b);
      b->blockSignals(true);
    }));
  }
  // Reached anew: a control that already has the focus would not see the new reason.
  if (QWidget* had = QApplication::focusWidget()) had->clearFocus();
  from->setFocus(qobject_cast<QPushButton*>(from) ? Qt::TabFocusReason : reason);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), from) << Name(from).toStdString();
  SendKey(from, Qt::Key_Return);
  Settle();
  for (QPushButton* b : buttons) b->blockSignals(false);
  for (const auto& link : links) QObject::disconnect(link);
  return pressed.join(' ').toStdString();
}

bool Reachable(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
  // The button that Enter in a text box, list or option presses (its name, or its caption where
  // it has none); "" when the dialog has none.
  const char* default_button;
  // Controls that keep Enter for themselves (a grid moves its cell, a text box starts a line).
  std::vector<const char*> keep_enter = {};
};

class EnterKey : public ::testing::Test {
 protected:
  void SetUp() override {
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    saved_events_ = ryvale::SelectedEvents;
    ryvale::CompetitionDb.ExecScript(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (2, '高校', 1);"
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
        " [タイ記録備考表示], [計測単位]) VALUES (1, '大会記録', 1, '大会新', '大会タイ', 1);"
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0],"
        " [ラウンド呼称2]) VALUES (1, 1, '男子', '100m', 0, 2, 8, 0, 0, 1, 8, '予選', '決勝'),"
        " (2, 2, '女子', '走幅跳', 2, 0, 0, 0, 0, 1, 8, '予選', '決勝');");
  }
  void TearDown() override {
    ryvale::CompetitionDb.Close();
    ryvale::SelectedEvents = saved_events_;
  }

  // Walks dialog `c`: Enter on each button presses that button; Enter anywhere else presses the
  // default button or, where the dialog has none, nothing.
  void Walk(const DialogCase& c) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d = c.make();
    d->show();
    QApplication::setActiveWindow(d.get());
    Settle();
    ASSERT_TRUE(d->isVisible());
    int buttons = 0;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (!Reachable(b)) continue;
      ++buttons;
      EXPECT_EQ(EnterOn(*d, b), Name(b).toStdString()) << "Enter on " << Name(b).toStdString();
    }
    EXPECT_GT(buttons, 0);
    for (QWidget* w : d->findChildren<QWidget*>()) {
      if (!Reachable(w) || qobject_cast<QPushButton*>(w)) continue;
      bool keeps = false;
      for (const char* k : c.keep_enter) keeps = keeps || w->objectName() == k;
      EXPECT_EQ(EnterOn(*d, w), keeps ? "" : c.default_button)
          << "Enter in " << Name(w).toStdString();
      // Reached with Tab, an editable combo box has its text selected: the first Enter is still
      // the dialog's, not the completer's.
      auto* combo = qobject_cast<QComboBox*>(w);
      if (combo && combo->isEditable()) {
        EXPECT_EQ(EnterOn(*d, w, Qt::TabFocusReason), keeps ? "" : c.default_button)
            << "Enter in " << Name(w).toStdString() << " reached with Tab";
      }
    }
    // The dialog is still there: no button's work ran.
    EXPECT_TRUE(d->isVisible());
  }

  ryvale::Database& db() { return ryvale::CompetitionDb; }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope scope_{dir_.path()};
  ryvale::test::ScriptedPrompter prompter_;
  NoMasterWindow window_;
  std::vector<int32_t> saved_events_;
};

template <typename D, typename... A>
std::function<std::unique_ptr<QDialog>()> Make(A&&... a) {
  return [=] { return std::unique_ptr<QDialog>(new D(a...)); };
}

TEST_F(EnterKey, PressesTheFocusedButtonOrTheDefaultOne) {
  ryvale::Database& d = db();
  NoMasterWindow* w = &window_;
  static const std::array<std::string, 5> recent = {"/home/u/県選手権.qrl", "", "", "", ""};
  const std::vector<DialogCase> cases = {
      // The start dialog and the boxes.
      {"Frm0040", [] { return std::make_unique<Frm0040>(recent); }, "cmdOK"},
      // Nothing is the default of the error and warning boxes: Enter from the message list
      // answers nothing.
      {"Frm0070", Make<Frm0070>(QString("-1 x\r\nFrm0000.Test\r\n")), ""},
      {"Frm4060", Make<Frm4060>(QString::fromUtf8("○警告\r\n")), ""},
      {"Frm4070", Make<Frm4070>(QString::fromUtf8("○エラー\r\n"), 0), "OKButton"},
      // Setup.
      {"Frm0020", Make<Frm0020>(std::ref(d)), "cmdOK"},
      {"Frm0030", Make<Frm0030>(int16_t{1}), "cmdOK"},
      {"Frm1060",
       [] {
         return std::make_unique<Frm1060>(nullptr, [] {
           return ryvale::office::PrinterList{true, {"LBP"}};
         });
       },
       "cmdOK"},
      {"Frm1010", Make<Frm1010>(std::ref(d), int64_t{2}), "cmdOK"},
      {"Frm1020", Make<Frm1020>(std::ref(d), w, int64_t{2}), "cmdOK"},
      {"Frm1050", Make<Frm1050>(std::ref(d), w, int16_t{1}), "cmdOK"},
      {"Frm1070", Make<Frm1070>(std::ref(d), w, int64_t{1}), "cmdOK"},
      {"Frm2010", Make<Frm2010>(std::ref(d), int32_t{1}), "cmdOK"},
      // Output.
      {"Frm3031", Make<ryvale::gui::Frm3031>(std::ref(d)), "cmdOK"},
      {"Frm3070", Make<Frm3070>(std::ref(d), std::string("2")), "cmdPrint"},
      {"Frm3010", Make<Frm3010>(std::ref(d)), "cmdOutput"},
      {"Frm3050", Make<Frm3050>(std::ref(d)), "cmdOutput"},
      {"Frm3091", Make<ryvale::gui::Frm3091>(std::ref(d)), "cmdOK"},
      {"Frm3090", Make<ryvale::gui::Frm3090>(std::ref(d)), "cmdPrint"},
      {"Frm9110", Make<Frm9110>(std::ref(d)), "cmdPrint"},
      {"Frm3030", Make<ryvale::gui::Frm3030>(std::ref(d)), "cmdOutput1"},
      {"Frm3060", Make<Frm3060>(std::ref(d)), "cmdOutput1"},
      {"Frm3100", Make<Frm3100>(std::ref(d)), "cmdOutput1"},
      {"Frm9290", Make<Frm9290>(std::ref(d)), "cmdOutput1"},
      {"Frm9170", Make<Frm9170>(std::ref(d)), "cmdOutput1"},
      {"Frm9440", Make<Frm9440>(std::ref(d)), "cmdOutput1"},
      {"Frm9280", Make<Frm9280>(std::ref(d)), "cmdOutput1"},
      {"Frm9320", Make<Frm9320>(std::ref(d)), "cmdOK"},
      {"Frm9360", Make<Frm9360>(std::ref(d)), "cmdOutput1"},
      {"Frm9490", Make<ryvale::gui::Frm9490>(nullptr, std::function<void()>()), ""},
      // Exchange.
      {"Frm4080", Make<Frm4080>(std::ref(d)), "cmdExecute"},
      {"Frm4090", Make<Frm4090>(std::ref(d)), "cmdExecute"},
      {"Frm9450", Make<Frm9450>(std::ref(d)), "実行(&E)"},
      // Its output waits for a kind.
      {"Frm9250",
       [&d] {
         auto f = std::make_unique<Frm9250>(d);
         f->optSelect[1]->click();
         return f;
       },
       "cmdOutput1"},
      {"Frm9500", Make<Frm9500>(std::ref(d)), "cmdExecute"},
      {"Frm9520", Make<Frm9520>(std::ref(d)), "cmdOutput1"},
      {"Frm9350", Make<Frm9350>(std::ref(d)), "cmdOutput1"},
      {"Frm9380", Make<Frm9380>(std::ref(d)), "cmdOK"},
      // Heats and maintenance.
      {"Frm4010", Make<Frm4010>(std::ref(d)), "cmdOK"},
      {"Frm4020",
       [&d] {
         return std::make_unique<Frm4020>(
             nullptr, d, [](QWidget*, const std::vector<int32_t>& s) { return s; }, [] {});
       },
       "cmdOK"},
      {"Frm4030", Make<Frm4030>(std::ref(d), std::string("C6000001"), std::function<void()>()),
       "OK"},
      {"Frm4050", Make<Frm4050>(std::ref(d), std::function<void()>()), "OK"},
      // Devices.
      {"Frm5010", Make<Frm5010>(std::ref(d), nullptr), "OK"},
      {"Frm5020", Make<Frm5020>(std::ref(d), nullptr), "閉じる"},
      {"Frm5040", Make<Frm5040>(std::ref(d), 0, nullptr), "閉じる"},
      {"Frm5050", Make<Frm5050>(std::ref(d), nullptr), "cmdOutput"},
      {"Frm7020", Make<Frm7020>(std::ref(d), nullptr), "cmdOutput"},
      // The block to send is several lines: Enter there starts a line.
      {"Frm9340", Make<Frm9340>(nullptr), "cmdSend", {"txtBlock"}},
  };
  for (const DialogCase& c : cases) Walk(c);
}

// An editable combo box reached with Tab has its text selected: Escape still cancels the dialog,
// and with its list open Enter chooses the item and leaves the dialog open.
TEST_F(EnterKey, EditableComboReachedWithTab) {
  ryvale::Database& d = db();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* combo;  // its name, or its place among the dialog's combo boxes
  };
  const std::vector<Case> cases = {
      {"Frm2010", Make<Frm2010>(std::ref(d), int32_t{1}), "cboBumon"},
      {"Frm3100", Make<Frm3100>(std::ref(d)), "txtBiko1"},
      {"Frm9350", Make<Frm9350>(std::ref(d)), "cboCategory"},
      {"Frm4050", Make<Frm4050>(std::ref(d), std::function<void()>()), "2"},
  };
  const auto open = [](const Case& c) {
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    Settle();
    return dialog;
  };
  const auto find = [](QDialog& dialog, const char* name) {
    const QList<QComboBox*> all = dialog.findChildren<QComboBox*>();
    bool number = false;
    const int at = QString(name).toInt(&number);
    QComboBox* combo = number ? all.value(at) : dialog.findChild<QComboBox*>(name);
    if (combo) {
      if (QWidget* had = QApplication::focusWidget()) had->clearFocus();
      combo->setFocus(Qt::TabFocusReason);
      Settle();
    }
    return combo;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::unique_ptr<QDialog> dialog = open(c);
      QComboBox* combo = find(*dialog, c.combo);
      ASSERT_NE(combo, nullptr);
      ASSERT_TRUE(combo->lineEdit()->hasSelectedText());
      SendKey(QApplication::focusWidget(), Qt::Key_Escape);
      Settle();
      EXPECT_FALSE(dialog->isVisible());
      EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    {
      std::unique_ptr<QDialog> dialog = open(c);
      QComboBox* combo = find(*dialog, c.combo);
      ASSERT_NE(combo, nullptr);
      ASSERT_GE(combo->count(), 1);
      combo->showPopup();
      Settle();
      ASSERT_TRUE(combo->view()->isVisible());
      const int last = combo->count() - 1;
      combo->view()->setCurrentIndex(combo->model()->index(last, combo->modelColumn()));
      bool pressed = false;
      for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        QObject::connect(b, &QAbstractButton::pressed, [b, &pressed] {
          pressed = true;
          b->blockSignals(true);
        });
      }
      SendKey(QApplication::focusWidget(), Qt::Key_Return);
      Settle();
      EXPECT_FALSE(pressed);
      EXPECT_FALSE(combo->view()->isVisible());
      EXPECT_EQ(combo->currentText(), combo->itemText(last));
      EXPECT_TRUE(dialog->isVisible());
    }
  }
}

// The message boxes: Enter presses the focused button, or the first one when the operator has
// not moved (いいえ in a question whose yes writes over what is built); Escape answers the cancel
// (or the only) button.
TEST(EnterKeyMessageBox, AnswersTheFocusedButton) {
  using ryvale::MsgAnswer;
  using ryvale::MsgButtons;
  struct Case {
    MsgButtons buttons;
    QMessageBox::StandardButton focus;  // NoButton: as the box opens
    int key;
    MsgAnswer answer;
  };
  const Case cases[] = {
      {MsgButtons::kYesNo, QMessageBox::NoButton, Qt::Key_Return, MsgAnswer::kYes},
      {MsgButtons::kYesNo, QMessageBox::No, Qt::Key_Return, MsgAnswer::kNo},
      {MsgButtons::kYesNo, QMessageBox::No, Qt::Key_Escape, MsgAnswer::kNo},
      {MsgButtons::kYesNoDefaultNo, QMessageBox::NoButton, Qt::Key_Return, MsgAnswer::kNo},
      {MsgButtons::kYesNoDefaultNo, QMessageBox::Yes, Qt::Key_Return, MsgAnswer::kYes},
      {MsgButtons::kOkCancel, QMessageBox::NoButton, Qt::Key_Return, MsgAnswer::kOk},
      {MsgButtons::kOkCancel, QMessageBox::Cancel, Qt::Key_Return, MsgAnswer::kCancel},
      {MsgButtons::kOkCancel, QMessageBox::Ok, Qt::Key_Escape, MsgAnswer::kCancel},
      {MsgButtons::kYesNoCancel, QMessageBox::No, Qt::Key_Return, MsgAnswer::kNo},
      {MsgButtons::kYesNoCancel, QMessageBox::Yes, Qt::Key_Escape, MsgAnswer::kCancel},
      {MsgButtons::kRetryCancel, QMessageBox::Cancel, Qt::Key_Return, MsgAnswer::kCancel},
      {MsgButtons::kOk, QMessageBox::NoButton, Qt::Key_Escape, MsgAnswer::kOk},
  };
  ryvale::gui::QtPrompter prompter;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.buttons) << " " << c.focus << " " << c.key);
    ryvale::test::WhenAnyModal([c](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      QApplication::setActiveWindow(box);
      if (c.focus != QMessageBox::NoButton) box->button(c.focus)->setFocus(Qt::TabFocusReason);
      Settle();
      SendKey(QApplication::focusWidget(), c.key);
    });
    EXPECT_EQ(prompter.Message("確認", c.buttons, ryvale::MsgIcon::kQuestion, ""), c.answer);
  }
}

}  // namespace
