// The LibreOffice the program keeps running: it survives being killed or hanging between
// conversions (ended, started again, the conversion done), leaves nothing running when the
// program ends (normally or killed) nor holds its output open, and keeps its memory flat.
// These run the real LibreOffice.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "office/docx_package.h"
#include "office/office_instance.h"
#include "office/office_service.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Proc {
  pid_t pid;
  std::string comm;
  char state;
};

// A file of /proc, "" when it cannot be read: a process of the office may end at any moment, and
// reading the files of one that has just ended fails (ESRCH) rather than giving an end of file.
std::string ProcText(const fs::path& file) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

// The processes of a process group, as /proc shows them (zombies left out).
std::vector<Proc> GroupMembers(int group) {
  std::vector<Proc> found;
  if (group <= 0) return found;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ProcText(it->path() / "stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    int ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group && state != 'Z') {
      found.push_back({std::stoi(name), stat.substr(open + 1, close - open - 1), state});
    }
  }
  return found;
}

pid_t OfficeProcess(int group) {
  for (const Proc& p : GroupMembers(group)) {
    if (p.comm == "soffice.bin") return p.pid;
  }
  return 0;
}

// The memory a process holds of its own in KiB (0 when it has gone): its anonymous pages, in
// memory or swapped out. The pages of its libraries are left out: the system drops and reads them
// again as other programs need memory, so that they follow the machine's load, not the process.
long OwnMemoryKib(pid_t pid) {
  std::istringstream in(ProcText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  long kib = 0;
  while (std::getline(in, line)) {
    if (line.rfind("RssAnon:", 0) == 0) kib += std::stol(line.substr(8));
    if (line.rfind("VmSwap:", 0) == 0) kib += std::stol(line.substr(7));
  }
  return kib;
}

bool GroupGoneWithin(int group, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!GroupMembers(group).empty()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A .docx of one paragraph.
void WriteDocx(const fs::path& file, const std::string& text) {
  Mod6001::ZipEntries(
      file,
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+"
        "xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
        "PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
       {"_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
        "<w:r><w:t>" +
            text + "</w:t></w:r></w:p></w:body></w:document>"}});
}

// The wait for an answer on a made-up clock: the office's processor time as a function of the
// seconds since the request, sampled whenever the watch asks. Given up about a minute after the
// last work, whenever that was, and after half an hour of work in any case.
TEST(AnswerWatchTest, AHangIsJudgedFromTheLastWorkSeen) {
  const struct {
    const char* what;
    std::function<long long(double)> ticks;  // used by the office after so many seconds
    double earliest, latest;                 // when it is given up
  } cases[] = {
      {"never works", [](double) { return 0LL; }, 60, 61},
      {"loads for a second, then hangs",
       [](double t) { return static_cast<long long>(std::min(t, 1.0) * 100); }, 61, 63},
      {"works 59 s, then hangs",
       [](double t) { return static_cast<long long>(std::min(t, 59.0) * 100); }, 119, 121},
      {"works 5 minutes, then hangs",
       [](double t) { return static_cast<long long>(std::min(t, 300.0) * 100); }, 360, 362},
      {"a tick every 50 s", [](double t) { return static_cast<long long>(t / 50); }, 1800, 1802},
      {"works on and on", [](double t) { return static_cast<long long>(t * 100); }, 1800, 1802},
  };
  using Clock = office::AnswerWatch::Clock;
  const Clock::time_point asked{};
  for (const auto& c : cases) {
    office::AnswerWatch watch(asked, 0, 60s, 30min);
    double gave_up = -1;
    for (int samples = 0; samples < 100000 && gave_up < 0; ++samples) {
      const Clock::time_point now = watch.NextSample();
      const double t = std::chrono::duration<double>(now - asked).count();
      if (!watch.StillWorking(now, c.ticks(t))) gave_up = t;
    }
    EXPECT_GE(gave_up, c.earliest) << c.what;
    EXPECT_LE(gave_up, c.latest) << c.what;
  }
}

class KeptOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    document_ = dir_.path() / "heat.docx";
    WriteDocx(document_, "100m 1組");
  }
  void TearDown() override {
    office::EndOffice();
    office::SetProgramsForTesting("", "", "");
    office::SetInstanceLimitsForTesting({}, {});
    WorkFolder = saved_folder_;
  }
  // A conversion to PDF that must work.
  void Convert() {
    fs::path pdf;
    const office::ActionResult r = office::ConvertToPdf(document_, dir_.path(), &pdf);
    EXPECT_TRUE(r.ok) << r.message;
    std::error_code ec;
    EXPECT_GT(fs::file_size(pdf, ec), 0u);
  }
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  TempDir dir_;
  ScriptedPrompter prompter_;
  fs::path saved_folder_;
  fs::path document_;
};

