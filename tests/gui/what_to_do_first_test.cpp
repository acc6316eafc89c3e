// The boxes that tell of a failure the operator can mend say what happened and what to do first,
// in Japanese, and the detail below: judged by the first line each box shows as it comes up
// (the error box's list scrolled as the operator sees it), each box rendered.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/office_probes.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/error_box.h"
#include "gui/core/qt_prompter.h"
#include "gui/key_queue.h"
#include "gui/output/print_dialog.h"
#include "gui/window_test_support.h"
#include "maintenance/file_hand_offs.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "support/hot_journal.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::MeetWindows;
using ryvale::test::OnScreen;
using ryvale::test::Settle;
using ryvale::test::TypeAtBox;
namespace rc = ryvale::views::result_col;

// The first line the list shows at its top, as the operator reads it (a long line wraps).
QString FirstVisibleLine(QPlainTextEdit* list) {
  QTextCursor at = list->cursorForPosition(QPoint(2, 2));
  at.movePosition(QTextCursor::StartOfLine);
  at.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
  return at.selectedText();
}

// Whether the list shows the whole line that begins with `text`.
bool ShowsLine(QPlainTextEdit* list, const QString& text) {
  const QTextBlock block = list->document()->find(text).block();
  if (!block.isValid()) return false;
  QTextCursor start(block), end(block);
  end.movePosition(QTextCursor::EndOfBlock);
  const QRect view = list->viewport()->rect();
  return view.contains(list->cursorRect(start)) && view.contains(list->cursorRect(end));
}

// Every write of this process past its first byte fails as on a full disk: a save's journal cannot
// be written ("File too large", which the program judges as a full disk, or quota). Put back when
// it goes.
class DiskFull {
 public:
  DiskFull() {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit one = before_;
    one.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &one);
  }
  ~DiskFull() { Free(); }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;
  void Free() {
    if (freed_) return;
    freed_ = true;
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit before_{};
  sighandler_t signal_ = SIG_DFL;
  bool freed_ = false;
};

// The men's 400m final, bibs 101-108 in lanes 1-8.
class WhatToDoFirstTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    ASSERT_NO_FATAL_FAILURE(ryvale::test::Add400mFinal(db));
  }
  std::string Lanes() { return ryvale::test::FinalLanes(file_); }
};

// A bib saved on a full disk while the next one is typed on: the error box's list shows first
// what happened and what to do, and the keys not entered, also those typed on once it is up; the
// error's number and trace are below. 処理を中止 leaves the heat as it was.
TEST_F(WhatToDoFirstTest, AFailedSaveSaysWhatToDoFirstWhateverIsTypedOn) {
  const QString advice =
      QString::fromStdString(Mod0070::MachineFailureText(Mod0070::MachineFailure::kDiskFull))
          .replace("\r\n", "\n");
  OnScreen screen;
  auto w = Open();
  Select(*w, "C4000016");
  ryvale::gui::GridView* v = w->vsgGrid0;
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(5, rc::kNumber));
  Settle();
  const std::string before = Lanes();
  QString first_line, first_after_more, shown;
  bool keys_in_view = false;
  DiskFull full;
  EXPECT_EQ(
      MeetWindows("101\r102\r", {{[](QWidget* w) { return qobject_cast<Frm0070*>(w) != nullptr; },
                                  [&](QWidget* box) {
                                    full.Free();
                                    auto* list = box->findChild<QPlainTextEdit*>("txtMsg");
                                    first_line = FirstVisibleLine(list);
                                    // Typed on blind at once: held, and named with the rest.
                                    for (QChar c : QStringLiteral("103\r")) TypeAtBox(box, c);
                                    Settle();
                                    first_after_more = FirstVisibleLine(list);
                                    shown = list->toPlainText();
                                    keys_in_view = ShowsLine(
                                        list, QString::fromUtf8(ryvale::test::kNotEntered) + "102");
                                    ryvale::test::Shot(*box, "failed_save_box.png");
                                    static_cast<Frm0070*>(box)->CancelButton->click();
                                  }}}),
      1u);
  EXPECT_FALSE(first_line.isEmpty());
  EXPECT_TRUE(advice.startsWith(first_line)) << first_line.toStdString();
  EXPECT_EQ(first_after_more.toStdString(), first_line.toStdString());
  EXPECT_TRUE(
      shown.startsWith(advice + "\n\n" + ryvale::test::kNotEntered + "102 Enter 103 Enter\n\n"))
      << shown.toStdString();
  // The detail below: the error's own words and the trace.
  EXPECT_GT(shown.indexOf("(File too large)"), shown.indexOf(ryvale::test::kNotEntered))
      << shown.toStdString();
  EXPECT_TRUE(keys_in_view);
  EXPECT_EQ(Lanes(), before);
}

