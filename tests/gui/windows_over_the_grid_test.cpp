// Nothing typed or received is lost under a window of the program: a heat the photo-finish device
// sends while a box or dialog is up over the grid is not written over by the keys typed once it is
// gone, keys typed while a job runs under its busy window are named, keys that follow the Enter
// closing a box go on into the grid, the keyboard comes back to the cell when the last of two boxes
// closes, and the batch's warning holds the keys typed ahead of it as the boxes do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/office_probes.h"
#include "core/settings_values.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/error_box.h"
#include "gui/core/late_failures.h"
#include "gui/core/qt_prompter.h"
#include "gui/key_queue.h"
#include "gui/output/print_dialog.h"
#include "gui/photo_finish_port.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::AtWindow;
using ryvale::test::KeyQueue;
using ryvale::test::MeetWindows;
using ryvale::test::OnScreen;
using ryvale::test::Settle;
using ryvale::test::TypeAtBox;
namespace rc = ryvale::views::result_col;

constexpr const char* kNotEntered = ryvale::test::kNotEntered;
constexpr const char* kReceived = "この種目のデータは判定機から受信した記録で更新されました";
constexpr const char* kWhileBusy = "処理中に押されたキーは入力されませんでした。";

// The final as the device sends it, and the lanes it stores in places 1-8.
constexpr const char* kHeat =
    "S\r\nR,1,4,,47.61\r\nR,2,5,,47.90\r\nR,3,3,,48.02\r\nR,4,6,,48.35\r\nR,5,2,,48.77\r\n"
    "R,6,7,,49.10\r\nR,7,1,,49.52\r\nR,8,8,,50.08\r\nE,8\r\n";
constexpr const char* kReceivedLanes = "4,5,3,6,2,7,1,8";

// A window known by its class or, for the program's own windows, its object name.
template <typename W>
std::function<bool(QWidget*)> Is() {
  return [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; };
}
std::function<bool(QWidget*)> Named(const char* name) {
  return [name](QWidget* w) { return w->objectName() == QLatin1String(name); };
}

// The men's 400m final, one heat of eight: bibs 101-108 in lanes 1-8, the photo-finish device on a
// pseudo-terminal, and stand-ins for LibreOffice, lp and the PDF viewer; the converter waits while
// the file "hold" is there for the file "go".
class WindowsOverTheGridTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2], [日付2])"
        " VALUES (16, 1, '男子', '400m', 0, 0, 0, 3, 1, 8, '決勝', '05/19')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (16)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 2, 0, 1, 8));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]), [所属] = '東高校' WHERE [種目ID] = 16");
    ASSERT_NO_FATAL_FAILURE(
        ryvale::test::PhotoFinishPort(env_.program_folder / "QUARLE.ini", master_, slave_));
    const std::string converter = Script(
        "soffice",
        "if [ \"$1\" = --version ]; then echo 'LibreOffice 7.4.7.2 40(Build:2)'; exit 0; fi\n"
        "while [ -e '" +
            hold_.string() + "' ] && [ ! -e '" + go_.string() +
            "' ]; do sleep 0.05; done\n"
            "while [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;; --outdir) "
            "o=$2; shift;; -*) ;; *) x=$1;; esac; shift; done\n"
            "n=$(basename \"$x\"); cp \"$x\" \"$o/${n%.*}.${f%%:*}\"");
    ryvale::office::SetProgramsForTesting(converter, Script("lp", "exit 0"),
                                          Script("viewer", "exit 0"));
    ryvale::probes::SetSofficeForTesting(converter);
  }
  void TearDown() override {
    ryvale::BatchSettings = batch_;
    ryvale::probes::SetSofficeForTesting("");
    ryvale::office::SetProgramsForTesting("", "", "");
    close(slave_);
    close(master_);
    MeetWindowTest::TearDown();
  }
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }

  // The final on screen with the device online and the cursor on place `place` for a bib.
  std::unique_ptr<Frm0000> OpenFinal(int place) {
    auto w = Open();
    Select(*w, "C4000016");
    w->Commands().Item("mnuHanteiOnline")->trigger();
    Settle();
    EXPECT_TRUE(w->PhotoFinish().receiver().PortOpen());
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(4 + place, rc::kNumber));
    Settle();
    return w;
  }
  // The lanes of the final's places, in screen order ("" for a place without one).
  std::string Lanes() {
    return Database(file_)
        .QueryText(
            "SELECT GROUP_CONCAT(IFNULL([レーン], ''), ',') FROM (SELECT [レーン] FROM"
            " [マスタ_トラック記録] WHERE [種目ID] = 16 AND [ラウンド] = 2 ORDER BY [画面表示順])")
        .value_or("");
  }
  // The heat as the device sends it, polled for while whatever window is up.
  void ReceiveHeat(Frm0000& w) {
    EXPECT_TRUE(
        ryvale::test::Receive(w, master_, kHeat, [this] { return Lanes() == kReceivedLanes; }));
  }

  int master_ = -1;
  int slave_ = -1;
  fs::path hold_ = dir_.path() / "hold";
  fs::path go_ = dir_.path() / "go";
  ryvale::BatchSettingsData batch_ = ryvale::BatchSettings;
};

