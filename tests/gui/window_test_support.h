#pragma once
// What the window tests share: keys sent to a widget, clicks, letting queued events run, answering
// modal dialogs, screenshots, a program folder (template and settings file) with a competition
// "県選手権.qrl" made from it, a fixture on that competition, and the globals a window opened
// without the main window uses.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/competition_file.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

inline void SendKey(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// How many lines a stand-in program's log holds: one per job it was sent.
inline int LinesIn(const std::filesystem::path& log) {
  std::ifstream in(log);
  return static_cast<int>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

inline void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A click (or, twice, a double click) at `at` in `target` as the window system delivers it to the
// window: the clicked widget takes the focus first, a window activated by it gets the click.
inline void ClickAt(QWidget* target, QPoint at, bool twice = false) {
  QWindow* window = target->window()->windowHandle();
  const QPoint in_window = target->mapTo(target->window(), at);
  if (twice) {
    QTest::mouseDClick(window, Qt::LeftButton, {}, in_window);
  } else {
    QTest::mouseClick(window, Qt::LeftButton, {}, in_window);
  }
  Settle();
}

// Answers the next modal dialog of type D once it is up (the command that opens it does not
// return before it closes). A dialog of another type still up after two minutes of looking (as
// long as the suite waits for a slow start elsewhere: on a busy machine the work before the dialog
// can take long) is refused, so that a test fails instead of hanging.
template <typename D, typename F>
void WhenModal(F answer, int tries = 12000) {
  QTimer::singleShot(10, [answer = std::move(answer), tries]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* d = dynamic_cast<D*>(modal)) {
      answer(*d);
      return;
    }
    if (tries > 0) {
      WhenModal<D>(std::move(answer), tries - 1);
      return;
    }
    char* name = abi::__cxa_demangle(typeid(D).name(), nullptr, nullptr, nullptr);
    ADD_FAILURE() << "no " << (name ? name : typeid(D).name()) << " came up";
    std::free(name);
    if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
  });
}

// Chooses `file` in a file box and accepts it once the box holds that choice: Qt's own box reads
// its folder in the background and, on a busy machine, may still hold the file it came up on
// when a file not there yet is chosen.
inline void ChooseInFileBox(QFileDialog& box, const std::filesystem::path& file,
                            int tries = 12000) {
  const QString wanted = QString::fromStdString(file.string());
  box.selectFile(wanted);
  // Qt leaves the name box alone while it has the focus, which it has where no window manager
  // moves it: the name is typed there, as the operator would.
  if (box.selectedFiles() != QStringList{wanted}) {
    auto* name = box.findChild<QLineEdit*>("fileNameEdit");
    if (name && QDir(box.directory()) == QDir(QString::fromStdString(file.parent_path().string())))
      name->setText(QString::fromStdString(file.filename().string()));
  }
  if (box.selectedFiles() == QStringList{wanted} || tries <= 0) {
    static_cast<QDialog&>(box).accept();
    return;
  }
  QTimer::singleShot(10, &box, [&box, file, tries] { ChooseInFileBox(box, file, tries - 1); });
}

// Runs f on whatever modal dialog comes up first.
inline void WhenAnyModal(std::function<void(QWidget*)> f) {
  QTimer::singleShot(0, [f] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      WhenAnyModal(f);
      return;
    }
    f(modal);
  });
}

// The pixels of `area` in `img` darker than mid grey: text drawn there.
inline int DarkPixels(const QImage& img, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

// Types text into cell (row, col) of the main grid as the operator does: the first key opens the
// editor, Enter commits.
inline void TypeInto(Frm0000& w, int row, int col, const QString& text) {
  gui::GridView* v = w.vsgGrid0;
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(row, col));
  SendKey(v, text[0].unicode() < 128 ? text[0].toUpper().unicode() : 0, text.left(1));
  QWidget* editor = v->OpenEditor();
  ASSERT_NE(editor, nullptr);
  for (QChar c : text.mid(1)) SendKey(editor, c.unicode() < 128 ? c.toUpper().unicode() : 0, c);
  SendKey(editor, Qt::Key_Return);
  Settle();
}

