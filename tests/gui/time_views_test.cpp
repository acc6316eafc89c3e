#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/editing/edit_commands.h"
#include "gui/editing/grid_view.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/setup/event_dialog.h"
#include "gui/views/time_views_binding.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/main_views.h"

namespace ryvale::gui {
namespace {

using ryvale::test::Shot;
using ryvale::test::WhenAnyModal;

class NullViewWindow : public views::ViewWindow {
 public:
  void MenuSetView(int) override {}
  std::string SelectedTabKey() const override { return {}; }
  void SetRoundTabs(const views::RoundTabs&, const std::string&) override {}
  void SetCurrentEventKind(int16_t) override {}
  void ShowControl(std::string_view, bool) override {}
  void SetTitleText(const std::string&) override {}
  void SetTitleBackColor(uint32_t) override {}
  void SizeControls() override {}
  void SetCommandEnabled(std::string_view, bool) override {}
};

// A meet of two days with a few rounds, a meet-record master and the grid on screen.
class TimeViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    WorkFolder = dir_.path();
    SchemaVersion = schema::kCurrentSchemaDate;
    GridFontSize = 9;
    const auto path = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path);
    db_ = Database(path);
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES"
        " ('期日1', '2024/05/18'), ('期日2', '2024/05/19')");
    const struct {
      int id;
      const char* division;
      const char* event;
      int kind;
      const char* start;
      const char* call;
      int heats;
    } events[] = {{1, "男子", "100m", 0, "10:00", "09:30", 4},
                  {2, "女子", "100m", 0, "10:30", "10:00", 3},
                  {3, "男子", "400m", 0, "11:15", nullptr, 2},
                  {4, "男子", "走幅跳", 2, nullptr, nullptr, 0}};
    for (const auto& e : events) {
      db_.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
          "[タイム表示],"
          " [日付0], [開始時刻0], [招集時刻0], [組数0], [レーン数0], [通過着0], [通過プラス0],"
          " [ラウンド呼称0], [日付2], [開始時刻2]) VALUES (?, ?, ?, ?, ?, 0, '05/18', ?, ?, ?, 8,"
          " 2, 2, '予選', '05/19', ?)",
          e.id, e.id, e.division, e.event, e.kind,
          e.start ? std::optional<std::string>(e.start) : std::nullopt,
          e.call ? std::optional<std::string>(e.call) : std::nullopt, e.heats,
          e.kind == 2 ? std::optional<std::string>("13:00") : std::nullopt);
      db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", e.id);
    }
    db_.Execute(
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES"
        " (1, 0, 0, '6666'), (2, 0, 1, '220'), (3, 0, 2, '44')");
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [計測単位]) VALUES (5, "
        "'大会記録', 0)");
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [樹立日],"
        " [競技者名], [所属], [都道府県]) VALUES"
        " (5, '男子', '100m', 1034, '2019/05/18', '山田太郎', '東高', '東京'),"
        " (5, '男子', '走幅跳', 785, '2021/05/19', '鈴木一郎', '西高', '大阪'),"
        " (5, '%', '400m', 4651, '2015/05/17', '佐藤健', '南高', '千葉')");

    window_ = std::make_unique<QWidget>();
    host_ = std::make_unique<QtGridEditorHost>(window_.get());
    editor_ = std::make_unique<editing::GridEditor>(db_, lock_, *host_);
    host_->SetEditor(editor_.get());
    views_ = std::make_unique<views::MainViews>(db_, *editor_, lock_, view_window_);
    views_->Register(dispatch_, editor_->savers());
    view_ = new GridView(*editor_, 0, window_.get());
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    host_->SetGridViews(view_, nullptr);
    view_->SetGridFontSize(9);
    ConnectTimeViews(window_.get(), *views_, view_);
    window_->resize(760, 260);
    window_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
  }
  void Show(const std::string& key) {
    editor_->view.CurrentNodeKey = key;
    ASSERT_TRUE(dispatch_.Find(key[1] - '0'));
    dispatch_.Find(key[1] - '0')->draw({key, false});
    QApplication::processEvents();
  }
  editing::GridModel& G() { return editor_->vsgGrid(0); }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
  Database db_;
  Mod0130::Lock lock_;
  NullViewWindow view_window_;
  explorer::ViewDispatch dispatch_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<QtGridEditorHost> host_;
  std::unique_ptr<editing::GridEditor> editor_;
  std::unique_ptr<views::MainViews> views_;
  GridView* view_ = nullptr;
};

