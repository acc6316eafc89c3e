// The arrows between the folders of src/ point down: core at the bottom, the areas that read and
// show the meet above it (ranking, editing, explorer, views, programme, devices, office, output),
// the areas that bring files in or make the meet over (exchange, maintenance, setup) above those,
// app above all areas, and the Qt code above all of them in the same order (gui/core, the gui
// areas, gui/app). A file that includes a header of a folder above its own fails here with its
// line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/build_paths.h"

namespace {

namespace fs = std::filesystem;

// The level of a path under src/ ("views/main_views.h", "gui/app/main_window.h", "main.cpp").
int Level(const std::string& rel) {
  const size_t slash = rel.find('/');
  if (slash == std::string::npos) return 7;  // src/main.cpp
  const std::string area = rel.substr(0, slash);
  if (area == "gui") {
    const std::string rest = rel.substr(slash + 1);
    const size_t sub = rest.find('/');
    const std::string gui_area = sub == std::string::npos ? "" : rest.substr(0, sub);
    return gui_area == "core" ? 4 : gui_area == "app" ? 6 : 5;
  }
  if (area == "core") return 0;
  if (area == "app") return 3;
  return area == "exchange" || area == "maintenance" || area == "setup" ? 2 : 1;
}

TEST(IncludeLayering, TheLevelsOfTheFolders) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"core/database.h", "views/main_views.h"},
      {"output/excel/field_input.h", "exchange/athlete_rows.h"},
      {"views/athlete_rows.h", "setup/event_save.h"},
      {"devices/slit_video.h", "maintenance/rebuild.h"},
      {"exchange/csv_import.h", "app/startup.h"},
      {"output/writer_ports.h", "app/startup.h"},
      {"app/startup.h", "gui/core/twips.h"},
      {"gui/core/twips.h", "gui/views/order_buttons.h"},
      {"gui/views/order_buttons.h", "gui/app/main_window.h"},
      {"gui/app/main_window.h", "main.cpp"},
  };
  for (const Case& c : cases) EXPECT_LT(Level(c.lower), Level(c.upper)) << c.lower;
  EXPECT_EQ(Level("views/main_views.h"), Level("output/web/quick_results_watcher.h"));
  for (const char* lower :
       {"ranking/x.h", "editing/x.h", "explorer/x.h", "programme/x.h", "devices/x.h", "office/x.h"})
    EXPECT_EQ(Level(lower), Level("views/main_views.h")) << lower;
  EXPECT_EQ(Level("exchange/csv_import.h"), Level("setup/event_save.h"));
  EXPECT_EQ(Level("gui/views/order_buttons.h"), Level("gui/output/text_dialogs.h"));
}

TEST(IncludeLayering, NoFileUnderSrcIncludesAHeaderOfAFolderAboveItsOwn) {
  const fs::path src = fs::path(RYVALE_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+/[^"]+)")re");
  size_t files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    const std::string rel = e.path().lexically_relative(src).generic_string();
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[1].str();
      if (Level(header) <= Level(rel)) continue;
      ADD_FAILURE() << rel << ":" << n << " includes " << header << ", a folder above its own";
    }
  }
  EXPECT_GT(files, 500u);
}

}  // namespace
