// What an official waits for between heats: the print dialog's preview of one heat's results
// (one page) from its key (プレビュー, Alt+V) to the start of the PDF viewer, as the program runs
// it without a session bus (offscreen here; the desktop names its default viewer, a stand-in
// that notes when it starts), against the kept LibreOffice's conversion of the same document
// measured in the same run (target: at most 2x). Every run after one untimed preview, as every
// preview after the program's first; and the first preview of an office started ahead as the
// program starts, asked for once the limit on its start has passed (shortened here to a second),
// as an official previews after a few minutes' work (target: at most 2x the conversion too).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/selection_helpers.h"
#include "gui/output/print_dialog.h"
#include "office/office_instance.h"
#include "office/office_service.h"
#include "office/word_html.h"
#include "output/programme_docx.h"
#include "ranking/ranking_wiring.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

struct Meet {
  ryvale::test::TempDir dir;
  fs::path heat;     // the heat's results as the writer makes them
  fs::path started;  // one line for every start of the viewer: its time in nanoseconds
  int32_t event = 0, round = 0;

  Meet() {
    ryvale::Database db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    ryvale::InstallRankingHooks();
    Mod0190::ReNewEntryRank(db);
    std::tie(event, round) = ryvale::bench::FullestTrackRound(db);
    heat = dir.path() / "heat.docx";
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kResult;
    p.pmlngEventID = event;
    p.pmlngRound = round;
    p.pmstrFilter = "1";
    p.pmblnSogo = true;
    p.pmstrTitle = "競技結果";
    p.pmstrFileName = heat.string();
    ryvale::SelectedEvents = {0};
    if (!Frm9460::Writer(db, p).Timer1_Timer().written) {
      std::fprintf(stderr, "the heat was not written\n");
    }
    ryvale::CompetitionDb = std::move(db);
    // The desktop's default PDF viewer, named by its files as a desktop without a session bus
    // names it: a stand-in that notes when it starts.
    started = dir.path() / "started";
    const fs::path viewer = dir.path() / "viewer";
    std::ofstream(viewer) << "#!/bin/sh\ndate +%s%N >> '" << started.string() << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    const fs::path data = dir.path() / "data";
    const fs::path config = dir.path() / "config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    std::ofstream(data / "applications" / "ryvale-bench-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=viewer\nExec=" << viewer.string() << " %f\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=ryvale-bench-viewer.desktop\n";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  long long Starts() {
    std::ifstream in(started);
    long long n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  long long LastStart() {
    std::ifstream in(started);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return std::atoll(last.c_str());
  }

  // The print dialog on the heat's results, Alt+V, until the viewer starts: the seconds from
  // the key to the viewer's start; negative when it did not start.
  double Preview() {
    ryvale::gui::Frm3070 dialog(ryvale::CompetitionDb, "4");
    dialog.pmlngEventID = event;
    dialog.pmlngRound = round;
    dialog.show();
    dialog.optSelect0->setChecked(true);
    dialog.lstKumi->item(0)->setSelected(true);
    dialog.activateWindow();
    QApplication::processEvents();
    const long long before = Starts();
    QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    const long long key = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              Clock::now().time_since_epoch())
                              .count();
    QKeyEvent alt_v(QEvent::KeyPress, Qt::Key_V, Qt::AltModifier);
    QApplication::sendEvent(focus, &alt_v);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Starts() == before && std::chrono::steady_clock::now() < limit) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    while (dialog.isVisible() && std::chrono::steady_clock::now() < limit) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (Starts() == before) return -1;
    return static_cast<double>(LastStart() - key) / 1e9;
  }

  // A fresh office started ahead, ready, and asked for its first preview once the limit on its
  // start has passed; negative when it did not start or the viewer did not.
  double PreviewAfterIdleStart() {
    using namespace std::chrono_literals;
    ryvale::office::EndOffice();
    const fs::path warmed = ryvale::office::ProgramProfileFolder() / "warm-up.pdf";
    std::error_code ec;
    fs::remove(warmed, ec);
    ryvale::office::AllowOfficeAhead(true);
    ryvale::office::StartOfficeAhead();
    ryvale::office::AllowOfficeAhead(false);
    // Ready once its warm-up document is converted; then idle past its start limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(warmed, ec) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(100ms);
    }
    ryvale::office::SetInstanceLimitsForTesting(1s, {});
    std::this_thread::sleep_for(3s);
    const double seconds = fs::exists(warmed, ec) ? Preview() : -1;
    ryvale::office::SetInstanceLimitsForTesting({}, {});
    return seconds;
  }

  bool Conversion() {
    fs::path pdf;
    return ryvale::office::ConvertToPdf(heat, dir.path(), &pdf).ok;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_PreviewPath(benchmark::State& state) {
  Meet& m = TheMeet();
  if (m.Preview() < 0) state.SkipWithError("the viewer did not start");
  for (auto _ : state) {
    const double seconds = m.Preview();
    if (seconds < 0) state.SkipWithError("the viewer did not start");
    state.SetIterationTime(seconds);
  }
}

void BM_PreviewAfterIdleStart(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    const double seconds = m.PreviewAfterIdleStart();
    if (seconds < 0) state.SkipWithError("the office or the viewer did not start");
    state.SetIterationTime(seconds);
  }
}

void BM_KeptConversion(benchmark::State& state) {
  Meet& m = TheMeet();
  if (!m.Conversion()) state.SkipWithError("the conversion failed");
  for (auto _ : state) {
    if (!m.Conversion()) state.SkipWithError("the conversion failed");
  }
}

BENCHMARK(BM_PreviewPath)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PreviewAfterIdleStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_KeptConversion)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!ryvale::bench::InputThere("preview_path_bench", Mod6000::HeadTemplatePath())) return 0;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ryvale::office::SetProgramsForTesting("", "", "");
  const std::optional<ryvale::bench::Medians> medians =
      ryvale::bench::RunForMedians(argc, argv, 6);
  ryvale::office::EndOffice();
  ryvale::CompetitionDb.Close();
  if (!medians) return 1;
  const double path = ryvale::bench::Median(*medians, "BM_PreviewPath");
  const double idle = ryvale::bench::Median(*medians, "BM_PreviewAfterIdleStart");
  const double kept = ryvale::bench::Median(*medians, "BM_KeptConversion");
  if (path <= 0 || kept <= 0) return 0;
  ryvale::bench::RatioTarget target;
  target.most = 2.0;
  std::printf(
      "preview path: one heat's results (one page) from the print dialog's Alt+V to the viewer's "
      "start %.0f ms, the kept LibreOffice's conversion of it %.0f ms: %.1fx (target: at most "
      "%.1fx, %s)\n",
      path, kept, path / kept, target.most, target.Judge(path / kept));
  if (idle > 0) {
    std::printf(
        "preview path: the first preview after an idle start (an office started ahead, asked once "
        "the limit on its start has passed) %.0f ms: %.1fx the conversion (target: at most %.1fx, "
        "%s)\n",
        idle, idle / kept, target.most, target.Judge(idle / kept));
  }
  return 0;
}