TEST_F(TimeViewsTest, RendersTheTimeTableAndOpensTheEventOfADoubleClickedRow) {
  Show("C6000001");
  ASSERT_EQ(G().Rows(), 5 + 3);
  EXPECT_EQ(view_->IndexOf(5, 4).data().toString(), QString::fromUtf8("100m"));
  Shot(*window_, "time_table_view.png");

  int shown_event = 0;
  WhenAnyModal([&shown_event](QWidget* w) {
    auto* dialog = qobject_cast<Frm2010*>(w);
    ASSERT_NE(dialog, nullptr);
    shown_event = dialog->cboBumon->currentText() == QString::fromUtf8("女子") ? 2 : -1;
    dialog->txtTimeStat[0]->setText("1045");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->txtTimeStat[0], &out);
    dialog->cmdOK->click();
    if (dialog->isVisible()) {
      ADD_FAILURE() << "not accepted";
      dialog->reject();
    }
  });
  emit view_->doubleClicked(view_->IndexOf(6, 4));
  EXPECT_EQ(shown_event, 2);
  for (const auto& m : prompter_.messages) ADD_FAILURE() << m.text;
  for (const auto& m : prompter_.error_boxes) ADD_FAILURE() << m;
  EXPECT_EQ(db_.QueryText("SELECT [開始時刻0] FROM [マスタ_実施競技] WHERE [ID] = 2"), "10:45");
  EXPECT_EQ(G().TextMatrix(6, 9), "10:45") << "the time table is drawn again";
}

// A day typed into the date cell reaches the saver: a meet day is stored, another day is refused
// with the time table's message and the stored day stays.
TEST_F(TimeViewsTest, ADayTypedIntoTheDateCellIsStoredOnlyWhenTheListOffersIt) {
  Show("C6000001");
  int row = -1;
  for (int r = G().FixedRows(); r < G().Rows(); ++r) {
    if (G().TextMatrix(r, views::timetable_col::kId) == "1") row = r;
  }
  ASSERT_GE(row, 0);
  const auto type = [&](const QString& text) {
    view_->setFocus();
    view_->setCurrentIndex(view_->IndexOf(row, views::timetable_col::kDate));
    QApplication::processEvents();
    test::SendKey(view_, text[0].unicode(), text.left(1));
    QWidget* editor = view_->OpenEditor();
    ASSERT_NE(editor, nullptr);
    for (QChar c : text.mid(1)) test::SendKey(editor, c.unicode(), QString(c));
    test::SendKey(editor, Qt::Key_Return);
    test::Settle();
  };
  const auto stored = [&] {
    return db_.QueryText("SELECT [日付0] FROM [マスタ_実施競技] WHERE [ID] = 1").value_or("(null)");
  };
  type("1216");
  EXPECT_EQ(stored(), "05/18");
  EXPECT_EQ(G().TextMatrix(row, views::timetable_col::kDate), "05/18");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text.rfind("日付は月/日、時刻は時:分の正しい値で", 0), 0u);
  EXPECT_NE(prompter_.messages[0].text.find("1216"), std::string::npos);
  type("0519");
  EXPECT_EQ(stored(), "05/19");
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(TimeViewsTest, RendersTheMeetRecordMaster) {
  Show("C7000005");
  ASSERT_EQ(G().Rows(), 5 + 3 + 1);
  EXPECT_EQ(view_->IndexOf(5, 5).data().toString(), "10.34");
  Shot(*window_, "meet_record_view.png");
}

