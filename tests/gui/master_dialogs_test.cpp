#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "explorer/navigation.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/display_order_dialog.h"
#include "gui/setup/meet_record_master_dialog.h"
#include "gui/window_test_support.h"
#include "setup/competition_settings.h"
#include "setup/competitor_master.h"
#include "setup/master_window.h"
#include "setup/meet_record_master.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::test::WhenAnyModal;

QString U(const char* s) { return QString::fromUtf8(s); }

// Saves the picture in a temporary folder, and in $RYVALE_SCREENSHOTS when set, to be looked at.
QImage SaveShot(QWidget& w, const char* name) {
  w.show();
  QApplication::processEvents();
  QImage img = w.grab().toImage();
  ryvale::test::TempDir dir;
  EXPECT_TRUE(img.save(QString::fromStdString((dir.path() / name).string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) img.save(QString(keep) + "/" + name);
  return img;
}

class NoWindow : public ryvale::explorer::NavigationPort {
 public:
  void SetTitle(const std::string&) override {}
  void SetGridHighlightFocusOnly(bool) override {}
  std::string SelectedTabKey() const override { return ""; }
  bool KanaChecked() const override { return false; }
  void ApplyMenuState(const ryvale::explorer::MenuState&) override {}
};

class MasterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_schema_ = ryvale::SchemaVersion;
    saved_folder_ = ryvale::WorkFolder;
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    ryvale::WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    ryvale::schema::CreateTemplateFile(path_);
    db_ = Database(path_);
    db_.ExecScript(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES"
        " (1, '一般', 1), (2, '高校', 2), (3, '中学', 3);"
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
        " [タイ記録備考表示], [計測単位]) VALUES (1, '大会記録', 1, '大会新', '大会タイ', 1);"
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類]) VALUES"
        " (1, 1, '男子', '100m', 0), (2, 2, '女子', '走幅跳', 2), (3, 3, '男子', '4x100mR', 1);");
    for (int i = 0; i < 120; ++i) {
      db_.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [無効])"
          " VALUES (2, ?, '選手', ?)",
          i + 1, i < 3 ? 1 : 0);
    }
    nav_.views().Register(
        1, {[this](const ryvale::explorer::DrawRequest& r) { drawn_.push_back(r.node_key); }, {}});
    nav_.views().Register(
        7, {[this](const ryvale::explorer::DrawRequest& r) { drawn_.push_back(r.node_key); }, {}});
    nav_.Redraw_Tree();
  }
  void TearDown() override {
    EXPECT_TRUE(prompter_.error_boxes.empty());
    ryvale::SchemaVersion = saved_schema_;
    ryvale::WorkFolder = saved_folder_;
    Mod0070::ResetForTesting();
  }

  ryvale::test::TempDir dir_;
  std::filesystem::path path_;
  Database db_;
  ryvale::test::ScriptedPrompter prompter_;
  ryvale::gui::ExplorerTreeView tree_;
  NoWindow port_;
  ryvale::explorer::Navigator nav_{tree_, port_, db_};
  ryvale::setup::NavigatorMasterWindow window_{nav_};
  std::vector<std::string> drawn_;

 private:
  std::string saved_schema_;
  std::filesystem::path saved_folder_;
};

TEST_F(MasterDialogs, RenameDialogRendersWithItsCaptions) {
  Frm1010 dialog(db_, 2);
  dialog.SetCmptName(U("高校"));
  EXPECT_EQ(dialog.windowTitle(), U("競技者マスタ名称"));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.cmdOK->text(), "OK");
  EXPECT_EQ(dialog.cmdCancel->text(), U("キャンセル"));
  EXPECT_TRUE(dialog.cmdOK->isDefault());
  EXPECT_EQ(dialog.txtCmptName->text(), U("高校"));
  const QImage img = SaveShot(dialog, "Frm1010.png");
  EXPECT_EQ(img.size(), QSize(313, 76));
}