// Whether cell (row, col) of a grid shows its text whole, as the table view paints it: the column
// less its grid line and the item's text margins on both sides.
inline bool ShowsWhole(QTableView& v, const QModelIndex& index) {
  const QString text = index.data().toString();
  const int margin = v.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &v) + 1;
  const int room = v.columnWidth(index.column()) - (v.showGrid() ? 1 : 0) - 2 * margin;
  return QFontMetricsF(v.font()).horizontalAdvance(text) <= room;
}
inline bool ShowsWhole(gui::GridView& v, int row, int col) {
  return ShowsWhole(v, v.IndexOf(row, col));
}
// Whether the caption of column col shows whole.
inline bool CaptionWhole(gui::GridView& v, int col) {
  return v.horizontalHeader()->sectionSizeHint(col) <= v.columnWidth(col);
}

// A stand-in program `name` in folder that runs the shell `body`; its path.
inline std::string StandIn(const std::filesystem::path& folder, const std::string& name,
                           const std::string& body) {
  const std::filesystem::path p = folder / name;
  std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  return p.string();
}
// A stand-in LibreOffice in folder that converts at once: it writes a PDF of the name asked for
// into the folder asked for (--outdir DIR FILE are its last arguments).
inline std::string QuickSoffice(const std::filesystem::path& folder) {
  return StandIn(folder, "soffice",
                 "for a; do last2=$last1; last1=$a; done\n"
                 "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"");
}

// Renders `w`; kept as `name` in $RYVALE_SCREENSHOTS when that is set.
inline void Shot(QWidget& w, const char* name) {
  const QImage img = w.grab().toImage();
  ASSERT_FALSE(img.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) img.save(QString(keep) + "/" + name);
}

// Fills env with folders under root, writes the template and a settings file placing the window
// at 15000 x 10500 twips with the given splitter, and returns a new competition named 県選手権.
inline std::filesystem::path PrepareProgramFolder(app::StartupEnv& env,
                                                  const std::filesystem::path& root, int splitter) {
  namespace fs = std::filesystem;
  Mod0070::ResetForTesting();
  RecentFiles = {};
  env.program_folder = root / "prog";
  env.app_data = root / "data";
  env.my_documents = root / "docs";
  env.screen_width_twips = 1024 * 15;
  env.screen_height_twips = 768 * 15;
  fs::create_directories(env.program_folder);
  fs::create_directories(env.my_documents);
  schema::CreateTemplateFile(env.program_folder / "Shell.qrl");
  std::ofstream(env.program_folder / "QUARLE.ini", std::ios::binary)
      << "[Settings]\r\nMainLeft=0\r\nMainTop=0\r\nMainWidth=15000\r\nMainHeight=10500\r\n"
         "Splitter="
      << splitter << "\r\n";
  const fs::path file = root / "県選手権.qrl";
  fs::copy_file(env.program_folder / "Shell.qrl", file);
  Database(file).Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', '県選手権')");
  return file;
}

// The main window on the competition `file`, shown and active, its explorer expanded.
inline std::unique_ptr<Frm0000> OpenExpanded(const app::StartupEnv& env,
                                             const std::filesystem::path& file) {
  auto w = std::make_unique<Frm0000>(env, QString::fromStdString(file.string()));
  w->ShowAsPlaced();
  w->activateWindow();
  Settle();
  w->treExplorer->expandAll();
  Settle();
  return w;
}

// The competitor master 3 "高校" the views' events use.
inline void AddHighSchoolMaster(Database& db) {
  db.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (3, '高校', 1)");
}

// The men's track event `id` (`name`, at `order` in the explorer, on master 3) with a 予選 and a
// 決勝 of one heat of eight lanes each: bib first_bib + lane in each lane, named 選手<bib> of
// 東高校.
inline void AddHeatAndFinal(Database& db, int id, int order, const std::string& name,
                            int first_bib) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
      " [タイム表示], [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0],"
      " [組数2], [レーン数2], [ラウンド呼称2])"
      " VALUES (?, ?, '男子', ?, 0, 0, 0, 3, 1, 8, '予選', 1, 8, '決勝')",
      id, order, name);
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  for (const int16_t round : {0, 2}) ASSERT_TRUE(Mod0120::Entry_Add0(db, id, round, 0, 1, 8));
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = ? + [レーン], [競技者名] = '選手' ||"
      " (? + [レーン]), [所属] = '東高校' WHERE [種目ID] = ?",
      first_bib, first_bib, id);
}

