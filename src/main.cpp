#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "core/version.h"
#include "gui/core/qt_prompter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ryvale");
  ryvale::gui::QtPrompter prompter;
  ryvale::SetPrompter(&prompter);

  QMainWindow window;
  prompter.SetOwner(&window);
  window.setWindowTitle("Ryvale");
  window.statusBar()->showMessage(QString::fromStdString("Ver " + ryvale::VersionText()));
  window.resize(1024, 700);
  window.show();
  int rc = app.exec();
  ryvale::SetPrompter(nullptr);
  return rc;
}
