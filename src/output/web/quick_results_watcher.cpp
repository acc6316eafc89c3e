#include "output/web/quick_results_watcher.h"

#include <filesystem>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/schema.h"
#include "core/settings_values.h"

namespace Frm9490 {

int64_t LastCheckId(ryvale::Database& db) {
  // A file of an older schema logs no marks: as an empty log.
  if (!ryvale::schema::Keeps(db, ryvale::schema::LaterPart::kCheckLog)) return -1;
  return db.QueryInt("SELECT MAX([ID]) FROM [ログ_チェック日時] WHERE [チェック種類] IN (0, 1)")
      .value_or(-1);
}

bool Watcher::Timer1_Timer() {
  return ryvale::Traced("Frm9490.Timer1_Timer", false, [&] {
    const int64_t last = LastCheckId(db_);
    if (last == mlngLastCheckID) {
      progress_.Reset();
      return false;
    }
    mlngLastCheckID = last;
    HTML_Output();
    return true;
  });
}

Frm6120::RunOutcome Watcher::HTML_Output() {
  return ryvale::Traced("Frm9490.HTML_Output", Frm6120::RunOutcome{}, [&] {
    const std::string file = ryvale::BatchSettings.SokuhoFile;
    const std::string folder = Mod0000::PathFolder(file);
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      progress_.SetMsg(kPathMissing);
      progress_.SetFileName(file);
      return Frm6120::RunOutcome{};
    }
    Frm6120::Writer writer(db_, Frm6120::QuickResultsParams(file, &progress_));
    return writer.Timer1_Timer();
  });
}

}  // namespace Frm9490
