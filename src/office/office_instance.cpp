#include "office/office_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "office/docx_package.h"

extern char** environ;

namespace fs = std::filesystem;

namespace ryvale::office {

namespace {

// Debian's interpreter, the one python3-uno is built for (a python3 earlier in PATH may not be).
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kKeeperFileName = "office_keeper.py";
// LibreOffice's start-up on a busy machine, with room to spare.
constexpr std::chrono::milliseconds kStartLimit{90000};
// An office that has used no processor time for this long while converting does not answer. One
// that is working (a programme of hundreds of pages takes minutes) is waited for up to kLongest.
constexpr std::chrono::milliseconds kAnswerLimit{60000};
constexpr std::chrono::minutes kLongest{30};
// How often the office's processor time is looked at while a conversion runs.
constexpr std::chrono::milliseconds kSampleEvery{1000};
// How long a normal end may take before the keeper's group is killed. Short: under a desktop
// session LibreOffice can take longer than any grace to terminate, and the program's process
// would linger that long after its window closed; a killed office is a path the keeper already
// takes after a crash (every document is closed after its conversion, so nothing is lost).
constexpr std::chrono::milliseconds kEndGrace{1500};
constexpr std::chrono::milliseconds kWaitSlice{20};
constexpr int kProfileSlots = 16;
// How long a program waits for the profile of a program that is ending (its office goes with it
// within a few seconds): a profile used before starts in a few seconds, a new one takes about 15.
constexpr std::chrono::milliseconds kTakeOverWait{10000};
// What a profile's lock file says while its holder is ending; empty while it works.
constexpr char kEndingMark[] = "ending\n";

struct Limits {
  std::chrono::milliseconds start = kStartLimit;
  std::chrono::milliseconds answer = kAnswerLimit;
  std::chrono::milliseconds end = kEndGrace;
};
Limits& TheLimits() {
  static Limits l;
  return l;
}

std::vector<int> g_shares;  // the sections each office stored in the last conversion by sections
std::atomic<bool> g_kept_used{true};

std::string& Soffice() {
  static std::string program = "soffice";
  return program;
}

// A file the build places beside the executable; empty when it is not there.
fs::path BesideExecutable(const char* name) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path file = exe.parent_path() / name;
  return fs::is_regular_file(file, ec) ? file : fs::path();
}

fs::path KeeperScript() { return BesideExecutable(kKeeperFileName); }

// The fontconfig file shipped beside the executable: the documents' Japanese office faces mapped
// onto the installed IPA faces, then the system's configuration. Without it the Latin letters and
// digits come out in a wider face than the writers' fit rule reckons with, and numbers wrap.
fs::path FontMappingFile() { return BesideExecutable(kFontMappingFileName); }

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

// The processor time (in clock ticks) the processes of a process group have used so far.
long long GroupCpuTicks(int group) {
  long long ticks = 0;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int fd = ::open((it->path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) continue;
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p) continue;
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime.
    char state = 0;
    long ppid = 0, pgrp = 0;
    unsigned long long skip = 0, utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%c %ld %ld %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &state,
                    &ppid, &pgrp, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &utime,
                    &stime) == 13 &&
        pgrp == group) {
      ticks += static_cast<long long>(utime + stime);
    }
  }
  return ticks;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Tells programs started meanwhile whether this profile's holder is ending (true) or works on.
void MarkProfile(int lock, bool ending) {
  if (lock < 0 || ::ftruncate(lock, 0) != 0 || !ending) return;
  (void)!::pwrite(lock, kEndingMark, sizeof kEndingMark - 1, 0);
}

bool MarkedEnding(int lock) {
  char text[sizeof kEndingMark] = {};
  const ssize_t n = ::pread(lock, text, sizeof text - 1, 0);
  return n == static_cast<ssize_t>(sizeof kEndingMark - 1) && std::strcmp(text, kEndingMark) == 0;
}

// The lock of an open profile lock file: at once, or, when its holder is ending, once it has gone.
bool TakeLock(int lock) {
  if (::flock(lock, LOCK_EX | LOCK_NB) == 0) return true;
  if (!MarkedEnding(lock)) return false;
  const auto until = std::chrono::steady_clock::now() + kTakeOverWait;
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) return true;
  }
  return false;
}

}  // namespace

