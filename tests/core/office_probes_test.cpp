#include "core/office_probes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(OfficeProbes, VersionTextCheck) {
  struct Case {
    const char* text;
    double minimum;
    bool passes;
  } cases[] = {
      {"16.0", 9, true},      {"8.0", 9, false},       {"9", 9, true},
      {"", 9, false},         {"abc", 9, false},       {" 12.5x", 9, true},
      {"7.4.7.2", 3.3, true}, {"24.2.7.2", 3.3, true}, {"3.3.0.4", 3.3, true},
      {"3.2.1", 3.3, false},  {".5", 0.5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes::VersionPasses(c.text, c.minimum), c.passes) << '"' << c.text << '"';
  }
}

TEST(OfficeProbes, VersionIsTakenFromTheLibreOfficeLine) {
  struct Case {
    const char* output;
    const char* version;
  } cases[] = {
      {"LibreOffice 7.4.7.2 40(Build:2)\n", "7.4.7.2"},
      {"javaldx: Could not find a Java Runtime Environment!\r\n"
       "LibreOffice 24.2.7.2 420(Build:2)\r\n",
       "24.2.7.2"},
      {"LibreOfficeDev 7.6.0.0.alpha0 abc\n", "7.6.0.0.alpha0"},
      {"LibreOffice \r\n", ""},
      {"OpenOffice 4.1.14\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes::VersionFromSofficeOutput(c.output), c.version) << c.output;
  }
}

TEST(OfficeProbes, ArgumentsReachTheProgramUnchangedWithNoShell) {
  ProgramRun run = RunProgram({"printf", "%s|", "a b", "$(echo x);*", "'q'"}, 5s);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "a b|$(echo x);*|'q'|");
}

class OfficeProbesWithFakeSoffice : public ::testing::Test {
 protected:
  void TearDown() override { probes::SetSofficeForTesting(""); }
  std::string Script(const char* name, const std::string& body) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
};

TEST_F(OfficeProbesWithFakeSoffice, AMissingOrHangingProgramGivesNoVersionAndNoHang) {
  ProgramRun missing = RunProgram({"ryvale-no-such-program"}, 5s);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(probes::LibreOfficeVersion("ryvale-no-such-program"), "");
  EXPECT_EQ(probes::LibreOfficeVersion((dir_.path() / "soffice").string()), "");

  // It prints a version but never ends, and leaves a child holding its output open.
  std::string hanging = Script("soffice-hangs", "echo 'LibreOffice 7.4.7.2'\nsleep 30 &\nsleep 30");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(probes::LibreOfficeVersion(hanging, 300ms), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(OfficeProbesWithFakeSoffice, ChecksPassOrShowTheirMessage) {
  struct Case {
    const char* output;
    bool passes;
  } cases[] = {
      {"LibreOffice 7.4.7.2 40(Build:2)", true},
      {"LibreOffice 3.2.1 OOO320m19", false},
      {"", false},
  };
  for (const Case& c : cases) {
    probes::SetSofficeForTesting(Script("soffice", std::string("echo '") + c.output + "'"));
    prompter_.messages.clear();
    EXPECT_EQ(Mod0200::CheckWord(), c.passes) << c.output;
    EXPECT_EQ(Mod0200::CheckExcel(), c.passes) << c.output;
    if (c.passes) {
      EXPECT_TRUE(prompter_.messages.empty());
      EXPECT_EQ(Mod0190::WordVersion(), "7.4.7.2");
    } else {
      ASSERT_EQ(prompter_.messages.size(), 2u);
      EXPECT_EQ(prompter_.messages[0].text, probes::kOfficeMissingMessage);
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
      EXPECT_EQ(prompter_.messages[0].title, "");  // the application's title
    }
  }
  probes::SetSofficeForTesting((dir_.path() / "not-installed").string());
  prompter_.messages.clear();
  EXPECT_FALSE(Mod0200::CheckWord());
  EXPECT_EQ(prompter_.messages.size(), 1u);

  EXPECT_EQ(Mod0200::AccessVersion(), "");
  EXPECT_FALSE(Mod0200::CheckAccess());
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].text, "Access2000以上がインストールされていません");
}

}  // namespace
}  // namespace ryvale
