#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QStringList>
#include <QTranslator>

#include "app/startup.h"
#include "core/file_utils.h"
#include "gui/app/main_window.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/late_failures.h"
#include "gui/core/qt_prompter.h"
#include "gui/core/twips.h"
#include "office/office_service.h"
#include "ranking/ranking_wiring.h"
#include "views/round_settle.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ryvale");
  // Qt's own dialogs (file dialogs, standard buttons) speak the operators' language.
  QTranslator qt_japanese;
  if (qt_japanese.load(QLocale(QLocale::Japanese), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_japanese);
  }
  ryvale::gui::QtPrompter prompter;
  ryvale::SetPrompter(&prompter);
  Mod0000::InstallGuiUtilities();
  ryvale::office::AllowOfficeAhead(true);
  ryvale::gui::ShowLateOfficeFailures();
  ryvale::InstallRankingHooks();
  ryvale::views::InstallRoundSettle();

  ryvale::app::StartupEnv env;
  env.program_folder = QCoreApplication::applicationDirPath().toStdString();
  env.app_data = Mod0000::SystemFolderPath(Mod0000::kCsidlAppData);
  env.my_documents = Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    env.screen_width_twips = screen->size().width() * ryvale::gui::kTwipsPerPixel;
    env.screen_height_twips = screen->size().height() * ryvale::gui::kTwipsPerPixel;
  }

  // The command line is one path; a path with blanks given without quotes arrives in pieces.
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const QString command_line = args.join(' ');

  int rc = 0;
  {
    Frm0000 window(env, command_line);
    prompter.SetOwner(&window);
    window.ShowAsPlaced();
    rc = app.exec();
    prompter.SetOwner(nullptr);
  }
  ryvale::gui::ShowLateOfficeFailures(false);
  ryvale::SetPrompter(nullptr);
  ryvale::office::EndOffice();
  return rc;
}