// A preview whose PDF LibreOffice cannot write, the disk having filled while it converts: it
// answers only "Error Area:Io Class:Write". The box says first that the preview failed, that the
// work folder's disk is full and what to do; LibreOffice's words below.
TEST_F(WhatToDoFirstTest, APreviewOnAFullDiskSaysWhatToDoFirst) {
  const fs::path started = dir_.path() / "started", go = dir_.path() / "go";
  const std::string converter = ryvale::test::StandIn(
      dir_.path(), "soffice",
      "if [ \"$1\" = --version ]; then echo 'LibreOffice 7.4.7.2 40(Build:2)'; exit 0; fi\n"
      ": > '" +
          started.string() + "'\nwhile [ ! -e '" + go.string() +
          "' ]; do sleep 0.02; done\n"
          "echo 'Error: Please verify input parameters... (SfxBaseModel::impl_store "
          "<file:///x.pdf> failed: 0xc10(Error Area:Io Class:Write Code:16))' >&2");
  ryvale::office::SetProgramsForTesting(converter, ryvale::test::StandIn(dir_.path(), "lp", ""),
                                        ryvale::test::StandIn(dir_.path(), "viewer", ""));
  ryvale::probes::SetSofficeForTesting(converter);
  struct Restore {
    ~Restore() {
      ryvale::probes::SetSofficeForTesting("");
      ryvale::office::SetProgramsForTesting("", "", "");
    }
  } restore;
  Database(file_).Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = IIF([画面表示順] = 8, 8, NULL),"
      " [記録] = IIF([画面表示順] = 8, 5008, NULL) WHERE [種目ID] = 16");
  OnScreen screen;
  auto w = Open();
  Select(*w, "C4000016");
  std::optional<DiskFull> full;
  QString told;
  const std::vector<ryvale::test::AtWindow> script = {
      {[](QWidget* w) { return w->objectName() == QLatin1String("Frm3070"); },
       [](QWidget* w) { static_cast<ryvale::gui::Frm3070*>(w)->cmdPreview->click(); }},
      {[](QWidget* w) { return w->objectName() == QLatin1String("Frm9460"); },
       [&](QWidget*) {
         // The disk fills as LibreOffice writes the PDF.
         full.emplace();
         std::ofstream(go) << "";
       },
       [&] { return fs::exists(started); }},
      {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
       [&](QWidget* box) {
         full.reset();
         told = ryvale::gui::ShownMessageText();
         ryvale::test::Shot(*box, "preview_full_disk_box.png");
         ryvale::test::ClickAt(
             static_cast<QWidget*>(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)),
             {5, 5});
       }},
  };
  EXPECT_EQ(MeetWindows("", script,
                        [&] {
                          QMetaObject::invokeMethod(
                              qApp, [&w] { w->Commands().Item("mnuToolPrint")->trigger(); },
                              Qt::QueuedConnection);
                        }),
            script.size());
  const QStringList lines = told.split('\n');
  ASSERT_GE(lines.size(), 4) << told.toStdString();
  EXPECT_EQ(lines[0].toStdString(), "印刷プレビューを表示できませんでした。");
  EXPECT_EQ(lines[1].toStdString(), "作業フォルダ「" + ryvale::WorkFolder.string() +
                                        "」のあるディスクに空きがありません。");
  EXPECT_EQ(lines[2].toStdString(),
            "不要なファイルを削除するなどして空き容量を作ってから、もう一度実行してください。");
  EXPECT_TRUE(lines.last().contains("Error Area:Io Class:Write")) << told.toStdString();
}