// Sampled often, not once per limit: work seen at a check a limit after the request may have
// been done in its first second, and the hang that followed would be waited for twice.
AnswerWatch::AnswerWatch(Clock::time_point asked, long long ticks, std::chrono::milliseconds limit,
                         std::chrono::milliseconds longest)
    : asked_(asked),
      worked_(asked),
      next_(asked + std::min(limit, kSampleEvery)),
      used_(ticks),
      limit_(limit),
      longest_(longest) {}

bool AnswerWatch::StillWorking(Clock::time_point now, long long ticks) {
  if (now < next_) return true;
  if (ticks > used_) {
    used_ = ticks;
    worked_ = now;
  }
  if (now - worked_ >= limit_ || now - asked_ >= longest_) return false;
  next_ = std::min({now + kSampleEvery, worked_ + limit_, asked_ + longest_});
  return true;
}

namespace {

// The profile folder this program holds, by the work folder it was taken in.
struct Profile {
  fs::path base;    // the work folder's LibreOfficeProfile it was chosen for
  fs::path folder;  // the one held
  int lock = -1;
};

class Keeper {
 public:
  ~Keeper() { End(); }

  bool Running() const { return pid_ > 0; }
  int Group() const { return pid_; }
  uint64_t Starts() const { return starts_; }
  bool Ready() const { return ready_; }
  int Socket() const { return socket_; }

