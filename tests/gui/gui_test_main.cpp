#include <gtest/gtest.h>

#include <QApplication>

#include "support/strict_prompter.h"
#include "views/round_settle.h"

// Widgets need one QApplication for the whole test run.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // Every connection of the tests settles what it writes, as the program's do.
  ryvale::views::InstallRoundSettle();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ryvale::test::StrictPrompterEnvironment);
  return RUN_ALL_TESTS();
}