TEST_F(MasterDialogs, SettingsDialogShowsTheMastersCounts) {
  Frm1020 dialog(db_, &window_, 2);
  EXPECT_EQ(dialog.windowTitle(), U("競技者マスタの設定"));
  EXPECT_EQ(dialog.Label1->text(), U("名称:"));
  EXPECT_EQ(dialog.Label2->text(), U("レコード数:"));
  EXPECT_EQ(dialog.Label3->text(), U("無効件数:"));
  EXPECT_EQ(dialog.txtCmptName->text(), U("高校"));
  EXPECT_EQ(dialog.lblRecCnt->text(), "120");
  EXPECT_EQ(dialog.lblMukoCnt->text(), "3");
  EXPECT_EQ(dialog.cmdApply->text(), U("適用(&A)"));
  SaveShot(dialog, "Frm1020.png");

  Frm1020 fresh(db_, &window_, 0);
  EXPECT_EQ(fresh.txtCmptName->text(), U("新しいマスタ"));
  EXPECT_EQ(fresh.lblRecCnt->text(), "");
}

TEST_F(MasterDialogs, NameBoxTakesFiftyCp932Bytes) {
  Frm1020 dialog(db_, &window_, 0);
  dialog.txtCmptName->clear();
  dialog.txtCmptName->insert(QString(24, QChar(0x3042)) + "ab");  // 48 + 2 bytes
  EXPECT_EQ(dialog.txtCmptName->text().size(), 26);
  dialog.txtCmptName->insert("c");
  EXPECT_EQ(dialog.txtCmptName->text().size(), 26);

  Frm1070 record(db_, &window_, 0);
  record.txtBikoNew->clear();
  record.txtBikoNew->insert(U("大会新記録です"));  // 14 bytes: cut to 10
  EXPECT_EQ(record.txtBikoNew->text(), U("大会新記録"));
}

TEST_F(MasterDialogs, NewCompetitorMastersNodeIsSelectedInTheTreeAfterOk) {
  WhenAnyModal([](QWidget* w) {
    auto* d = static_cast<Frm1020*>(w);
    d->txtCmptName->setText(U("  小学 "));
    d->cmdOK->click();
  });
  const std::string key = ryvale::gui::InsertCompetitorMaster(nullptr, db_, window_);
  EXPECT_EQ(key, "C1000004");
  EXPECT_EQ(tree_.SelectedKey(), key);
  EXPECT_EQ(tree_.Caption(key), "小学");
  EXPECT_EQ(nav_.CurrentNodeKey(), key);
  EXPECT_EQ(drawn_, (std::vector<std::string>{key}));
  EXPECT_EQ(tree_.Children("R1"),
            (std::vector<std::string>{"C1000001", "C1000002", "C1000003", "C1000004"}));
}

TEST_F(MasterDialogs, OkWithARefusedNameKeepsTheDialogOpen) {
  int attempts = 0;
  WhenAnyModal([&](QWidget* w) {
    auto* d = static_cast<Frm1020*>(w);
    d->txtCmptName->setText(U("一般"));
    d->cmdOK->click();
    ++attempts;
    EXPECT_TRUE(d->isVisible());
    d->cmdCancel->click();
  });
  EXPECT_EQ(ryvale::gui::InsertCompetitorMaster(nullptr, db_, window_), "");
  EXPECT_EQ(attempts, 1);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "同一名の競技者マスタがあります。\r変更してください。");
}

TEST_F(MasterDialogs, RenameCommandWritesTheNodeOnlyWhenTheNameWasStored) {
  tree_.Select("C1000002");
  nav_.treExplorer_NodeClick("C1000002");
  drawn_.clear();

  WhenAnyModal([](QWidget* w) {
    auto* d = static_cast<Frm1010*>(w);
    EXPECT_EQ(d->txtCmptName->text(), U("高校"));
    d->txtCmptName->setText(U(" 高校生 "));
    d->cmdOK->click();
  });
  EXPECT_EQ(ryvale::gui::ShowCompetitorMasterName(nullptr, db_, window_), "C1000002");
  EXPECT_EQ(tree_.Caption("C1000002"), "高校生");
  EXPECT_EQ(drawn_, (std::vector<std::string>{"C1000002"}));

  // Deleted meanwhile by another user: the node keeps the caption the file still agrees with.
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [ID] = 2");
  WhenAnyModal([](QWidget* w) {
    auto* d = static_cast<Frm1010*>(w);
    d->txtCmptName->setText(U("別名"));
    d->cmdOK->click();
  });
  EXPECT_EQ(ryvale::gui::ShowCompetitorMasterName(nullptr, db_, window_), "");
  EXPECT_EQ(tree_.Caption("C1000002"), "高校生");
  EXPECT_EQ(prompter_.messages.back().text, "更新に失敗しました");
}

