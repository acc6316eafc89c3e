// Outside text (paths, names, file contents) is shown as it is, never read as markup.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/core/progress_widget.h"
#include "gui/core/qt_prompter.h"
#include "gui/window_test_support.h"
#include "support/build_paths.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(PlainText, MessageBoxesShowMarkupLiterally) {
  ryvale::gui::QtPrompter prompter;
  const char* texts[] = {
      "データファイル'/tmp/<img src=\"file:///etc/passwd\">.qrl'が見つかりません。",
      "<b>x</b>",
      "<a href=\"http://example.com\">ここ</a>\r次の行",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Qt::mightBeRichText(U(text).split('\r').first()));
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      format = label->textFormat();
      shown = label->text();
      ryvale::test::Shot(*box, "plain_message_box.png");
      box->accept();
    });
    prompter.Message(text, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical, "");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, ryvale::gui::MessageToDisplay(text));
  }
}

// Every message box goes through the prompter, which shows its text as plain text: no other code
// makes one (a static QMessageBox::critical would read "/dev/<b>x</b>" as markup).
TEST(PlainText, OnlyThePrompterMakesMessageBoxes) {
  namespace fs = std::filesystem;
  const fs::path sources = fs::path(RYVALE_SOURCE_DIR) / "src";
  const fs::path prompter = sources / "gui" / "core" / "qt_prompter.cpp";
  std::vector<std::string> uses;
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(sources)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    ++files;
    if (e.path() == prompter) continue;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (line.find("QMessageBox") != std::string::npos) {
        uses.push_back(fs::relative(e.path(), sources).string() + ":" + std::to_string(n));
      }
    }
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(uses.empty()) << ::testing::PrintToString(uses);
}

TEST(PlainText, TheProgressPopupShowsAPathLiterally) {
  ctlProgress progress;
  for (QLabel* label : progress.findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
}

}  // namespace
