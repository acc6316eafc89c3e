#include "setup/about_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "core/office_probes.h"
#include "explorer/main_menu_table.h"
#include "support/temp_dir.h"

namespace ryvale::setup {
namespace {

using namespace std::chrono_literals;

// Waits until the probes have finished `steps` steps (false only when they hang: the bound is far
// beyond any load).
bool WaitForSteps(const OfficeProbes& probes, int steps) {
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (probes.Steps() < steps) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(AboutBox, Texts) {
  EXPECT_EQ(VersionLabel(), "バージョン 2025.2.0");
  EXPECT_EQ(TitleYearLabel(), "2025年度版");
  EXPECT_EQ(
      DescriptionLabel(),
      "アプリケーションの説明\r\n"
      "本アプリケーションは陸上競技の競技会における記録の処理作業を支援するためのツールです。");
  EXPECT_NE(std::string(kAboutDisclaimer).find("無保証"), std::string::npos);
}

TEST(AboutBox, OfficeVersionLineGrowsStepByStep) {
  struct Case {
    int steps;
    const char* word;
    const char* excel;
    const char* access;
    const char* line;
  };
  const Case cases[] = {
      {0, "7.4", "7.4", "", ""},
      {1, "7.4", "7.4", "", "Word Ver:7.4"},
      {2, "7.4", "7.4", "", "Word Ver:7.4  Excel Ver:7.4"},
      {3, "7.4", "", "16.0", "Word Ver:7.4  Excel Ver:  Access Ver:16.0"},
      {3, "", "", "", "Word Ver:  Excel Ver:  Access Ver:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OfficeVersionLine(c.steps, c.word, c.excel, c.access), c.line);
  }
}

TEST(AboutBox, TheIconRevealsTenSpecialMenuItemsOfTheMainMenu) {
  const auto items = HiddenSpecialItems();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "mnuSpecialCertif");
  EXPECT_EQ(items[6], "mnuSpetialHoshu");
  EXPECT_EQ(items.back(), "mnuSpecialTimeTable");
  for (std::string_view name : items) {
    const explorer::MenuEntry* entry = explorer::FindMenuEntry(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->parent, "mnuSpecial") << name;
  }
  for (std::string_view stays : {"mnuSpecialFinal", "mnuSpecialBar1", "mnuSpecialCheck"}) {
    EXPECT_EQ(std::find(items.begin(), items.end(), stays), items.end()) << stays;
  }
}

TEST(AboutBox, ProbesRunInOrderOffTheCallersThread) {
  const auto caller = std::this_thread::get_id();
  std::atomic<int> order{0};
  std::atomic<bool> on_caller{false};
  auto probe = [&](int expected, const char* version) {
    return [&, expected, version] {
      if (std::this_thread::get_id() == caller) on_caller = true;
      EXPECT_EQ(order++, expected);
      return std::string(version);
    };
  };
  OfficeProbes probes(probe(0, "7.4.7.2"), probe(1, ""), probe(2, "x"));
  EXPECT_EQ(probes.Steps(), 0);
  EXPECT_EQ(probes.Line(), "");
  probes.Start();
  probes.Start();  // once only
  ASSERT_TRUE(WaitForSteps(probes, 3));
  EXPECT_TRUE(probes.Done());
  EXPECT_FALSE(on_caller);
  EXPECT_EQ(probes.Line(), "Word Ver:7.4.7.2  Excel Ver:  Access Ver:x");
}

TEST(AboutBox, ClosingStopsTheProbesThatHaveNotStarted) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> first_started{false};
  std::atomic<int> later_calls{0};
  OfficeProbes probes(
      [&] {
        first_started = true;
        gate.wait();
        return std::string("7.4");
      },
      [&] { return ++later_calls, std::string("7.4"); },
      [&] { return ++later_calls, std::string(); });
  probes.Start();
  while (!first_started) std::this_thread::sleep_for(1ms);
  probes.Close();
  release.set_value();
  // The running probe finishes; nothing after it starts.
  ASSERT_TRUE(WaitForSteps(probes, 1));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(later_calls, 0);
  EXPECT_EQ(probes.Steps(), 1);
}

TEST(AboutBox, ProbeThatThrowsReportsAMissingProgram) {
  OfficeProbes probes([]() -> std::string { throw std::runtime_error("no office"); },
                      [] { return std::string("7.4"); }, [] { return std::string(); });
  probes.Start();
  ASSERT_TRUE(WaitForSteps(probes, 3));
  EXPECT_EQ(probes.Line(), "Word Ver:  Excel Ver:7.4  Access Ver:");
}

TEST(AboutBox, DefaultProbesAskLibreOffice) {
  test::TempDir dir;
  const auto soffice = dir.path() / "soffice";
  {
    std::ofstream script(soffice);
    script << "#!/bin/sh\necho 'LibreOffice 7.4.7.2 40(Build:2)'\n";
  }
  ::chmod(soffice.c_str(), 0755);
  probes::SetSofficeForTesting(soffice.string());
  {
    OfficeProbes probes;
    probes.Start();
    ASSERT_TRUE(WaitForSteps(probes, 3));
    EXPECT_EQ(probes.Line(), "Word Ver:7.4.7.2  Excel Ver:7.4.7.2  Access Ver:");
  }
  probes::SetSofficeForTesting((dir.path() / "missing").string());
  {
    OfficeProbes probes;
    probes.Start();
    ASSERT_TRUE(WaitForSteps(probes, 3));
    EXPECT_EQ(probes.Line(), "Word Ver:  Excel Ver:  Access Ver:");
  }
  probes::SetSofficeForTesting("");
}

}  // namespace
}  // namespace ryvale::setup