// A meet opened with a record beside it that the open cannot play. Another meet's journal beside
// a sound meet is told as what it is, not as damage, with what to do; a damaged journal's first
// box says what happened and what the question after it offers. The reasons below; nothing is
// written, and the question is answered いいえ.
TEST_F(WhatToDoFirstTest, ARecordTheOpenCannotPlaySaysWhatToDoFirst) {
  const std::string meet = file_.filename().string();
  const fs::path journal = file_.string() + "-journal";
  const fs::path other = dir_.path() / "other.qrl";
  fs::copy_file(env_.program_folder / "Shell.qrl", other);
  ASSERT_TRUE(ryvale::test::LeaveHotJournal(other, "DELETE FROM [マスタ_プロパティ]"));
  const fs::path sound = dir_.path() / "sound.qrl";
  fs::copy_file(file_, sound);
  struct Case {
    const char* name;
    std::function<void()> leave;  // the record beside the meet
    std::string first_line;
    std::string second_line;
    std::string question;
  };
  const Case cases[] = {
      {"another meet's journal beside a sound meet",
       [&] { fs::copy_file(other.string() + "-journal", journal); },
       "「" + meet + "」の横にある「" + meet +
           "-journal」は、このファイルに戻せる書き込みの記録ではありません（ほかのファイルの記録が"
           "置かれたと思われます）。ファイルそのものは壊れていません。",
       "「" + meet +
           "-journal」を別のフォルダへ移してから、もう一度開いてください。次の確認で「はい」を"
           "選ぶと、記録を使わずに今のファイルの内容から新しいファイルを作ることもできます。",
       ryvale::maintenance::kMsgNewFileQuestion},
      {"a damaged journal",
       [&] {
         ASSERT_TRUE(ryvale::test::LeaveHotJournal(file_, "DELETE FROM [マスタ_エントリー]"));
         std::fstream f(journal, std::ios::in | std::ios::out | std::ios::binary);
         f.write("garbled!", 8);
       },
       "このファイルは書き込みの途中でプログラムが終了したままですが、その書き込みの記録「" + meet +
           "-journal」を戻せないため、最後に保存した状態に戻せません。",
       ryvale::app::kMsgRepairFollows, ryvale::maintenance::kMsgRepairQuestion},
  };
  OnScreen screen;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(sound, file_, fs::copy_options::overwrite_existing);
    fs::remove(journal);
    c.leave();
    const std::string bytes = Mod6001::ReadFileBytes(file_);
    const std::string journal_bytes = Mod6001::ReadFileBytes(journal);
    std::vector<QString> told;
    const auto read = [&](const char* shot, QMessageBox::StandardButton answer) {
      return ryvale::test::AtWindow{
          [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
          [&, shot, answer](QWidget* box) {
            told.push_back(ryvale::gui::ShownMessageText());
            ryvale::test::Shot(*box, shot);
            ryvale::test::ClickAt(
                static_cast<QWidget*>(qobject_cast<QMessageBox*>(box)->button(answer)), {5, 5});
          }};
    };
    ++n;
    const std::string first = "open_record_" + std::to_string(n) + ".png";
    const std::string second = "open_question_" + std::to_string(n) + ".png";
    std::unique_ptr<Frm0000> w;
    EXPECT_EQ(MeetWindows(
                  "", {read(first.c_str(), QMessageBox::Ok), read(second.c_str(), QMessageBox::No)},
                  [&] { w = Open(); }),
              2u);
    ASSERT_EQ(told.size(), 2u);
    const QStringList lines = told[0].split('\n');
    ASSERT_GE(lines.size(), 3) << told[0].toStdString();
    EXPECT_EQ(lines[0].toStdString(), c.first_line);
    EXPECT_EQ(lines[1].toStdString(), c.second_line);
    EXPECT_TRUE(lines[2].startsWith("（")) << told[0].toStdString();
    EXPECT_EQ(told[1].toStdString(),
              QString::fromUtf8(c.question).replace('\r', '\n').toStdString());
    EXPECT_TRUE(Mod6001::ReadFileBytes(file_) == bytes) << "the meet was written";
    EXPECT_TRUE(Mod6001::ReadFileBytes(journal) == journal_bytes) << "the record was written";
    w.reset();
    ryvale::app::DBDisConnect();
  }
}

}  // namespace