// A heat received while any window of the program is up over the final is drawn under it: the
// first bib typed once the window is gone, meant for the grid the operator saw before it, is
// refused with the reception's message and named with the keys after it; the received heat stays,
// and the bib typed again, with the heat in view, is stored.
TEST_F(WindowsOverTheGridTest, AnEntryAfterAHeatReceivedUnderAnyWindowIsRefused) {
  struct Case {
    const char* name;
    std::function<void(Frm0000&)> bring_up;  // queued: the window comes up once the test waits
    std::function<bool(QWidget*)> is;
    std::function<void(QWidget*, OnScreen&)> close;
  };
  auto queued = [](std::function<void()> f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
  };
  auto trigger = [queued](const char* item) {
    return
        [queued, item](Frm0000& w) { queued([&w, item] { w.Commands().Item(item)->trigger(); }); };
  };
  const Case cases[] = {
      {"the box of a viewer that failed late",
       [](Frm0000&) { ryvale::gui::TellLateFailure("印刷プレビューを表示できませんでした。"); },
       Is<QMessageBox>(),
       [](QWidget* box, OnScreen& screen) {
         screen.clock.Advance(2000);
         TypeAtBox(box, '\r');
       }},
      {"the error box",
       [queued](Frm0000&) {
         queued(
             [] { Mod0070::ShowErrorDialog(5, "プロシージャの呼び出し、または引数が不正です。"); });
       },
       Is<Frm0070>(),
       [](QWidget* box, OnScreen&) { static_cast<Frm0070*>(box)->OKButton->click(); }},
      {"the print dialog", trigger("mnuToolPrint"), Named("Frm3070"),
       [](QWidget* box, OnScreen&) { TypeAtBox(box, '\x1b'); }},
      {"the batch's warning", trigger("mnuToolComplete"), Is<Frm4060>(),
       [](QWidget* box, OnScreen&) { static_cast<Frm4060*>(box)->CancelButton->click(); }},
  };
  OnScreen screen;
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Flag = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = NULL, [レーン] = NULL, [記録] = NULL,"
        " [記録詳細] = NULL WHERE [種目ID] = 16");
    Database(file_).Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
    auto w = OpenFinal(1);
    KeyQueue keys;
    keys.Type("101\r102\r");
    KeyQueue::Drain();
    ASSERT_EQ(Lanes(), "1,2,,,,,,");
    ASSERT_EQ(MeetWindows("",
                          {{c.is,
                            [&](QWidget* window) {
                              ReceiveHeat(*w);
                              c.close(window, screen);
                            }}},
                          [&] { c.bring_up(*w); }),
              1u);
    EXPECT_EQ(Lanes(), kReceivedLanes);
    QString refused;
    EXPECT_EQ(MeetWindows("105\r106\r", {{Is<QMessageBox>(),
                                          [&](QWidget* box) {
                                            refused = ryvale::gui::ShownMessageText();
                                            screen.clock.Advance(2000);
                                            TypeAtBox(box, '\r');
                                          }}}),
              1u);
    EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 105\n\n" +
                                         kNotEntered + "106 Enter");
    EXPECT_EQ(Lanes(), kReceivedLanes);
    keys.Type("108\r");
    KeyQueue::Drain();
    EXPECT_EQ(Lanes(), "4,5,8,6,2,7,1,8");
    w->Commands().Item("mnuHanteiOffline")->trigger();
  }
}

}  // namespace