// Another user renames the master while this operator's rename box is open: OK is refused, the
// other user's name stays, and the tree and the view show it.
TEST_F(MasterDialogs, RenameOfAMasterAnotherUserRenamedMeanwhileIsRefused) {
  tree_.Select("C1000002");
  nav_.treExplorer_NodeClick("C1000002");
  drawn_.clear();
  Database other(path_);
  WhenAnyModal([&](QWidget* w) {
    ryvale::setup::CompetitorMasterSettingsForm b(other, nullptr, 2);
    b.Form_Load();
    b.txtCmptName = "高校生";
    ASSERT_TRUE(b.Apply());
    auto* d = static_cast<Frm1010*>(w);
    d->txtCmptName->setText(U("高等学校"));
    d->cmdOK->click();
  });
  EXPECT_EQ(ryvale::gui::ShowCompetitorMasterName(nullptr, db_, window_), "");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "この競技者マスタのデータはほかのユーザによって更新されました\n\n"
            "入力した名称は保存しませんでした。ほかのユーザが付けた名称を表示します。");
  EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kExclamation);
  EXPECT_EQ(other.QueryText("SELECT [マスタ名称] FROM [マスタ_競技者M名称] WHERE [ID] = 2"),
            "高校生");
  EXPECT_EQ(tree_.Caption("C1000002"), "高校生");
  EXPECT_EQ(drawn_, (std::vector<std::string>{"C1000002"}));
}

TEST_F(MasterDialogs, MeetRecordDialogRendersAndCreatesAMasterWithItsRows) {
  {
    Frm1070 edit(db_, &window_, 1);
    EXPECT_EQ(edit.windowTitle(), U("大会記録マスタの設定"));
    EXPECT_EQ(edit.lblMstName->text(), U("名称"));
    EXPECT_EQ(edit.lblBikoNew->text(), U("新記録備考表示"));
    EXPECT_EQ(edit.lblBikoTie->text(), U("タイ記録備考表示"));
    EXPECT_EQ(edit.chkHand->text(), U("手動計時"));
    EXPECT_EQ(edit.chkNoWind->text(), U("追い風参考でも表示する"));
    EXPECT_TRUE(edit.chkHand->isChecked());
    SaveShot(edit, "Frm1070.png");
  }
  prompter_.message_answers = {ryvale::MsgAnswer::kYes};
  WhenAnyModal([](QWidget* w) {
    auto* d = static_cast<Frm1070*>(w);
    EXPECT_EQ(d->txtMstName->text(), U("大会記録"));
    d->txtMstName->setText(U("県記録"));
    d->cmdOK->click();
  });
  const std::string key = ryvale::gui::InsertMeetRecordMaster(nullptr, db_, window_);
  EXPECT_EQ(key, "C7000002");
  EXPECT_EQ(tree_.SelectedKey(), key);
  EXPECT_EQ(drawn_, (std::vector<std::string>{key}));
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_大会記録本体] WHERE [マスタID] = 2"), 3);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MasterDialogs, DisplayOrderDialogMovesThroughItsButtons) {
  Frm1050 dialog(db_, &window_, 0);
  EXPECT_EQ(dialog.windowTitle(), U("競技者マスタの表示順序変更"));
  EXPECT_EQ(dialog.lblList1->text(), U("現在の順序"));
  EXPECT_EQ(dialog.lblList2->text(), U("新しい順序"));
  EXPECT_EQ(dialog.cmdUp->text(), U("↓"));
  EXPECT_EQ(dialog.cmdDown->text(), U("↑"));
  EXPECT_EQ(dialog.List1->selectionMode(), QAbstractItemView::ExtendedSelection);
  ASSERT_EQ(dialog.List1->count(), 3);
  dialog.List1->item(2)->setSelected(true);
  dialog.cmdUp->click();
  ASSERT_EQ(dialog.List2->count(), 1);
  EXPECT_EQ(dialog.List2->item(0)->text(), U("中学"));
  EXPECT_EQ(dialog.List1->count(), 2);
  SaveShot(dialog, "Frm1050.png");

  dialog.cmdApply->click();
  EXPECT_EQ(dialog.List2->count(), 0);
  EXPECT_EQ(dialog.List1->item(0)->text(), U("中学"));
  EXPECT_EQ(tree_.Children("R1"), (std::vector<std::string>{"C1000003", "C1000001", "C1000002"}));

  Frm1050 events(db_, &window_, 1);
  EXPECT_EQ(events.windowTitle(), U("種目の表示順序変更"));
  EXPECT_EQ(events.List1->item(0)->text(), U("男子 100m"));
  Frm1050 none(db_, &window_, 9);
  EXPECT_EQ(none.windowTitle(), U("表示順序変更"));
  EXPECT_EQ(none.List1->count(), 0);
}

