#pragma once
// What the main-window tests share: keys sent to a widget, letting queued events run, and a
// program folder (template and settings file) with a competition "県選手権.qrl" made from it.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/recent_files.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/app/main_window.h"

namespace ryvale::test {

inline void SendKey(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

inline void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Fills env with folders under root, writes the template and a settings file placing the window
// at 15000 x 10500 twips with the given splitter, and returns a new competition named 県選手権.
inline std::filesystem::path PrepareProgramFolder(app::StartupEnv& env,
                                                  const std::filesystem::path& root,
                                                  int splitter) {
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

}  // namespace ryvale::test