TEST_F(KeptOfficeTest, TheOfficeKilledBetweenTwoConversionsIsStartedAgainForTheSecond) {
  // What is killed: LibreOffice itself, the keeper, or both at once.
  const struct {
    const char* what;
    bool office;
    bool keeper;
  } cases[] = {{"office", true, false}, {"keeper", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    Convert();
    const int group = office::InstanceGroupForTesting();
    const pid_t soffice = OfficeProcess(group);
    ASSERT_GT(soffice, 0) << c.what << ": the first conversion leaves LibreOffice running";
    // The next conversion goes to the running office: no new start.
    Convert();
    EXPECT_EQ(office::InstanceGroupForTesting(), group) << c.what;
    EXPECT_EQ(OfficeProcess(group), soffice) << c.what;

    if (c.office) ::kill(soffice, SIGKILL);
    if (c.keeper) ::kill(group, SIGKILL);
    std::this_thread::sleep_for(200ms);
    Convert();
    const pid_t now = OfficeProcess(office::InstanceGroupForTesting());
    EXPECT_GT(now, 0) << c.what;
    EXPECT_NE(now, soffice) << c.what;
    // A keeper that was killed is replaced; one whose office alone was killed may start the
    // office again itself.
    if (c.keeper) {
      EXPECT_NE(office::InstanceGroupForTesting(), group) << c.what;
      EXPECT_TRUE(GroupGoneWithin(group, 60s)) << c.what << ": the old office is gone";
    }
  }
}

// An office that ends while nobody converts (it crashed, the system ended it) is started again
// by its keeper at once, so that the next conversion finds it running; a start that fails (as
// one may on a busy machine) is tried again rather than left to the next conversion.
TEST_F(KeptOfficeTest, AnOfficeThatEndedWhileIdleIsStartedAgainBeforeTheNextConversion) {
  for (const bool first_start_again_fails : {false, true}) {
    SCOPED_TRACE(first_start_again_fails ? "the first start again fails" : "started again");
    const fs::path starts = dir_.path() / "starts";
    fs::remove(starts);
    office::SetProgramsForTesting(
        Script("soffice", "echo >> '" + starts.string() + "'\n" +
                              (first_start_again_fails
                                   ? "[ \"$(wc -l < '" + starts.string() + "')\" = 2 ] && exit 1\n"
                                   : "") +
                              "exec soffice \"$@\""),
        "", "");
    office::SetKeptOfficeForTesting(true);
    Convert();
    const int group = office::InstanceGroupForTesting();
    const pid_t soffice = OfficeProcess(group);
    ASSERT_GT(soffice, 0);
    const uint64_t keepers = office::KeeperStartsForTesting();
    ::kill(soffice, SIGKILL);
    const auto limit = Clock::now() + 180s;
    pid_t again = 0;
    while (Clock::now() < limit) {
      again = OfficeProcess(group);
      if (again > 0 && again != soffice) break;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_NE(again, soffice);
    EXPECT_GT(again, 0) << "no office was started before a conversion asked for one";
    Convert();
    EXPECT_EQ(office::InstanceGroupForTesting(), group);
    EXPECT_EQ(office::KeeperStartsForTesting(), keepers);
    office::EndOffice();
  }
}

// An office converts a small document of the program's faces once it has started, so that the
// operator's first document finds the import, the layout and the export loaded, and again after
// a while without work (a second here), so that they stay in memory.
TEST_F(KeptOfficeTest, AnOfficeConvertsItsWarmUpDocumentAtItsStartAndAfterAWhileIdle) {
  ::setenv("RYVALE_WARM_AFTER", "1", 1);
  Convert();
  ::unsetenv("RYVALE_WARM_AFTER");
  const fs::path warmed = office::ProgramProfileFolder() / "warm-up.pdf";
  std::error_code ec;
  ASSERT_TRUE(fs::exists(warmed, ec)) << "converted before the first conversion";
  const auto first = fs::last_write_time(warmed, ec);
  const auto limit = Clock::now() + 180s;
  while (Clock::now() < limit && fs::last_write_time(warmed, ec) == first) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(fs::last_write_time(warmed, ec), first) << "not converted again while idle";
  Convert();
}

// An office started ahead that said it was ready long before the first conversion is ready
// then: the limit on its start bounds the start alone, and the conversion goes to it.
TEST_F(KeptOfficeTest, AnOfficeReadyLongBeforeTheFirstConversionConvertsItWithoutANewStart) {
  const uint64_t keepers = office::KeeperStartsForTesting();
  office::StartKeptOffice();
  const int group = office::InstanceGroupForTesting();
  ASSERT_GT(group, 0);
  // It says "ready" once it has converted its warm-up document.
  const fs::path warmed = office::ProgramProfileFolder() / "warm-up.pdf";
  const auto limit = Clock::now() + 300s;
  std::error_code ec;
  while (!fs::exists(warmed, ec) && Clock::now() < limit) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(warmed, ec)) << "the office did not start";
  // The start limit shortened, and long past when the conversion comes.
  office::SetInstanceLimitsForTesting(1s, {});
  std::this_thread::sleep_for(5s);
  Convert();
  EXPECT_EQ(office::KeeperStartsForTesting() - keepers, 1u) << "the office was started again";
  EXPECT_EQ(office::InstanceGroupForTesting(), group);
}

// After its share of conversions an office is replaced: the new one starts beside it while it
// converts on, so that no conversion waits for a start.
TEST_F(KeptOfficeTest, AnOfficeDueForReplacementConvertsOnWhileItsSuccessorStarts) {
  Convert();
  const int group = office::InstanceGroupForTesting();
  const pid_t first = OfficeProcess(group);
  ASSERT_GT(first, 0);
  const uint64_t keepers = office::KeeperStartsForTesting();
  bool side_by_side = false;
  for (int n = 0; n < 150 && !side_by_side; ++n) {
    Convert();
    int offices = 0;
    for (const Proc& p : GroupMembers(group)) offices += p.comm == "soffice.bin";
    side_by_side = offices >= 2;
  }
  EXPECT_TRUE(side_by_side) << "the successor started beside the office converting";
  const auto limit = Clock::now() + 180s;
  while (Clock::now() < limit && ::kill(first, 0) == 0) {
    Convert();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(::kill(first, 0), 0) << "the old office ended once its successor took over";
  EXPECT_GT(OfficeProcess(group), 0);
  EXPECT_EQ(office::KeeperStartsForTesting(), keepers);
}

TEST_F(KeptOfficeTest, AnOfficeThatDoesNotAnswerIsEndedStartedAgainAndTheConversionDone) {
  Convert();
  const int group = office::InstanceGroupForTesting();
  const pid_t soffice = OfficeProcess(group);
  ASSERT_GT(soffice, 0);
  office::SetInstanceLimitsForTesting({}, 5s);
  ::kill(soffice, SIGSTOP);  // it hangs: alive, but never answers
  // The caller's windows are kept painted all the while.
  int turns = 0;
  const auto start = Clock::now();
  fs::path pdf;
  const office::ActionResult r =
      office::ConvertToPdf(document_, dir_.path(), &pdf, [&turns] { ++turns; });
  const auto took = Clock::now() - start;
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_GE(took, 5s) << "the hanging office was waited for as long as allowed";
  EXPECT_GT(turns, 1);
  EXPECT_NE(office::InstanceGroupForTesting(), group);
  EXPECT_TRUE(GroupGoneWithin(group, 60s)) << "the hanging office was ended";
}

TEST_F(KeptOfficeTest, AnOfficeThatNeverAnswersIsGivenUpAndTheOneShotsReasonShown) {
  // Started as the kept office it hangs; started for one conversion it fails and says why.
  const fs::path pids = dir_.path() / "pids";
  const fs::path kept = dir_.path() / "kept";
  office::SetProgramsForTesting(
      Script("soffice", "case \"$*\" in *--accept=*) echo $$ >> '" + kept.string() +
                            "'; exec sleep 300;; esac\necho $$ >> '" + pids.string() +
                            "'\necho 'Error: source file could not be loaded' >&2; exit 81"),
      "", "");
  office::SetKeptOfficeForTesting(true);
  // Short limits, so that the test does not wait long for an office that never answers: on a
  // busy machine the keeper may be given up before it got as far as starting its office, so the
  // starts are counted where the program makes them.
  office::SetInstanceLimitsForTesting(2s, 2s);
  const uint64_t keepers_before = office::KeeperStartsForTesting();
  fs::path pdf;
  const office::ActionResult r = office::ConvertToPdf(document_, dir_.path(), &pdf);
  EXPECT_FALSE(r.ok);
  // A document LibreOffice cannot load fails again: no advice to try again.
  EXPECT_EQ(r.message,
            "PDFに変換できませんでした。\nLibreOfficeでPDFに変換できませんでした（終了コード 81）。"
            "\nLibreOffice の応答: Error: source file could not be loaded");
  // Two kept starts, given up, then the one-shot; none of them still running.
  EXPECT_EQ(office::KeeperStartsForTesting() - keepers_before, 2u);
  EXPECT_EQ(office::InstanceGroupForTesting(), 0);
  const auto read_pids = [](const fs::path& file) {
    std::ifstream in(file);
    std::vector<pid_t> out;
    for (pid_t p; in >> p;) out.push_back(p);
    return out;
  };
  std::vector<pid_t> started = read_pids(pids);
  EXPECT_EQ(started.size(), 1u) << "the one-shot started once";
  const std::vector<pid_t> kept_offices = read_pids(kept);
  EXPECT_LE(kept_offices.size(), 2u);
  started.insert(started.end(), kept_offices.begin(), kept_offices.end());
  for (pid_t p : started) {
    const std::string text = ProcText("/proc/" + std::to_string(p) + "/stat");
    EXPECT_TRUE(text.empty() || text.find(") Z ") != std::string::npos) << p << " " << text;
  }
}

// The program (a child process here) converts once, then ends normally or is killed; either
// way its LibreOffice is gone soon after, and its output is closed as soon as it has ended.
TEST_F(KeptOfficeTest, NothingOfTheOfficeOutlivesTheProgram) {
  for (const bool killed : {false, true}) {
    int ready[2], go[2], output[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(output), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(output[0]);
      ::dup2(output[1], 1);
      ::dup2(output[1], 2);
      ::close(output[1]);
      fs::path pdf;
      const bool ok = office::ConvertToPdf(document_, dir_.path(), &pdf).ok;
      const int group = ok ? office::InstanceGroupForTesting() : 0;
      (void)!::write(ready[1], &group, sizeof group);
      char c;
      (void)!::read(go[0], &c, 1);  // killed while it waits, or told to end
      std::exit(0);                 // the program's normal end, static destructors and all
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(output[1]);
    int group = 0;
    ASSERT_EQ(::read(ready[0], &group, sizeof group), static_cast<ssize_t>(sizeof group));
    ::close(ready[0]);
    ASSERT_GT(group, 0) << "the child converted through the kept office";
    ASSERT_GT(OfficeProcess(group), 0);
    if (killed) ::kill(child, SIGKILL);
    if (!killed) (void)!::write(go[1], "e", 1);
    ::close(go[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(killed ? WIFSIGNALED(status) : WIFEXITED(status));
    // Its output reaches its end: nothing it started holds it open.
    pollfd p{output[0], POLLIN, 0};
    char buf[256];
    bool closed = false;
    const auto deadline = Clock::now() + 60s;
    while (!closed && Clock::now() < deadline) {
      if (::poll(&p, 1, 100) > 0) closed = ::read(output[0], buf, sizeof buf) == 0;
    }
    ::close(output[0]);
    EXPECT_TRUE(closed) << (killed ? "killed" : "ended");
    EXPECT_TRUE(GroupGoneWithin(group, 60s)) << (killed ? "killed" : "ended");
  }
}

// The processor time a process group has used, in clock ticks.
long long GroupTicks(int group) {
  long long ticks = 0;
  for (const Proc& p : GroupMembers(group)) {
    const std::string stat = ProcText("/proc/" + std::to_string(p.pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int n = 0; n < 11 && rest >> field; ++n) {
    }
    long long utime = 0, stime = 0;
    rest >> utime >> stime;
    ticks += utime + stime;
  }
  return ticks;
}

// Whether the child ended within a bound long enough for any load (killed after it when not).
bool EndedWithin(pid_t child, std::chrono::seconds bound, int* status) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    const pid_t w = ::waitpid(child, status, WNOHANG);
    if (w == child) return true;
    if (w < 0 && errno != EINTR) return false;
    if (Clock::now() > deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, status, 0);
  return false;
}

// The program (a child process here) opens a meet, which starts its LibreOffice in the
// background, and converts nothing; once the office has started (and said so), the program ends
// normally or is killed. Its office goes either way, and the normal end is the keeper's own: the
// program gives it ten minutes here, and it ends long before, on the end of its input.
TEST_F(KeptOfficeTest, AnOfficeThatNeverConvertedEndsWithTheProgram) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      office::SetInstanceLimitsForTesting({}, {}, 10min);
      office::AllowOfficeAhead(true);
      office::StartOfficeAhead();
      const int group = office::InstanceGroupForTesting();
      (void)!::write(ready[1], &group, sizeof group);
      char c;
      (void)!::read(go[0], &c, 1);
      std::exit(0);  // the program's normal end, static destructors and all
    }
    ::close(ready[1]);
    ::close(go[0]);
    int group = 0;
    ASSERT_EQ(::read(ready[0], &group, sizeof group), static_cast<ssize_t>(sizeof group));
    ::close(ready[0]);
    ASSERT_GT(group, 0);
    // Started: LibreOffice runs and has gone quiet (the keeper says "ready" then).
    const auto limit = Clock::now() + 300s;
    long long ticks = -1;
    for (;;) {
      ASSERT_LT(Clock::now(), limit) << "LibreOffice did not settle";
      std::this_thread::sleep_for(1500ms);
      const long long now = GroupTicks(group);
      if (OfficeProcess(group) > 0 && now == ticks) break;
      ticks = now;
    }
    if (killed) ::kill(child, SIGKILL);
    if (!killed) (void)!::write(go[1], "e", 1);
    ::close(go[1]);
    int status = 0;
    EXPECT_TRUE(EndedWithin(child, 120s, &status)) << "the program waited out its grace";
    EXPECT_TRUE(killed ? WIFSIGNALED(status) : WIFEXITED(status));
    EXPECT_TRUE(GroupGoneWithin(group, 60s));
    if (HasFailure()) ::kill(-group, SIGKILL);
  }
}

// A program closed just before another starts on the same work folder may still be ending (its
// office goes first): the new one waits for it and takes over the profile used before, whose
// office starts in a few seconds, rather than a new profile, whose first start takes about 15.
// A program that works on keeps its profile, and the new one takes the next. The first program
// is a child process here; the new one is this test.
TEST_F(KeptOfficeTest, ANewProgramTakesOverTheProfileOfOneThatIsEnding) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ending" : "working on");
    WorkFolder = dir_.path() / (ending ? "ending" : "working");
    fs::create_directories(WorkFolder);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(held[0]);
      ::close(go[1]);
      const bool first = office::ProgramProfileFolder() == WorkFolder / "LibreOfficeProfile";
      if (ending) office::EndOffice();  // the program's end has begun
      (void)!::write(held[1], &first, sizeof first);
      if (ending) {
        std::this_thread::sleep_for(1s);  // and takes a moment more
      } else {
        char c;
        (void)!::read(go[0], &c, 1);
      }
      std::exit(0);
    }
    ::close(held[1]);
    ::close(go[0]);
    bool first = false;
    ASSERT_EQ(::read(held[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ::close(held[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(office::ProgramProfileFolder(),
              WorkFolder / (ending ? "LibreOfficeProfile" : "LibreOfficeProfile2"));
    // An ending program reads nothing more and may be gone already: a write to it would end
    // this test by SIGPIPE.
    if (!ending) (void)!::write(go[1], "e", 1);
    ::close(go[1]);
    int status = 0;
    EXPECT_TRUE(EndedWithin(child, 120s, &status));
  }
  EXPECT_FALSE(fs::exists(WorkFolder / "LibreOfficeProfile2"));
}

// A document of pages that each begin with a heading on a page of its own (the third runs over
// onto a page more), a table of rows on each, and the page number in the footer from page 3.
void WriteLongDocx(const fs::path& file, int pages) {
  std::string body;
  for (int page = 1; page <= pages; ++page) {
    body += "<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>";
    if (page > 1) body += "<w:r><w:br w:type=\"page\"/></w:r>";
    body += "<w:r><w:t>一般男子 100m 第" + std::to_string(page) + "頁</w:t></w:r></w:p>";
    body += "<w:tbl><w:tblPr><w:tblStyle w:val=\"T02\"/></w:tblPr>";
    for (int row = 1; row <= (page == 3 ? 80 : 12); ++row) {
      body += "<w:tr><w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>" +
              std::to_string(row) + " 選手" + std::to_string(page * 100 + row) +
              " 第１高校 10.34</w:t></w:r></w:p></w:tc></w:tr>";
    }
    body += "</w:tbl>";
  }
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
      body +
      "<w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId9\"/>"
      "<w:pgSz w:w=\"11907\" w:h=\"16840\" w:code=\"9\"/><w:pgMar w:top=\"617\" "
      "w:right=\"907\" w:bottom=\"660\" w:left=\"907\" w:header=\"284\" w:footer=\"380\" "
      "w:gutter=\"0\"/><w:pgNumType w:start=\"3\"/></w:sectPr></w:body></w:document>";
  Mod6001::ZipEntries(file, Mod6001::PackageEntries(document, true));
}

// The pages of a PDF drawn as images (pdftoppm), in order.
std::vector<std::string> PageImages(const fs::path& pdf, const fs::path& folder) {
  fs::create_directories(folder);
  const ProgramRun run =
      RunProgram({"pdftoppm", "-r", "50", "-png", pdf.string(), (folder / "p").string()}, 120s);
  EXPECT_TRUE(run.finished && run.exit_code == 0) << run.error_output;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> images;
  for (const fs::path& f : files) images.push_back(Mod6001::ReadFileBytes(f));
  return images;
}

// A long document goes to three offices in sections and comes back as one PDF whose pages are
// the whole document's, numbers and all, the conversion's stages told as they are done.
TEST_F(KeptOfficeTest, ALongDocumentConvertedInSectionsSideBySideHasTheWholeDocumentsPages) {
  const fs::path programme = dir_.path() / "programme.docx";
  WriteLongDocx(programme, 7);
  struct Reset {
    ~Reset() { office::SetSideBySideForTesting(0, 0); }
  } reset;
  office::SetSideBySideForTesting(3, static_cast<size_t>(-1));  // too long a share: whole
  fs::create_directories(dir_.path() / "whole");
  fs::path whole;
  ASSERT_TRUE(office::ConvertToPdf(programme, dir_.path() / "whole", &whole).ok);

  office::SetSideBySideForTesting(3, 1);
  fs::create_directories(dir_.path() / "sides");
  std::vector<std::pair<int, int>> stages;
  fs::path joined;
  // The side offices start at the first conversion in sections; the kept one converts what
  // they are not ready for. Once they run, each takes its share.
  const auto limit = Clock::now() + 300s;
  bool all_took_part = false;
  while (!all_took_part && Clock::now() < limit) {
    stages.clear();
    const office::ActionResult r =
        office::ConvertToPdf(programme, dir_.path() / "sides", &joined, {},
                             [&stages](int done, int total) { stages.emplace_back(done, total); });
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<int> shares = office::SectionsByOfficeForTesting();
    all_took_part = shares.size() == 3 && std::count(shares.begin(), shares.end(), 0) == 0;
  }
  EXPECT_TRUE(all_took_part);
  // Six sections (two for each office), each laid out and stored: twelve stages, one by one.
  ASSERT_EQ(stages.size(), 13u);
  for (size_t i = 0; i < stages.size(); ++i) {
    EXPECT_EQ(stages[i], std::make_pair(static_cast<int>(i), 12)) << i;
  }

  const std::vector<std::string> expected = PageImages(whole, dir_.path() / "whole-pages");
  const std::vector<std::string> got = PageImages(joined, dir_.path() / "joined-pages");
  EXPECT_EQ(expected.size(), 8u) << "seven headings, one page running over";
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == expected[i]) << "page " << i + 1;
}

TEST_F(KeptOfficeTest, TwoHundredConversionsLeaveTheOfficesMemoryFlat) {
  // Measured while one office runs: while a fresh one starts beside it, which of the two is
  // which cannot be told from outside.
  long settled = 0, highest = 0;
  int measured = 0;
  for (int n = 1; n <= 200; ++n) {
    Convert();
    const int group = office::InstanceGroupForTesting();
    int offices = 0;
    for (const Proc& p : GroupMembers(group)) offices += p.comm == "soffice.bin";
    if (offices != 1) continue;
    const long kib = OwnMemoryKib(OfficeProcess(group));
    if (kib == 0) continue;
    if (n >= 10 && settled == 0) {
      settled = kib;
    } else if (settled > 0) {
      highest = std::max(highest, kib);
      ++measured;
    }
  }
  ASSERT_GT(settled, 0);
  EXPECT_GT(measured, 20);
  EXPECT_LT(highest - settled, 48 * 1024) << "settled at " << settled << " KiB";
}

}  // namespace
}  // namespace ryvale::test