// Another operator deletes a row the lists hold while the order is being built: OK is refused,
// naming the row, nothing is written, and the lists are drawn again from what is stored, keeping
// the operator's new order of the rows that are still there; the next OK saves it.
TEST_F(MasterDialogs, DisplayOrderOfARowAnotherUserDeletedIsRefusedAndDrawnAgain) {
  const struct {
    int16_t select;
    const char* table;
    int64_t deleted;
    const char* moved;
    const char* message;
    std::vector<QString> upper_after;  // List1 after the refusal
  } cases[] = {
      {0,
       "マスタ_競技者M名称",
       2,
       "中学",
       "競技者マスタ「高校」はほかのユーザによって削除されました\n\n"
       "表示順序は保存しませんでした。一覧を読み直しましたので、順序を確かめてもう一度"
       "保存してください。",
       {U("一般")}},
      {1,
       "マスタ_実施競技",
       2,
       "男子 4x100mR",
       "種目「女子 走幅跳」はほかのユーザによって削除されました\n\n"
       "表示順序は保存しませんでした。一覧を読み直しましたので、順序を確かめてもう一度"
       "保存してください。",
       {U("男子 100m")}},
  };
  Database other(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    Frm1050 dialog(db_, &window_, c.select);
    dialog.show();
    const QList<QListWidgetItem*> found = dialog.List1->findItems(U(c.moved), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    dialog.cmdUp->click();
    const std::string orders =
        "SELECT GROUP_CONCAT([ID] || ':' || [表示順]) FROM (SELECT * FROM [" +
        std::string(c.table) + "] ORDER BY [ID])";
    other.Execute("DELETE FROM [" + std::string(c.table) + "] WHERE [ID] = ?", c.deleted);
    const std::optional<std::string> before = other.QueryText(orders);

    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.isVisible()) << "the refused operator sees the lists again";
    EXPECT_FALSE(dialog.Form().Saved());
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, c.message);
    EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kExclamation);
    EXPECT_EQ(other.QueryText(orders), before) << "nothing written";
    ASSERT_EQ(dialog.List2->count(), 1);
    EXPECT_EQ(dialog.List2->item(0)->text(), U(c.moved));
    std::vector<QString> upper;
    for (int i = 0; i < dialog.List1->count(); ++i) upper.push_back(dialog.List1->item(i)->text());
    EXPECT_EQ(upper, c.upper_after);
    if (c.select == 0) {
      EXPECT_EQ(tree_.Children("R1"), (std::vector<std::string>{"C1000001", "C1000003"}));
    }

    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Form().Saved());
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(other.QueryText(orders), "1:1,3:0");
    prompter_.messages.clear();
  }
}