// The men's relay `id` (`name`, at `order` in the explorer, on master 3): a 決勝 of one heat of
// eight teams チーム1 .. チーム8 in their lanes, without runners.
inline void AddRelayFinal(Database& db, int id, int order, const std::string& name) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
      " VALUES (?, ?, '男子', ?, 1, 0, 0, 3, 1, 8, '決勝')",
      id, order, name);
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  ASSERT_TRUE(Mod0120::Entry_Add0(db, id, 0, 1, 1, 8));
  db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン] WHERE [種目ID] = ?",
             id);
}

// The men's long jump `id` (at `order` in the explorer, on master 3, its wind measured or not):
// four jumpers 301 .. 304 of 東高校 in trial order.
inline void AddLongJump(Database& db, int id, int order, bool wind) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [風計測], [使用マスタID]) VALUES (?, ?, '男子', '走幅跳', 2, 0, ?, 3)",
      id, order, wind ? 1 : 0);
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  for (int trial = 1; trial <= 4; ++trial) {
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [マスタ外]) VALUES (?, ?, ?, ?, '東高校', 1)",
        id, trial, 300 + trial, "跳躍" + std::to_string(trial));
  }
}

// The men's 400m final (event 16, on master 3, on 05/19), one heat of eight: bibs 101-108 named
// 選手<bib> of 東高校 in lanes 1-8.
inline void Add400mFinal(Database& db) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
      " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2], [日付2])"
      " VALUES (16, 1, '男子', '400m', 0, 0, 0, 3, 1, 8, '決勝', '05/19')");
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (16)");
  ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 2, 0, 1, 8));
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
      " (100 + [レーン]), [所属] = '東高校' WHERE [種目ID] = 16");
}

// The lanes of that final's places 1-8 as stored, "" for none: "4,5,3,,,,,".
inline std::string FinalLanes(const std::filesystem::path& file) {
  return Database(file)
      .QueryText(
          "SELECT GROUP_CONCAT(IFNULL([レーン], ''), ',') FROM (SELECT [レーン] FROM"
          " [マスタ_トラック記録] WHERE [種目ID] = 16 AND [ラウンド] = 2 ORDER BY [画面表示順])")
      .value_or("");
}

// A test of the main window on the competition file_ of PrepareProgramFolder; the competition
// the window opened is closed after each test.
class MeetWindowTest : public ::testing::Test {
 protected:
  // Prepares the folder with the given splitter; the connection is for the test's own rows.
  Database Prepare(int splitter) {
    file_ = PrepareProgramFolder(env_, dir_.path(), splitter);
    return Database(file_);
  }
  void TearDown() override { app::DBDisConnect(); }
  std::unique_ptr<Frm0000> Open() { return OpenExpanded(env_, file_); }
  // The view of node `key`, as a click on it in the explorer draws it.
  static void Select(Frm0000& w, const char* key) {
    w.Nav().treExplorer_NodeClick(key);
    Settle();
  }

  TempDir dir_;
  app::StartupEnv env_;
  std::filesystem::path file_;
};

// Points the work folder, the settings file "QUARLE.ini" and the schema version at `folder` for
// a window tested without the main window, and puts them back at the end of the test.
class WorkFolderScope {
 public:
  explicit WorkFolderScope(const std::filesystem::path& folder)
      : folder_(WorkFolder), ini_(SettingsFile.FileName()), schema_(SchemaVersion) {
    Mod0070::ResetForTesting();
    WorkFolder = folder;
    SchemaVersion = schema::kCurrentSchemaDate;
    SettingsFile.SetFileName(folder / "QUARLE.ini");
  }
  ~WorkFolderScope() {
    WorkFolder = folder_;
    SettingsFile.SetFileName(ini_);
    SchemaVersion = schema_;
    Mod0070::ResetForTesting();
  }
  WorkFolderScope(const WorkFolderScope&) = delete;
  WorkFolderScope& operator=(const WorkFolderScope&) = delete;

 private:
  std::filesystem::path folder_, ini_;
  std::string schema_;
};

// A window tested without the main window on a new meet file ("meet.qrl", tables and template
// rows) in a folder of its own, which is also the default folder for the length of the test.
class MeetDialogTest : public ::testing::Test {
 protected:
  MeetDialogTest() {
    DefaultFolder = dir_.path();
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  ~MeetDialogTest() override { DefaultFolder = saved_default_; }

  TempDir dir_;
  WorkFolderScope scope_{dir_.path()};
  Database db_;
  ScriptedPrompter prompter_;
  std::filesystem::path saved_default_ = DefaultFolder;
};

}  // namespace ryvale::test
