// The repair of a damaged competition (SQLite, or Jet when the bytes say so): whatever bytes the
// file holds, the rebuild into a new file either makes a target that passes integrity_check and
// holds only UTF-8 text or makes none, the damaged file untouched and no work file left. An input
// holding a rollback journal's header at a multiple of 512 bytes is a file with the journal a
// killed writer left beside it: the repair writes neither.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "fuzz_support.h"
#include "import_fuzz_support.h"
#include "maintenance/rebuild.h"

namespace {

using namespace ryvale;

class Window : public maintenance::RebuildWindow {
 public:
  ProgressPanel& Progress() override { return panel_; }
  void AppendMessage(const std::string& line) override {
    FUZZ_CHECK(fuzz::IsValidUtf8(line), "a line of the list that is no UTF-8");
  }
  std::optional<std::string> AskTarget(const maintenance::TargetDialog&) override {
    return std::nullopt;
  }

 private:
  ProgressPanel panel_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  fuzz_import::SetUpOnce();
  const fuzz::FileWithJournal input =
      fuzz::SplitAtJournal(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto [program, meets] = fuzz_import::FreshMeetFolders();
  const fs::path damaged = meets / "meet.qrl";
  const fs::path journal = meets / "meet.qrl-journal";
  fuzz::WriteFile(damaged, input.file);
  if (!input.journal.empty()) fuzz::WriteFile(journal, input.journal);
  const fs::path target = meets / "再構築-meet.qrl";

  Mod0070::ResetForTesting();
  {
    Window window;
    maintenance::RebuildSetup setup;
    setup.source = damaged;
    setup.program_folder = program;
    setup.repair = true;
    maintenance::Rebuild job(window, setup);
    job.pstrFileName = target.string();
    const maintenance::RebuildOutcome outcome = job.Timer1_Timer();
    FUZZ_CHECK((outcome == maintenance::RebuildOutcome::kDone) == fs::exists(target),
               "a rebuild that says otherwise than the file it left");
  }
  FUZZ_CHECK(fuzz::ReadFile(damaged) == input.file, "the damaged file was written to");
  FUZZ_CHECK(input.journal.empty() || fuzz::ReadFile(journal) == input.journal,
             "the damaged file's journal was written to");
  if (fs::exists(target)) {
    Database db(target, Database::Mode::kReadOnly);
    FUZZ_CHECK(db.QueryText("PRAGMA integrity_check") == "ok", "a rebuilt file that is damaged");
    FUZZ_CHECK(db.QueryText("SELECT [更新日] FROM [更新日]") == "2010/01/01",
               "a rebuilt file of another schema");
    FUZZ_CHECK(fuzz_import::TextIsUtf8(db), "a rebuilt file holding text that is no UTF-8");
  }
  for (const auto& e : fs::directory_iterator(meets)) {
    const std::string name = e.path().filename().string();
    FUZZ_CHECK(name == "meet.qrl" || name == "再構築-meet.qrl" ||
                   (name == "meet.qrl-journal" && !input.journal.empty()),
               "a work file left beside the target");
  }
  for (const auto& e : fs::directory_iterator(WorkFolder)) {
    FUZZ_CHECK(e.path().filename().string().rfind("TEMP", 0) != 0,
               "a work file left in the work folder");
  }
  return 0;
}