TEST_F(TimeViewsTest, AnEmptyGroundConditionLogOpensTheBulkDialogFirst) {
  WhenAnyModal([](QWidget* w) {
    auto* dialog = qobject_cast<Frm4050*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cboDateFrom->currentText(), "05/18");
    EXPECT_EQ(dialog->cboDateTo->currentText(), "05/19");
    EXPECT_EQ(dialog->cboDateFrom->count(), 2);
    dialog->cboTimeTo->setEditText("11:00");
    Shot(*dialog, "Frm4050.png");
    dialog->cmdOK->click();
  });
  Show("C8000000");
  ASSERT_EQ(G().Rows(), 5 + 6 + 1);
  EXPECT_EQ(G().Clip(5, 2, 5, 5), "5\t18\t9\t00");
  ASSERT_TRUE(editor_->CommitEdit(0, 5, 7, "18.5"));
  ASSERT_TRUE(editor_->CommitEdit(0, 5, 6, "晴"));
  QApplication::processEvents();
  Shot(*window_, "ground_condition_view.png");
}

TEST_F(TimeViewsTest, BulkCallTimesOfTheShownNode) {
  Show("C6000001");
  Frm4030 dialog(
      db_, "C6000001", [this] { Show("C6000001"); }, window_.get());
  EXPECT_EQ(dialog.txtMinute->text(), "30");
  dialog.udnUp->click();
  EXPECT_EQ(dialog.txtMinute->text(), "35");
  dialog.txtMinute->setText("120");
  dialog.udnUp->click();
  EXPECT_EQ(dialog.txtMinute->text(), "120");
  dialog.txtMinute->setText("20");
  Shot(dialog, "Frm4030.png");
  dialog.cmdOK_Click();
  EXPECT_EQ(db_.QueryText("SELECT [招集時刻0] FROM [マスタ_実施競技] WHERE [ID] = 3"), "10:55");
  EXPECT_EQ(G().TextMatrix(7, 10), "10:55");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "処理が終了しました");
}

TEST_F(TimeViewsTest, BulkConditionRowsNeedADateAndOfferTheMeetDays) {
  db_.Execute("DELETE FROM [マスタ_プロパティ]");
  {
    Frm4050 dialog(db_, nullptr, window_.get());
    EXPECT_EQ(dialog.cboDateFrom->count(), 0);
    EXPECT_EQ(dialog.cboTimeFrom->currentText(), "9:00");
    EXPECT_EQ(dialog.cboTimeTo->currentText(), "16:00");
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, "日付を設定してください");
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 0);
  }
  // A meet of twelve days over the new year: ten days listed, the To box on the last day.
  db_.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES"
      " ('期日1', '2024/12/26'), ('期日2', '2025/01/06')");
  Frm4050 dialog(db_, nullptr, window_.get());
  EXPECT_EQ(dialog.cboDateFrom->count(), 10);
  EXPECT_EQ(dialog.cboDateFrom->currentText(), "12/26");
  EXPECT_EQ(dialog.cboDateTo->currentText(), "01/06");
  dialog.cboTimeTo->setEditText("9:00");
  dialog.cmdOK_Click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 12);
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(db_.QueryText("SELECT [月] || '/' || [日] FROM [マスタ_グラウンドコンディション]"
                          " ORDER BY [ID] DESC LIMIT 1"),
            "1/6");
  // A meet on 29 February, whatever year the clock shows; its day may be given as the last day
  // alone.
  for (const char* column : {"期日1", "期日2"}) {
    db_.Execute("DELETE FROM [マスタ_プロパティ]");
    // The dialog comes up on the empty log only.
    db_.Execute("DELETE FROM [マスタ_グラウンドコンディション]");
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, '2024/02/29')",
                column);
    Frm4050 leap(db_, nullptr, window_.get());
    EXPECT_EQ(leap.cboDateFrom->currentText(), "02/29") << column;
    leap.cboDateTo->lineEdit()->setText("229");  // typed: read in the meet's year
    emit leap.cboDateTo->lineEdit()->editingFinished();
    EXPECT_EQ(leap.cboDateTo->currentText(), "02/29") << column;
    leap.cboTimeTo->setEditText("9:00");
    leap.cmdOK_Click();
    EXPECT_EQ(leap.result(), QDialog::Accepted) << column;
    EXPECT_EQ(db_.QueryText("SELECT [月] || '/' || [日] FROM [マスタ_グラウンドコンディション]"),
              "2/29")
        << column;
  }
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

}  // namespace
}  // namespace ryvale::gui