// Two operators with the same settings dialog open: the one who presses OK second, on values the
// other has saved since the dialog read them, is refused, nothing is written over, and the dialog
// shows what is stored now; typed again, the change is saved beside the other's. What another user
// types into the records of a meet-record master is no change of its settings. The cases follow
// one another on one file.
TEST_F(MasterDialogs, SettingsSavedByAnotherUserSinceTheDialogReadThemRefuseOk) {
  constexpr const char* kReadAgain =
      "\n\n入力した設定は保存しませんでした。ほかのユーザが保存した内容を読み直しましたので、"
      "確かめてもう一度設定してください。";
  const std::string props =
      "SELECT IFNULL((SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技会名'), '')"
      " || '/' || IFNULL((SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技場名'),"
      " '')";
  const std::string header =
      "SELECT [計測単位] || '/' || IFNULL([新記録備考表示], '') FROM [マスタ_大会記録ヘッダ]"
      " WHERE [ID] = 1";
  const struct {
    const char* what;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<void(QDialog&)> type;  // this operator's change
    std::function<void(Database&)> other_saves;
    std::string message;  // of the refusal; "" when OK saves
    std::function<std::string(QDialog&)> shown;
    std::string shown_after_refusal;
    std::string stored;
    std::string stored_after_refusal;
    std::string stored_at_last;  // after OK on the change typed again
  } cases[] = {
      {"meet-record master: hand timing unticked by the other",
       [&] { return std::make_unique<Frm1070>(db_, &window_, 1); },
       [&](QDialog& d) { static_cast<Frm1070&>(d).txtBikoNew->setText(U("新記録")); },
       [](Database& other) {
         ryvale::setup::MeetRecordMasterForm b(other, nullptr, 1);
         b.Form_Load();
         b.chkHand = false;
         ASSERT_TRUE(b.Apply());
       },
       "この大会記録マスタのデータはほかのユーザによって更新されました",
       [](QDialog& d) {
         auto& f = static_cast<Frm1070&>(d);
         return std::string(f.chkHand->isChecked() ? "1/" : "0/") +
                f.txtBikoNew->text().toStdString();
       },
       "0/大会新", header, "0/大会新", "0/新記録"},
      {"meet-record master: a record typed by the other",
       [&] { return std::make_unique<Frm1070>(db_, &window_, 1); },
       [&](QDialog& d) { static_cast<Frm1070&>(d).txtBikoNew->setText(U("大会新記録")); },
       [](Database& other) {
         other.Execute(
             "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
             " VALUES (1, '男子', '100m', 1045)");
         other.Execute(
             "UPDATE [マスタ_大会記録ヘッダ] SET [更新回数] = [更新回数] + 1 WHERE [ID] = 1");
       },
       "", nullptr, "", header, "", "0/大会新記録"},
      {"competition settings: the ground named by the other",
       [&] { return std::make_unique<Frm0020>(db_); },
       [](QDialog& d) { static_cast<Frm0020&>(d).txtProperty[0]->setText(U("市民大会")); },
       [](Database& other) {
         ryvale::setup::CompetitionSettingsForm b(other);
         ASSERT_TRUE(b.Form_Load());
         b.SetValue("競技場名", "陸上競技場");
         ASSERT_TRUE(b.cmdOK_Click());
       },
       "この競技会の設定はほかのユーザによって更新されました",
       [](QDialog& d) {
         auto& f = static_cast<Frm0020&>(d);
         return f.txtProperty[0]->text().toStdString() + "/" +
                f.txtProperty[2]->text().toStdString();
       },
       "/陸上競技場", props, "/陸上競技場", "市民大会/陸上競技場"},
      {"competitor master: renamed by the other",
       [&] { return std::make_unique<Frm1020>(db_, &window_, 2); },
       [](QDialog& d) { static_cast<Frm1020&>(d).txtCmptName->setText(U("高等学校")); },
       [](Database& other) {
         ryvale::setup::CompetitorMasterSettingsForm b(other, nullptr, 2);
         b.Form_Load();
         b.txtCmptName = "高校生";
         ASSERT_TRUE(b.Apply());
       },
       "この競技者マスタのデータはほかのユーザによって更新されました",
       [&](QDialog& d) {
         return static_cast<Frm1020&>(d).txtCmptName->text().toStdString() + "/" +
                tree_.Caption("C1000002");
       },
       "高校生/高校生", "SELECT [マスタ名称] FROM [マスタ_競技者M名称] WHERE [ID] = 2", "高校生",
       "高等学校"},
  };
  Database other(path_);
  auto ok = [](QDialog& d) { d.findChild<QPushButton*>("cmdOK")->click(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.messages.clear();
    std::unique_ptr<QDialog> d = c.open();
    d->show();
    c.type(*d);
    c.other_saves(other);
    ok(*d);
    if (!c.message.empty()) {
      EXPECT_TRUE(d->isVisible()) << "the refused operator sees the dialog again";
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, c.message + kReadAgain);
      EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kExclamation);
      EXPECT_EQ(other.QueryText(c.stored), c.stored_after_refusal) << "nothing written over";
      EXPECT_EQ(c.shown(*d), c.shown_after_refusal);
      c.type(*d);
      ok(*d);
    }
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(prompter_.messages.size(), c.message.empty() ? 0u : 1u);
    EXPECT_EQ(other.QueryText(c.stored), c.stored_at_last);
  }
}

}  // namespace
