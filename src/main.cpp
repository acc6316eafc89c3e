#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "core/version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ryvale");
  QMainWindow window;
  window.setWindowTitle("Ryvale");
  window.statusBar()->showMessage(QString::fromStdString("Ver " + ryvale::VersionText()));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
