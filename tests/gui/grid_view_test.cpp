#include "gui/editing/grid_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QRawFont>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "editing/grid_test_view.h"
#include "gui/app/main_menus.h"
#include "gui/core/twips.h"
#include "gui/editing/edit_commands.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::gui {
namespace {

using namespace test::test_col;

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text) {
  for (QChar c : text) SendKey(target, c.unicode() < 128 ? c.toUpper().unicode() : 0, {}, c);
}

void Click(QWidget* target, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF global = target->mapToGlobal(QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, button, button, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

class RedrawingHost : public QtGridEditorHost {
 public:
  using QtGridEditorHost::QtGridEditorHost;
  std::function<void()> redraw;
  void Redraw_Data(bool) override {
    if (redraw) redraw();
  }
};

// The competitor list of the headless tests, on screen.
class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    const auto path = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path);
    db_ = Database(path);
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順]) VALUES (?, ?)", "一般",
                1);
    master_ = db_.LastInsertId();
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
        " VALUES (?, 101, '山田太郎', '東高'), (?, 102, '鈴木花子', '西高'),"
        " (?, 103, '佐藤一郎', '南高')",
        master_, master_, master_);
    window_ = std::make_unique<QWidget>();
    host_ = std::make_unique<RedrawingHost>(window_.get());
    editor_ = std::make_unique<editing::GridEditor>(db_, lock_, *host_);
    host_->SetEditor(editor_.get());
    list_ = std::make_unique<test::CompetitorTestView>(*editor_, lock_, master_);
    host_->redraw = [this] { list_->Draw(); };
    view_ = new GridView(*editor_, 0, window_.get());
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    host_->SetGridViews(view_, nullptr);
    view_->SetGridFontSize(9);
    list_->Draw();
    window_->resize(640, 260);
    window_->show();
    window_->activateWindow();
    QApplication::processEvents();
    view_->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }
  editing::GridModel& G() { return editor_->vsgGrid(0); }
  QString Shown(int row, int col) { return view_->IndexOf(row, col).data().toString(); }
  std::string Stored(const char* sql) { return db_.QueryText(sql).value_or("(null)"); }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  std::filesystem::path saved_folder_;
  Database db_;
  int64_t master_ = 0;
  Mod0130::Lock lock_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<RedrawingHost> host_;
  std::unique_ptr<editing::GridEditor> editor_;
  std::unique_ptr<test::CompetitorTestView> list_;
  GridView* view_ = nullptr;
};

TEST_F(GridViewTest, LaysTheGridOutInPixelsFromTwips) {
  EXPECT_EQ(view_->model()->rowCount(), 4);  // three competitors and the spare row
  EXPECT_EQ(view_->rowHeight(0), Px(300));
  EXPECT_EQ(view_->columnWidth(kName), Px(1600));
  EXPECT_TRUE(view_->isColumnHidden(kId));
  EXPECT_EQ(view_->model()->headerData(kName, Qt::Horizontal).toString(), QString("氏名"));
  // The fixed columns are drawn by the frozen view; it shows nothing else.
  EXPECT_FALSE(view_->FrozenView()->isColumnHidden(kSelect));
  EXPECT_TRUE(view_->FrozenView()->isColumnHidden(kBib));
}

