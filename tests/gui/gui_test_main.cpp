#include <gtest/gtest.h>

#include <QApplication>

#include "support/strict_prompter.h"

// Widgets need one QApplication for the whole test run.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ryvale::test::StrictPrompterEnvironment);
  return RUN_ALL_TESTS();
}
