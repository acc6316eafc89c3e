// The quick-results page as a browser reads it: headless Chromium decodes the Shift-JIS page
// (① and ～ included), keeps every text of the competition as text, and shows the status
// colours. Skipped where Chromium is not installed (scripts/install-deps installs it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/web_meet.h"

extern char** environ;

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// The browser's standard output for the arguments; nullopt when it could not run.
std::optional<std::string> Chromium(const fs::path& profile, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"timeout",
                                   "90",
                                   "chromium",
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--no-first-run",
                                   "--user-data-dir=" + profile.string()};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

bool HaveChromium() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(dir) / "chromium")) return true;
  }
  return false;
}

class WebChromiumTest : public WebTest {
 protected:
  // The page of kind `kind` (with its index) written to `name`; its address.
  std::string WritePage(int kind, const char* name) {
    Frm6120::Params p = Kind(kind);
    p.pmblnIndex = true;
    const fs::path page = dir_.path() / name;
    std::ofstream(page, std::ios::binary) << PageBytes(p);
    return "file://" + page.string();
  }
};

TEST_F(WebChromiumTest, TheBrowserReadsTheQuickResultsPageAsWritten) {
  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
  BuildWebMeet(*this);
  const std::string url = WritePage(Frm6120::kTimeTableResult, "Sokuho.htm");

  const std::optional<std::string> dom = Chromium(dir_.path() / "profile", {"--dump-dom", url});
  ASSERT_TRUE(dom.has_value());
  for (const char* shown :
       {// The page decoded as CP932: Japanese text, ① and ～ of the names.
        "<title>第1回 &lt;記録会&gt; &amp; \"春\"</title>", "伊藤 ① 春",
        "【1組】<font color=\"red\"><b>結果</b></font>(+1.2ｍ)<br>",
        // Texts of the competition stay text.
        "<td>&lt;b&gt;&amp;\"'</td>", "10.45 q<br>&lt;/table&gt;</td>",
        // The status cells with their colours.
        "<td bgcolor=\"lightyellow\">競技中</td>", "<td bgcolor=\"lightpink\">完了</td>",
        "<td bgcolor=\"silver\">未入力</td>"}) {
    EXPECT_NE(dom->find(shown), std::string::npos) << shown << "\n" << *dom;
  }
  // No element came from a name or a remark.
  EXPECT_EQ(dom->find("<b>&amp;"), std::string::npos);
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    Chromium(dir_.path() / "profile",
             {"--window-size=900,2200", std::string("--screenshot=") + keep + "/Sokuho.png", url});
  }
}

// The results page of a meet part run as a browser reads it: the women's 400m final stands under
// its own title though its heats hold nothing, and every link of the index leads to an anchor of
// the page; events not begun are not in the index.
TEST_F(WebChromiumTest, TheBrowserFindsEveryLinkOfAPartRunMeetAndEachResultUnderItsTitle) {
  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
  BuildPartRunMeet(*this);
  const std::string url = WritePage(Frm6120::kResult, "result.htm");
  const std::optional<std::string> dom = Chromium(dir_.path() / "profile", {"--dump-dom", url});
  ASSERT_TRUE(dom.has_value());
  const auto values = [&](const std::string& open) {
    std::vector<std::string> out;
    for (size_t at = dom->find(open); at != std::string::npos; at = dom->find(open, at + 1)) {
      const size_t from = at + open.size();
      out.push_back(dom->substr(from, dom->find('"', from) - from));
    }
    return out;
  };
  const std::vector<std::string> names = values("<a name=\"");
  const std::vector<std::string> links = values("<a href=\"#");
  EXPECT_EQ(links.size(), 2u + 2u) << "the index's two events and two back links\n" << *dom;
  for (const std::string& target : links) {
    EXPECT_NE(std::find(names.begin(), names.end(), target), names.end()) << target << *dom;
  }
  EXPECT_EQ(dom->find("走高跳"), std::string::npos);
  EXPECT_EQ(dom->find("５０００ｍ"), std::string::npos);
  // The heading above the final's results is the 400m's.
  const size_t result = dom->find("決 勝一");
  ASSERT_NE(result, std::string::npos);
  const size_t heading = dom->rfind("<h2>", result);
  ASSERT_NE(heading, std::string::npos);
  EXPECT_NE(dom->substr(heading, result - heading).find("一般女子 ４００ｍ</a> 決勝"),
            std::string::npos)
      << dom->substr(heading, result - heading);
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    Chromium(dir_.path() / "profile",
             {"--window-size=900,1200", std::string("--screenshot=") + keep + "/result.png", url});
  }
}

}  // namespace
}  // namespace ryvale::test