// A name with a character the IPA faces lack (𠮷) is drawn with a face that holds it, not as the
// missing-glyph box.
TEST_F(GridViewTest, ANameOutsideTheIpaFacesIsDrawnWithAFaceThatHoldsIt) {
  db_.Execute("UPDATE [マスタ_競技者詳細] SET [競技者名] = '𠮷田一郎' WHERE [ナンバー] = 103");
  list_->Draw();
  QApplication::processEvents();
  int row = -1;
  for (int r = 0; r < view_->model()->rowCount(); ++r) {
    if (view_->model()->index(r, kName).data().toString() == QString::fromUtf8("𠮷田一郎")) row = r;
  }
  ASSERT_GE(row, 0);
  const QModelIndex cell = view_->model()->index(row, kName);
  QFont font = view_->font();
  if (const QVariant f = cell.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
  QTextLayout layout(cell.data().toString(), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  bool drawn = false;
  QString faces;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    faces += run.rawFont().familyName() + " ";
    const QList<quint32> glyphs = run.glyphIndexes();
    drawn |= run.rawFont().supportsCharacter(0x20BB7u) && !glyphs.isEmpty() && glyphs[0] != 0;
  }
  EXPECT_TRUE(drawn) << faces.toStdString();
}

TEST_F(GridViewTest, TypingCommitsThroughTheEditorAndEnterMovesDown) {
  ASSERT_EQ(QApplication::focusWidget(), view_);
  view_->setCurrentIndex(view_->IndexOf(6, kBib));
  EXPECT_EQ(G().Row(), 6);
  EXPECT_EQ(G().Col(), kBib);
  Type(view_, "2");  // opens the editor with the typed digit
  QWidget* editor = view_->OpenEditor();
  ASSERT_NE(editor, nullptr);
  Type(editor, "０5");
  SendKey(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(view_->OpenEditor(), nullptr);
  EXPECT_EQ(G().TextMatrix(6, kBib), "205");
  EXPECT_EQ(Shown(6, kBib), QString("205"));
  EXPECT_EQ(Stored("SELECT [ナンバー] FROM [マスタ_競技者詳細] WHERE [競技者名] = '鈴木花子'"),
            "205");
  EXPECT_EQ(view_->currentIndex(), view_->IndexOf(7, kBib)) << "Enter moved the cursor down";
  ASSERT_FALSE(list_->saved_blocks.empty());
  EXPECT_EQ(list_->saved_blocks.back().row_from, 6);

  // A display-only cell opens no editor.
  view_->setCurrentIndex(view_->IndexOf(6, kState));
  Type(view_, "x");
  EXPECT_EQ(view_->OpenEditor(), nullptr);
  EXPECT_EQ(G().TextMatrix(6, kState), "有効");
}

TEST_F(GridViewTest, PasteAndUndoFromTheKeyboard) {
  QGuiApplication::clipboard()->setText(QString("301\t伊藤\r\n302\t加藤\r\n"));
  view_->setCurrentIndex(view_->IndexOf(5, kBib));
  SendKey(view_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Shown(5, kBib), QString("301"));
  EXPECT_EQ(Shown(6, kName), QString("加藤"));
  EXPECT_EQ(Stored("SELECT [競技者名] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 302"), "加藤");
  // The pasted block is selected.
  EXPECT_TRUE(view_->selectionModel()->isSelected(view_->IndexOf(6, kName)));
  EXPECT_TRUE(editor_->EditCommands().undo);

  SendKey(view_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Shown(5, kBib), QString("101"));
  EXPECT_EQ(Shown(6, kName), QString("鈴木花子"));
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IN (301, 302)"), "0");

  // Copy of a 2 x 2 block goes to the system clipboard.
  view_->setCurrentIndex(view_->IndexOf(5, kBib));
  view_->selectionModel()->select(QItemSelection(view_->IndexOf(5, kBib), view_->IndexOf(6, kName)),
                                  QItemSelectionModel::ClearAndSelect);
  SendKey(view_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("101\t山田太郎\r102\t鈴木花子\r"));

  // Delete clears the selection and saves it.
  SendKey(view_, Qt::Key_Delete);
  EXPECT_EQ(Shown(6, kName), QString());
  EXPECT_EQ(Stored("SELECT IFNULL([競技者名], '(null)') FROM [マスタ_競技者詳細]"
                   " WHERE [所属] = '西高'"),
            "(null)");
}

TEST_F(GridViewTest, CaptionClickSortsAndKeepsTheSpareRowLast) {
  QHeaderView* header = view_->horizontalHeader();
  const int x = header->sectionViewportPosition(kName) + header->sectionSize(kName) / 2;
  Click(header->viewport(), QPoint(x, header->height() / 2));
  EXPECT_EQ(Shown(5, kName), QString("佐藤一郎"));
  EXPECT_EQ(Shown(8, kName), QString());
  EXPECT_EQ(G().TextMatrix(8, kId), "");
  Click(header->viewport(), QPoint(x, header->height() / 2));
  EXPECT_EQ(Shown(5, kName), QString("鈴木花子"));
  EXPECT_EQ(G().TextMatrix(8, kId), "");
}

// A heat-by-lane entry grid as the entry and result views draw theirs: merged heat cells, heat
// bands, status colours, red and blue names and a drop-down list for the roll call.
TEST(GridViewRender, SampleGridWithMergedHeatsColoursAndAnOpenList) {
  using editing::GridModel;
  Database no_db;
  Mod0130::Lock lock;
  QWidget window;
  QtGridEditorHost host(&window);
  editing::GridEditor editor(no_db, lock, host);
  editor.view.CurrentNodeKey = "C2000001";
  auto* view = new GridView(editor, 0, &window);
  // The grid shows the editor's model: it goes before the editor, not with the window after it.
  std::unique_ptr<GridView> view_first(view);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  view->SetGridFontSize(9);

  GridModel& g = editor.vsgGrid(0);
  g.SetRedraw(false);
  g.SetCols(8);
  g.SetRows(5 + 12);
  g.SetFixedRows(5);
  g.SetFixedCols(4);
  g.SetRowHeightTwips(300);
  for (int r = 0; r < 4; ++r) g.SetRowHidden(r, true);
  const int widths[] = {0, 240, 600, 500, 780, 1600, 1500, 700};
  for (int c = 0; c < 8; ++c) g.SetColWidth(c, widths[c]);
  g.SetColumnMeta(0, "", "", "", "", "");
  g.SetColumnMeta(1, "", "X", "", "", "");
  g.SetColumnMeta(2, "組", "X", "2", "#組", "組");
  g.SetColumnMeta(3, "レーン", "X", "2", "", "ﾚｰﾝ");
  g.SetColumnMeta(4, "ナンバー", "N", "6", "", "ナンバー");
  g.SetColumnMeta(5, "競技者名", "S", "20", "", "氏名");
  g.SetColumnMeta(6, "所属", "S", "20", "", "所属");
  g.SetColumnMeta(7, "参考記録", "S", "4", "", "参加");
  for (int c : {2, 3, 4, 7}) g.SetColAlignment(c, editing::GridAlign::kCenterCenter);
  g.SetMergeCol(2, true);
  g.SetColComboList(7, "出場|欠場");
  const char* names[] = {"山田太郎", "鈴木花子", "佐藤一郎", "高橋次郎", "伊藤三郎", "渡辺四郎",
                         "中村五郎", "小林六郎", "加藤七郎", "吉田八郎", "山口九郎", "松本十郎"};
  const uint32_t status[] = {0x80FF80, 0x80FFFF, 0xC8D0D4};
  for (int i = 0; i < 12; ++i) {
    const int r = 5 + i;
    const int heat = i / 4 + 1;
    const int lane = i % 4 + 3;
    const bool typed = i == 6;
    const char* roll = i % 5 == 2 ? "欠場" : "出場";
    g.SetRowText(r, 0,
                 std::to_string(100 + i) + "\t\t" + editor.GetFormat(0, 2, std::to_string(heat)) +
                     "\t" + std::to_string(lane) + "\t" + std::to_string(201 + i) + "\t" +
                     names[i] + "\t" + (heat == 2 ? "西高" : "東高") + "\t" + roll);
    g.SetCellBackColor(
        r, 4, r, 7,
        heat % 2 ? editing::GridColor::kWindowBackground : editing::GridColor::kBandEven);
    g.SetCellForeColor(r, 4, r, 6, typed ? editing::GridColor::kRed : editing::GridColor::kBlue);
    g.SetCellBackColor(r, 7, r, 7, std::string(roll) == "出場" ? 0xC0FFC0 : 0xC0C0FF);
    if (lane == 3) g.SetCellBackColor(r, 2, r, 2, status[heat - 1]);
  }
  g.Select(5, 4, 5, 4);
  g.SetRedraw(true);

  window.resize(520, 330);
  window.show();
  QApplication::processEvents();

  EXPECT_EQ(view->rowSpan(0, 2), 4);
  EXPECT_EQ(view->FrozenView()->rowSpan(4, 2), 4);
  EXPECT_EQ(view->rowSpan(0, 3), 1);

  // The roll-call cell of heat 2, lane 5 opens its list.
  const QModelIndex cell = view->IndexOf(5 + 6, 7);
  view->setCurrentIndex(cell);
  view->setFocus();
  view->edit(cell);
  QApplication::processEvents();
  auto* combo = qobject_cast<QComboBox*>(view->OpenEditor());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), QString("欠場"));
  combo->showPopup();
  QApplication::processEvents();
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());

  QImage shot = window.grab().toImage();
  {
    QPainter p(&shot);
    p.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  // A cell of the even heat band shows its colour.
  const QRect band = view->visualRect(view->IndexOf(5 + 5, 6));
  const QPoint probe =
      view->viewport()->mapTo(&window, QPoint(band.right() - 3, band.center().y()));
  EXPECT_EQ(QColor(shot.pixel(probe)), QColor(0xE0, 0xE0, 0xE0));

  test::TempDir dir;
  QString file = QString::fromStdString((dir.path() / "grid_view_sample.png").string());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    file = QString::fromLocal8Bit(keep) + "/grid_view_sample.png";
  }
  EXPECT_TRUE(shot.save(file));
  combo->hidePopup();
}

}  // namespace
}  // namespace ryvale::gui