  // Starts the keeper (it starts LibreOffice, and converts the warm-up document when one is
  // given); false with the reason when it cannot be started.
  bool Start(const fs::path& profile, int lock, const fs::path& warm_up, std::string* why) {
    End();
    const fs::path script = KeeperScript();
    if (script.empty()) {
      *why = std::string(kKeeperFileName) + " がありません。";
      return false;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      *why = "socketpair failed";
      return false;
    }
    const fs::path log = profile / "keeper.log";
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    MarkProfile(lock, false);
    const int lock_copy = lock >= 0 ? ::fcntl(lock, F_DUPFD_CLOEXEC, 10) : -1;
    const std::string pipe_name =
        "ryvale-" + std::to_string(::getpid()) + "-" + std::to_string(++starts_) + "-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    std::vector<std::string> argv{kPython, script.string(), SofficeProgram(),
                                  "file://" + profile.generic_string(), pipe_name};
    if (!warm_up.empty()) argv.push_back(warm_up.string());
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    if (log_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The keeper holds the profile too, until it has ended its office.
    if (lock_copy >= 0) posix_spawn_file_actions_adddup2(&actions, lock_copy, 3);
    // A process group of its own (so that it can be ended with everything it started), and
    // the signal state of a plain process, whatever the GUI has blocked or ignored.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> extra = ConverterEnvironment();
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) {
      const std::string_view entry(*e);
      bool replaced = false;
      for (const std::string& x : extra) {
        const size_t eq = x.find('=');
        replaced = replaced || entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1);
      }
      if (!replaced) env.push_back(*e);
    }
    for (const std::string& x : extra) env.push_back(const_cast<char*>(x.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, kPython, &actions, &attr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(sv[1]);
    if (log_fd >= 0) ::close(log_fd);
    if (lock_copy >= 0) ::close(lock_copy);
    if (rc != 0) {
      ::close(sv[0]);
      *why = std::string(kPython) + " を起動できません。";
      return false;
    }
    pid_ = pid;
    owner_ = ::getpid();
    socket_ = sv[0];
    ready_ = false;
    buffer_.clear();
    started_at_ = std::chrono::steady_clock::now();
    return true;
  }

  // Waits for the keeper's "ready"; false with the reason when it failed or took too long.
  bool WaitReady(const WaitHook& waiting, std::string* why) {
    if (ready_) return true;
    std::string line;
    const auto deadline = started_at_ + TheLimits().start;
    if (!ReadLine(deadline, waiting, &line)) {
      *why = line.empty() ? "LibreOfficeが" + std::to_string(TheLimits().start.count() / 1000) +
                                "秒たっても起動しませんでした。"
                          : line;
      Kill();
      return false;
    }
    if (line == "ready") return ready_ = true;
    *why = line.rfind("fail ", 0) == 0 ? line.substr(5) : line;
    Kill();
    return false;
  }

  // One conversion; the answer's outcome as the keeper gave it, kUnavailable when it went away
  // or gave no answer in time (the keeper is then ended).
  InstanceAnswer Convert(const fs::path& source, const fs::path& target, const char* kind,
                         const WaitHook& waiting) {
    const std::string id = std::to_string(++requests_);
    const std::string request =
        id + " " + kind + " " + Hex(source.string()) + " " + Hex(target.string()) + "\n";
    InstanceAnswer a;
    if (!Send(request)) {
      a.reason = "LibreOfficeとの接続が切れていました。";
      Kill();
      return a;
    }
    AnswerWatch watch(std::chrono::steady_clock::now(), GroupCpuTicks(pid_), TheLimits().answer,
                      kLongest);
    std::string line;
    for (;;) {
      if (!ReadLine(watch.NextSample(), waiting, &line)) {
        // The keeper ended, or a sample is due: waited for longer only while the office works.
        if (socket_ < 0 || RemainingMs(watch.NextSample()) > 0) break;
        if (!watch.StillWorking(std::chrono::steady_clock::now(), GroupCpuTicks(pid_))) break;
        continue;
      }
      const size_t space = line.find(' ');
      if (line.substr(0, space) != id) continue;  // not this request's
      const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
      if (rest == "ok") {
        a.outcome = InstanceAnswer::kConverted;
        return a;
      }
      if (rest.rfind("refused", 0) == 0) {
        a.outcome = InstanceAnswer::kRefused;
        a.reason = rest.size() > 8 ? rest.substr(8) : "";
        return a;
      }
      a.reason = rest.size() > 5 ? rest.substr(5) : rest;
      Kill();
      return a;
    }
    a.reason = line.empty() ? "LibreOfficeが" + std::to_string(TheLimits().answer.count() / 1000) +
                                  "秒たっても応答しませんでした。"
                            : line;
    Kill();
    return a;
  }

  // The way to the keeper closed, which it ends its office at: End waits for that after. Several
  // keepers told first end side by side.
  void Closing() {
    if (pid_ > 0 && owner_ == ::getpid() && socket_ >= 0) ::shutdown(socket_, SHUT_WR);
  }

  // Ends the office normally: the keeper's input closed, LibreOffice asked to end; whatever is
  // left of the group after the grace is killed.
  void End() {
    if (pid_ <= 0) return;
    if (owner_ != ::getpid()) {  // a forked copy: the office is its parent's
      pid_ = -1;
      return;
    }
    // Only the way to the keeper is closed, and what it says (its "ready" when nothing was
    // converted) is read up to its end: a socket closed with the keeper's words unread reaches
    // it as a reset, not as the end of its input that it ends its office at.
    ::shutdown(socket_, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + TheLimits().end;
    std::string line;
    while (ReadLine(deadline, {}, &line)) {
    }
    Kill();
  }

  // Ends the keeper's group at once.
  void Kill() {
    if (pid_ <= 0) return;
    if (owner_ == ::getpid()) {
      // The group first (the keeper, unreaped, keeps its number from being taken), then the end.
      ::kill(-pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      // A one-shot LibreOffice may follow on the same profile: the old one has to be gone.
      for (int i = 0; i < 100 && ::kill(-pid_, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (socket_ >= 0) ::close(socket_);
    }
    pid_ = -1;
    socket_ = -1;
    ready_ = false;
  }

  // True when the keeper has ended (it is not reaped here: Kill does that).
  bool Exited() {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid_;
  }

  // For a caller that waits on several keepers at once: a request of its own (its id returned;
  // empty when the keeper cannot be reached), and the lines said since, read without waiting
  // (false once the keeper has ended its side). A "ready" among them is taken here.
  std::string Ask(const std::string& what) {
    const std::string id = std::to_string(++requests_);
    return Send(id + " " + what + "\n") ? id : std::string();
  }
  bool Said(std::vector<std::string>* lines) {
    bool open = socket_ >= 0;
    while (open) {
      char buf[4096];
      const ssize_t n = ::recv(socket_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        buffer_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      break;
    }
    for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (!ready_ && line == "ready") {
        ready_ = true;
        continue;
      }
      lines->push_back(std::move(line));
    }
    return open;
  }
  // Whether its start has taken longer than allowed.
  bool StartOverdue(std::chrono::steady_clock::time_point now) const {
    return !ready_ && now - started_at_ > TheLimits().start;
  }

 private:
  bool Send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::send(socket_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // The next line from the keeper; false at its end or at the deadline (line then holds what
  // the keeper said last before it ended, if anything).
  bool ReadLine(std::chrono::steady_clock::time_point deadline, const WaitHook& waiting,
                std::string* line) {
    line->clear();
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      if (socket_ < 0) return false;
      // What the keeper said is read even once the deadline has passed: a "ready" said long
      // before the first conversion asked for it has waited here since.
      const int left = RemainingMs(deadline);
      pollfd p{socket_, POLLIN, 0};
      const int wait = waiting ? std::min(left, static_cast<int>(kWaitSlice.count())) : left;
      const int ready = ::poll(&p, 1, wait);
      if (ready > 0) {
        char buf[4096];
        const ssize_t n = ::recv(socket_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          *line = buffer_;
          return false;
        }
        buffer_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (left == 0) return false;
      if (waiting) waiting();
    }
  }

  pid_t pid_ = -1;
  pid_t owner_ = -1;
  int socket_ = -1;
  bool ready_ = false;
  std::string buffer_;
  uint64_t starts_ = 0;
  uint64_t requests_ = 0;
  std::chrono::steady_clock::time_point started_at_;
};

// The side offices' profiles, inside the one this program holds.
constexpr const char* kSideFolder = "side";
// The warm-up document each office converts once it has started.
constexpr const char* kWarmUpName = "warm-up.docx";

struct Service {
  Profile profile;
  Keeper keeper;  // declared after the profile: ended before the profile's lock goes
  // The offices that convert sections of a long document beside the kept one.
  std::vector<std::unique_ptr<Keeper>> sides;
  bool busy = false;  // a conversion of this program is under way

  ~Service() {
    MarkProfile(profile.lock, true);
    EndAll();
    if (profile.lock >= 0) ::close(profile.lock);
  }
  void EndSides() {
    for (auto& side : sides) side->Closing();
    for (auto& side : sides) side->End();
  }
  void EndAll() {
    keeper.Closing();
    EndSides();
    keeper.End();
  }
};

Service& TheService() {
  static Service s;
  return s;
}

// While it lives the service takes no other conversion: one asked from a wait hook meanwhile
// is told kBusy.
struct Busy {
  explicit Busy(Service& s) : service(s) { service.busy = true; }
  ~Busy() { service.busy = false; }
  Service& service;
};

fs::path ProfileBase() {
  return fs::absolute((WorkFolder.empty() ? fs::temp_directory_path() : WorkFolder) /
                      "LibreOfficeProfile");
}

// Takes the first profile slot no other program holds. Locks go with their holders, so a
// program that was killed leaves its slot free; the slot of one that is ending (closed just
// before this one started) is waited for.
void HoldProfile(Service& s) {
  const fs::path base = ProfileBase();
  if (s.profile.base == base && !s.profile.folder.empty()) return;
  s.EndAll();
  if (s.profile.lock >= 0) ::close(s.profile.lock);
  s.profile = {base, base, -1};
  for (int n = 1; n <= kProfileSlots; ++n) {
    fs::path folder = base;
    if (n > 1) folder += std::to_string(n);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int fd = ::open((folder / "ryvale.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    if (TakeLock(fd)) {
      MarkProfile(fd, false);
      s.profile.folder = folder;
      s.profile.lock = fd;
      return;
    }
    ::close(fd);
  }
}

// A page of the program's own faces, a table and a page number, written into an office's
// profile folder for it to convert at its start; empty when it cannot be written.
fs::path WarmUpDocument(const fs::path& folder) {
  const fs::path file = folder / kWarmUpName;
  const std::string para =
      "<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:t>一般男子 １００ｍ 決勝</w:t></w:r>"
      "</w:p>";
  const std::string cell =
      "<w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>10.34 選手１ 第１高校"
      "</w:t></w:r></w:p></w:tc>";
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
      para + "<w:tbl><w:tblPr><w:tblStyle w:val=\"T02\"/></w:tblPr><w:tr>" + cell + cell +
      "</w:tr></w:tbl><w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId9\"/>"
      "<w:pgSz w:w=\"11907\" w:h=\"16840\" w:code=\"9\"/><w:pgNumType w:start=\"1\"/></w:sectPr>"
      "</w:body></w:document>";
  try {
    Mod6001::ZipEntries(file, Mod6001::PackageEntries(document, true));
  } catch (const std::exception&) {
    return {};
  }
  return file;
}

// Starts the keeper of the office in `folder` unless it runs; false with the reason when it
// cannot be started.
bool StartKeeper(Keeper& k, const fs::path& folder, int lock, std::string* why) {
  if (k.Running() && k.Exited()) k.Kill();
  if (k.Running()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return k.Start(folder, lock, WarmUpDocument(folder), why);
}

// The side offices a conversion of `count` offices uses, started where they do not run.
void StartSides(Service& s, int count) {
  while (static_cast<int>(s.sides.size()) < count - 1) s.sides.push_back(std::make_unique<Keeper>());
  for (int n = 0; n + 1 < count; ++n) {
    std::string why;
    StartKeeper(*s.sides[static_cast<size_t>(n)],
                s.profile.folder / (kSideFolder + std::to_string(n + 2)), -1, &why);
  }
}

std::string Hexed(const fs::path& path) { return Hex(fs::absolute(path).string()); }

// One office's part in a conversion by sections.
struct Worker {
  explicit Worker(Keeper* k) : keeper(k) {}
  Keeper* keeper;
  enum Stage { kStarting, kIdle, kLoading, kLoaded, kStoring, kGone } stage = kStarting;
  size_t section = 0;
  std::string id;  // of the request under way
  std::optional<AnswerWatch> watch;
};

}  // namespace

fs::path ProgramProfileFolder() {
  Service& s = TheService();
  HoldProfile(s);
  return s.profile.folder;
}

InstanceAnswer ConvertInInstance(const fs::path& source, const fs::path& target, const char* kind,
                                 const WaitHook& waiting) {
  Service& s = TheService();
  InstanceAnswer answer;
  if (!g_kept_used) return answer;
  if (s.busy) {
    answer.outcome = InstanceAnswer::kBusy;
    return answer;
  }
  HoldProfile(s);
  const Busy busy(s);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A keeper that ended by itself (its office died and it went with it) is gone for good.
    if (!StartKeeper(s.keeper, s.profile.folder, s.profile.lock, &answer.reason)) {
      answer.outcome = InstanceAnswer::kUnavailable;
      return answer;
    }
    if (!s.keeper.WaitReady(waiting, &answer.reason)) continue;
    answer = s.keeper.Convert(source, target, kind, waiting);
    if (answer.outcome != InstanceAnswer::kUnavailable) return answer;
  }
  answer.outcome = InstanceAnswer::kUnavailable;
  return answer;
}

InstanceAnswer ConvertSectionsInInstances(const std::vector<fs::path>& sources,
                                          const std::vector<fs::path>& targets, int first_page,
                                          int offices, const WaitHook& waiting,
                                          const StageHook& stages) {
  Service& s = TheService();
  InstanceAnswer answer;
  if (!g_kept_used || sources.empty() || sources.size() != targets.size()) return answer;
  if (s.busy) {
    answer.outcome = InstanceAnswer::kBusy;
    return answer;
  }
  HoldProfile(s);
  const Busy busy(s);
  if (!StartKeeper(s.keeper, s.profile.folder, s.profile.lock, &answer.reason)) return answer;
  const int count = std::max(1, std::min(offices, static_cast<int>(sources.size())));
  StartSides(s, count);
  std::vector<Worker> workers;
  workers.emplace_back(&s.keeper);
  for (int k = 0; k + 1 < count; ++k) workers.emplace_back(s.sides[static_cast<size_t>(k)].get());
  for (Worker& w : workers) {
    if (w.keeper->Ready()) w.stage = Worker::kIdle;
  }
  g_shares.assign(workers.size(), 0);

  const size_t n = sources.size();
  std::vector<int> pages(n, -1);
  size_t handed = 0, stored = 0;
  int done = 0;
  const int total = static_cast<int>(2 * n);
  auto tell = [&] {
    if (stages) stages(done, total);
  };
  tell();
  // A section's first page: after the pages of the sections before it, each of which has one
  // page more than it keeps. Known once those have been laid out.
  auto first_of = [&](size_t k, int* number) {
    int at = first_page;
    for (size_t j = 0; j < k; ++j) {
      if (pages[j] < 0) return false;
      at += pages[j] - 1;
    }
    *number = first_page > 0 ? at : 0;
    return true;
  };
  auto ask = [&](Worker& w, const std::string& what, Worker::Stage stage) {
    w.id = w.keeper->Ask(what);
    w.stage = w.id.empty() ? Worker::kGone : stage;
    w.watch.emplace(std::chrono::steady_clock::now(), GroupCpuTicks(w.keeper->Group()),
                    TheLimits().answer, kLongest);
    return !w.id.empty();
  };
  auto fail = [&](Worker& w, const std::string& why, InstanceAnswer::Outcome outcome) {
    answer.outcome = outcome;
    answer.reason = why;
    // An office that went away or hangs is ended: the next conversion starts it again.
    if (outcome == InstanceAnswer::kUnavailable) w.keeper->Kill();
  };
  answer.outcome = InstanceAnswer::kConverted;
  while (stored < n && answer.outcome == InstanceAnswer::kConverted) {
    // Work handed out: the next section to an office that waits, a section laid out stored
    // once its first page number is known.
    bool any = false;
    for (Worker& w : workers) {
      if (w.stage == Worker::kIdle && handed < n) {
        w.section = handed++;
        if (!ask(w, "load " + Hexed(sources[w.section]), Worker::kLoading)) {
          fail(w, "LibreOfficeとの接続が切れていました。", InstanceAnswer::kUnavailable);
          break;
        }
      }
      int number = 0;
      if (w.stage == Worker::kLoaded && first_of(w.section, &number)) {
        const int keep = w.section + 1 < n ? pages[w.section] - 1 : 0;  // its last page left out
        if (!ask(w,
                 "store " + std::to_string(number) + " " + std::to_string(keep) + " " +
                     Hexed(targets[w.section]),
                 Worker::kStoring)) {
          fail(w, "LibreOfficeとの接続が切れていました。", InstanceAnswer::kUnavailable);
          break;
        }
      }
      any = any || (w.stage != Worker::kGone);
    }
    if (answer.outcome != InstanceAnswer::kConverted) break;
    if (!any) {
      answer.outcome = InstanceAnswer::kUnavailable;
      answer.reason = "LibreOfficeを起動できませんでした。";
      break;
    }
    // The offices' answers, waited for together.
    std::vector<pollfd> fds;
    for (const Worker& w : workers) {
      if (w.stage != Worker::kGone && w.stage != Worker::kIdle && w.stage != Worker::kLoaded) {
        fds.push_back({w.keeper->Socket(), POLLIN, 0});
      }
    }
    const int slice = waiting ? static_cast<int>(kWaitSlice.count()) : 250;
    if (!fds.empty()) ::poll(fds.data(), fds.size(), slice);
    const auto now = std::chrono::steady_clock::now();
    for (Worker& w : workers) {
      if (w.stage == Worker::kGone || w.stage == Worker::kIdle || w.stage == Worker::kLoaded) {
        continue;
      }
      std::vector<std::string> lines;
      const bool open = w.keeper->Said(&lines);
      if (w.stage == Worker::kStarting) {
        if (w.keeper->Ready()) {
          w.stage = Worker::kIdle;
        } else if (!open || !lines.empty() || w.keeper->StartOverdue(now)) {
          // A side office that does not start leaves its sections to the others.
          w.keeper->Kill();
          w.stage = Worker::kGone;
        }
        continue;
      }
      for (const std::string& line : lines) {
        const size_t space = line.find(' ');
        if (line.substr(0, space) != w.id) continue;  // an earlier request's
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (w.stage == Worker::kLoading && rest.rfind("pages ", 0) == 0) {
          pages[w.section] = std::max(1, std::atoi(rest.c_str() + 6));
          w.stage = Worker::kLoaded;
          ++done;
          tell();
        } else if (w.stage == Worker::kStoring && rest == "ok") {
          w.stage = Worker::kIdle;
          ++g_shares[static_cast<size_t>(&w - workers.data())];
          ++stored;
          ++done;
          tell();
        } else if (rest.rfind("refused", 0) == 0) {
          fail(w, rest.size() > 8 ? rest.substr(8) : "", InstanceAnswer::kRefused);
        } else {
          fail(w, rest.size() > 5 ? rest.substr(5) : rest, InstanceAnswer::kUnavailable);
        }
        break;
      }
      if (answer.outcome != InstanceAnswer::kConverted) break;
      if (w.stage == Worker::kLoading || w.stage == Worker::kStoring) {
        if (!open) {
          fail(w, "LibreOfficeとの接続が切れていました。", InstanceAnswer::kUnavailable);
        } else if (now >= w.watch->NextSample() &&
                   !w.watch->StillWorking(now, GroupCpuTicks(w.keeper->Group()))) {
          fail(w,
               "LibreOfficeが" + std::to_string(TheLimits().answer.count() / 1000) +
                   "秒たっても応答しませんでした。",
               InstanceAnswer::kUnavailable);
        }
      }
      if (answer.outcome != InstanceAnswer::kConverted) break;
    }
    if (waiting) waiting();
  }
  return answer;
}

void StartKeptOffice() {
  if (!g_kept_used) return;
  Service& s = TheService();
  if (s.busy) return;
  HoldProfile(s);
  std::string why;
  StartKeeper(s.keeper, s.profile.folder, s.profile.lock, &why);
}

void StartSideOffices(int offices) {
  if (!g_kept_used) return;
  Service& s = TheService();
  if (s.busy) return;
  HoldProfile(s);
  StartSides(s, offices);
}

void EndOffices() {
  Service& s = TheService();
  MarkProfile(s.profile.lock, true);
  s.EndAll();
}

bool KeptOfficeUsed() { return g_kept_used; }

void UseKeptOffice(bool used) {
  g_kept_used = used;
  if (!used) TheService().EndAll();
}

// Its caches (fontconfig's among them) inside the profile too: a converter writing the shared
// user caches while this program draws text could hand the program half-written cache files.
// The font mapping reaches the converter alone; the operator's own configuration stays as it is.
std::vector<std::string> ConverterEnvironment() {
  std::vector<std::string> env{"XDG_CACHE_HOME=" + (ProgramProfileFolder() / "cache").string()};
  const fs::path fonts = FontMappingFile();
  if (!fonts.empty()) env.push_back("FONTCONFIG_FILE=" + fonts.string());
  return env;
}

std::string SofficeProgram() { return Soffice(); }

void SetSofficeProgram(const std::string& program) {
  Soffice() = program.empty() ? "soffice" : program;
}

void SetInstanceLimitsForTesting(std::chrono::milliseconds start, std::chrono::milliseconds answer,
                                 std::chrono::milliseconds end) {
  TheLimits().start = start.count() > 0 ? start : kStartLimit;
  TheLimits().answer = answer.count() > 0 ? answer : kAnswerLimit;
  TheLimits().end = end.count() > 0 ? end : kEndGrace;
}

uint64_t KeeperStartsForTesting() { return TheService().keeper.Starts(); }

int InstanceGroupForTesting() {
  Keeper& k = TheService().keeper;
  return k.Running() ? k.Group() : 0;
}

std::vector<int> SectionsByOfficeForTesting() { return g_shares; }

}  // namespace ryvale::office