namespace ryvale::gui {
namespace {

TEST_F(GridViewTest, TheWindowsMenusAndButtonsRunTheEditor) {
  QMainWindow main;
  MainCommands commands = BuildMainCommands(main);
  host_->SetCommands(&commands);
  ConnectEditCommands(commands, *editor_);
  EXPECT_FALSE(commands.Item("mnuEditUndo")->isEnabled());
  EXPECT_FALSE(commands.Item("mnuPup1DelCpt")->isEnabled()) << "its command is not built yet";

  QGuiApplication::clipboard()->clear();
  view_->clearFocus();
  view_->setFocus();
  EXPECT_FALSE(commands.Item("mnuEditPaste")->isEnabled()) << "nothing to paste at focus time";
  view_->setCurrentIndex(view_->IndexOf(5, kTeam));
  QGuiApplication::clipboard()->setText("北高\r\n");
  ApplyMenuStates(commands, editor_->mnuPup1_Click());  // the pop-up opens
  ASSERT_TRUE(commands.Item("mnuPup1Paste")->isEnabled());
  commands.Item("mnuPup1Paste")->trigger();
  EXPECT_EQ(Shown(5, kTeam), QString("北高"));
  EXPECT_TRUE(commands.Item("mnuEditUndo")->isEnabled());
  EXPECT_TRUE(commands.Button("元に戻す")->isEnabled());
  commands.Button("元に戻す")->trigger();
  EXPECT_EQ(Shown(5, kTeam), QString("東高"));
  EXPECT_FALSE(commands.Item("mnuEditUndo")->isEnabled());

  QGuiApplication::clipboard()->clear();
  ApplyMenuStates(commands, editor_->mnuEdit_Click());
  EXPECT_FALSE(commands.Item("mnuEditPaste")->isEnabled());
  EXPECT_TRUE(commands.Item("mnuEditDelMst")->isEnabled());  // competitor-master view
}

TEST_F(GridViewTest, LargeWritesShowTheProgressPopupWithTheHourglass) {
  host_->ShowSaveProgress(51);
  Frm0050* popup = host_->SaveProgressPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(Px(4680), Px(480)));
  EXPECT_EQ(popup->ProgressBar1->maximum(), 51);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  host_->SaveProgressChanged(7);
  EXPECT_EQ(popup->ProgressBar1->value(), 7);
  host_->HideSaveProgress();
  EXPECT_EQ(host_->SaveProgressPopup(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace ryvale::gui

namespace ryvale::gui {
namespace {

// Forty rows under four fixed columns, in a window too small to show them all.
class GridViewScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.view.CurrentNodeKey = "C4000001";
    view_ = new GridView(editor_, 0, &window_);
    auto* layout = new QHBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    layout->addWidget(checker_);
    editing::GridModel& g = editor_.vsgGrid(0);
    g.SetRedraw(false);
    g.SetCols(10);
    g.SetRows(45);
    g.SetFixedRows(5);
    g.SetFixedCols(4);
    for (int r = 0; r < 4; ++r) g.SetRowHidden(r, true);
    for (int c = 0; c < 10; ++c) {
      g.SetColWidth(c, c == 0 ? 0 : 900);
      g.SetColumnMeta(c, "f", c < 4 ? "X" : "S", "10", "", "c" + std::to_string(c));
    }
    for (int r = 5; r < 45; ++r) g.SetTextMatrix(r, 2, std::to_string(r));
    g.SetRedraw(true);
    checker_model_.setRowCount(40);
    checker_model_.setColumnCount(2);
    checker_->setModel(&checker_model_);
    checker_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->SetScrollCompanion(checker_);
    window_.resize(420, 200);
    window_.show();
    QApplication::processEvents();
  }
  // The grid shows the editor's model: it goes before the editor, not with the window after it.
  void TearDown() override { delete view_; }
  Database no_db_;
  Mod0130::Lock lock_;
  QWidget window_;
  QtGridEditorHost host_{&window_};
  editing::GridEditor editor_{no_db_, lock_, host_};
  GridView* view_ = nullptr;
  QTableView* checker_ = new QTableView(&window_);
  QStandardItemModel checker_model_;
};

TEST_F(GridViewScroll, TheCompanionAndTheFixedColumnsFollowTheFirstVisibleRow) {
  view_->verticalScrollBar()->setValue(10);
  EXPECT_EQ(checker_->verticalScrollBar()->value(), 10);
  EXPECT_EQ(view_->FrozenView()->verticalScrollBar()->value(), 10);
  EXPECT_EQ(editor_.vsgGrid(0).TopRow(), 15);
  checker_->verticalScrollBar()->setValue(3);
  EXPECT_EQ(view_->verticalScrollBar()->value(), 3);
  EXPECT_EQ(editor_.vsgGrid(0).TopRow(), 8);
  editor_.vsgGrid(0).SetTopRow(20);
  EXPECT_EQ(view_->verticalScrollBar()->value(), 15);
  EXPECT_EQ(checker_->verticalScrollBar()->value(), 15);
}

TEST_F(GridViewScroll, FixedColumnsStayAndNoCellHidesUnderThem) {
  QScrollBar* h = view_->horizontalScrollBar();
  ASSERT_GT(h->maximum(), 0);
  h->setValue(h->maximum());
  EXPECT_TRUE(view_->FrozenView()->isVisible());
  EXPECT_EQ(view_->FrozenView()->x(), view_->frameWidth());
  EXPECT_EQ(view_->FrozenView()->width(), 3 * Px(900) + 1);
  // The first movable column comes out from under the fixed ones when it becomes current.
  view_->setCurrentIndex(view_->IndexOf(6, 4));
  EXPECT_GE(view_->visualRect(view_->IndexOf(6, 4)).left(), 3 * Px(900));
}

}  // namespace
}  // namespace ryvale::gui
