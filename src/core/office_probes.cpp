#include "core/office_probes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <future>
#include <mutex>
#include <thread>

#include "core/prompter.h"

extern char** environ;

namespace ryvale {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;
constexpr size_t kMaxErrorOutput = 16 * 1024;
// How often a caller's wait hook turns while a program runs.
constexpr std::chrono::milliseconds kWaitSlice{20};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// How long one wait may block: the whole time left, or one slice when a hook wants its turns.
int WaitMs(std::chrono::steady_clock::time_point deadline, const WaitHook& waiting) {
  const int left = RemainingMs(deadline);
  return waiting ? std::min(left, static_cast<int>(kWaitSlice.count())) : left;
}

// A started program: its id and the reading ends of its standard output and error (-1 = closed).
struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
           Child* child) {
  if (argv.empty() || argv[0].empty()) return false;
  int out_fds[2], err_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0) return false;
  if (::pipe2(err_fds, O_CLOEXEC) != 0) {
    ::close(out_fds[0]);
    ::close(out_fds[1]);
    return false;
  }
  pid_t pid = -1;
  int rc;
  {
    SpawnSetup s;
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&s.actions, out_fds[1], 1);
    posix_spawn_file_actions_adddup2(&s.actions, err_fds[1], 2);
    // Its own process group, so that a timeout kills whatever it started too; and the signal
    // state of a plain process, whatever the GUI has blocked or ignored.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&s.attr, &none);
    posix_spawnattr_setsigdefault(&s.attr, &defaults);
    posix_spawnattr_setpgroup(&s.attr, 0);
    posix_spawnattr_setflags(
        &s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) {
      std::string_view entry(*e);
      bool replaced = false;
      for (const std::string& x : extra_env) {
        const size_t eq = x.find('=');
        if (eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1)) {
          replaced = true;
        }
      }
      if (!replaced) env.push_back(*e);
    }
    for (const std::string& x : extra_env) env.push_back(const_cast<char*>(x.c_str()));
    env.push_back(nullptr);
    rc = posix_spawnp(&pid, argv[0].c_str(), &s.actions, &s.attr, args.data(), env.data());
  }
  ::close(out_fds[1]);
  ::close(err_fds[1]);
  if (rc != 0) {
    ::close(out_fds[0]);
    ::close(err_fds[0]);
    return false;
  }
  *child = {pid, out_fds[0], err_fds[0]};
  return true;
}

// Reads what is there on the child's open pipes, waiting at most wait_ms; a pipe at its end is
// closed. Text beyond the bounds is read and dropped, so the child never stalls on a full pipe.
void ReadSome(Child& child, ProgramRun* run, int wait_ms) {
  pollfd fds[2];
  int* owners[2];
  nfds_t n = 0;
  if (child.out >= 0) {
    fds[n] = {child.out, POLLIN, 0};
    owners[n++] = &child.out;
  }
  if (child.err >= 0) {
    fds[n] = {child.err, POLLIN, 0};
    owners[n++] = &child.err;
  }
  if (n == 0) return;
  int ready = ::poll(fds, n, wait_ms);
  if (ready <= 0) return;  // nothing yet (or interrupted: the caller comes back)
  char buf[4096];
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      CloseFd(*owners[i]);
      continue;
    }
    if (!run) continue;
    const bool is_out = owners[i] == &child.out;
    std::string& text = is_out ? run->output : run->error_output;
    const size_t limit = is_out ? kMaxOutput : kMaxErrorOutput;
    text.append(buf, std::min(limit - text.size(), static_cast<size_t>(got)));
  }
}

// True when the child has ended (its end written into run).
bool Reaped(pid_t pid, ProgramRun* run) {
  int status = 0;
  pid_t w;
  do {
    w = ::waitpid(pid, &status, WNOHANG);
  } while (w < 0 && errno == EINTR);
  if (w == pid) {
    run->finished = true;
    if (WIFEXITED(status)) run->exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run->signal = WTERMSIG(status);
    return true;
  }
  return w < 0;  // no such child any more: nothing left to wait for
}

// A program left running: its output is drained (so it never blocks on it, nor dies writing to
// a closed pipe) and its end collected, so it leaves no zombie behind. `ended` hears of that end
// as soon as it comes, with what the program said until then; a program it started may hold the
// output open for longer, and is not waited for.
void LeaveRunning(Child child, ProgramRun run, std::function<void(const ProgramRun&)> ended) {
  std::thread([child, run = std::move(run), ended = std::move(ended)]() mutable {
    constexpr int kLook = 250;  // ms between looks at a program whose output stays quiet
    const bool known = run.finished;
    bool gone = known;
    while (!gone) {
      if (child.out >= 0 || child.err >= 0) {
        ReadSome(child, &run, kLook);
        gone = Reaped(child.pid, &run);
      } else {
        int status = 0;
        pid_t w;
        do {
          w = ::waitpid(child.pid, &status, 0);
        } while (w < 0 && errno == EINTR);
        if (w == child.pid) {
          run.finished = true;
          if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
          if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        }
        gone = true;
      }
    }
    if (!known && run.finished && ended) {
      for (int i = 0; i < 64 && (child.out >= 0 || child.err >= 0); ++i) ReadSome(child, &run, 0);
      ended(run);
    }
    while (child.out >= 0 || child.err >= 0) ReadSome(child, nullptr, -1);
  }).detach();
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                      const std::vector<std::string>& extra_env, const WaitHook& waiting) {
  ProgramRun run;
  Child child;
  if (!Spawn(argv, extra_env, &child)) return run;
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  // Its output to the end (or to the timeout), then its end.
  while ((child.out >= 0 || child.err >= 0) && RemainingMs(deadline) > 0) {
    ReadSome(child, &run, WaitMs(deadline, waiting));
    if (waiting) waiting();
  }
  CloseFd(child.out);
  CloseFd(child.err);
  for (;;) {
    if (Reaped(child.pid, &run)) break;
    if (RemainingMs(deadline) == 0) {
      ::kill(-child.pid, SIGKILL);
      ::kill(child.pid, SIGKILL);
      while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(WaitMs(deadline, waiting), 5)));
    if (waiting) waiting();
  }
  return run;
}

ProgramRun StartProgram(const std::vector<std::string>& argv, std::chrono::milliseconds grace,
                        const WaitHook& waiting,
                        std::function<void(const ProgramRun&)> ended_later) {
  ProgramRun run;
  Child child;
  if (!Spawn(argv, {}, &child)) return run;
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  bool ended = false;
  while (!(ended = Reaped(child.pid, &run)) && RemainingMs(deadline) > 0) {
    if (child.out >= 0 || child.err >= 0) {
      ReadSome(child, &run, std::min(WaitMs(deadline, waiting), 5));
    } else {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min(WaitMs(deadline, waiting), 5)));
    }
    if (waiting) waiting();
  }
  if (ended) {
    // What it said before it ended; a program it started may hold its output open, so no more
    // than what is already there.
    for (int i = 0; i < 64 && (child.out >= 0 || child.err >= 0); ++i) ReadSome(child, &run, 0);
  }
  LeaveRunning(child, run, std::move(ended_later));
  return run;
}

namespace probes {
namespace {

std::string& SofficeProgram() {
  static std::string program = "soffice";
  return program;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string VersionFromSofficeOutput(std::string_view output) {
  while (!output.empty()) {
    size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.substr(0, 11) != "LibreOffice") continue;
    // The first word after the product name that starts with a digit.
    size_t pos = line.find_first_of(" \t");
    while (pos != std::string_view::npos) {
      size_t start = line.find_first_not_of(" \t", pos);
      if (start == std::string_view::npos) break;
      size_t stop = line.find_first_of(" \t", start);
      std::string_view word =
          line.substr(start, stop == std::string_view::npos ? stop : stop - start);
      if (IsDigit(word.front())) return std::string(word);
      pos = stop;
    }
  }
  return "";
}

double LeadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  size_t int_digits = n;
  if (n < text.size() && text[n] == '.') {
    size_t frac = n + 1;
    while (frac < text.size() && IsDigit(text[frac])) ++frac;
    if (frac > n + 1)
      n = frac;
    else if (int_digits == 0)
      return 0;
  }
  if (n == 0) return 0;
  double value = 0;
  std::string digits(text.substr(0, n));
  if (digits.front() == '.') digits.insert(digits.begin(), '0');
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

bool VersionPasses(std::string_view version_text, double minimum) {
  return LeadingNumber(version_text) >= minimum;
}

std::string LibreOfficeVersion(const std::string& program, std::chrono::milliseconds timeout) {
  try {
    ProgramRun run = RunProgram({program, "--version"}, timeout);
    if (!run.finished) return "";
    return VersionFromSofficeOutput(run.output);
  } catch (...) {
    return "";
  }
}

namespace {

std::mutex learnt_mutex;
std::shared_future<std::string> learnt;

std::shared_future<std::string> AskOnce(std::launch how) {
  std::lock_guard lock(learnt_mutex);
  if (!learnt.valid()) {
    learnt = std::async(how, [program = SofficeProgram()] {
               return LibreOfficeVersion(program);
             }).share();
  }
  return learnt;
}

}  // namespace

// LibreOffice is not installed or replaced while the program runs, and its answer takes a good
// part of a second: asked once, not at every print.
std::string KnownLibreOfficeVersion() { return AskOnce(std::launch::deferred).get(); }

void LearnLibreOfficeVersionAhead() { AskOnce(std::launch::async); }

void SetSofficeForTesting(const std::string& program) {
  std::shared_future<std::string> before;
  {
    std::lock_guard lock(learnt_mutex);
    SofficeProgram() = program.empty() ? "soffice" : program;
    before = std::move(learnt);
    learnt = {};
  }
  if (before.valid()) before.wait();
}

}  // namespace probes
}  // namespace ryvale

namespace {

bool CheckOffice(const std::string& version) {
  try {
    if (ryvale::probes::VersionPasses(version, ryvale::probes::kMinimumLibreOffice)) return true;
    ryvale::MsgBox(ryvale::probes::kOfficeMissingMessage, ryvale::MsgButtons::kOk,
                   ryvale::MsgIcon::kCritical);
  } catch (...) {
  }
  return false;
}

}  // namespace

namespace Mod0090 {
bool IsVistaOrLater() { return true; }
}  // namespace Mod0090

namespace Mod0190 {
std::string WordVersion() { return ryvale::probes::KnownLibreOfficeVersion(); }
}  // namespace Mod0190

namespace Mod0200 {

std::string ExcelVersion() { return ryvale::probes::KnownLibreOfficeVersion(); }

std::string AccessVersion() { return ""; }

bool CheckWord() { return CheckOffice(Mod0190::WordVersion()); }
bool CheckExcel() { return CheckOffice(ExcelVersion()); }

bool CheckAccess() {
  try {
    ryvale::MsgBox(ryvale::probes::kAccessMissingMessage, ryvale::MsgButtons::kOk,
                   ryvale::MsgIcon::kCritical);
  } catch (...) {
  }
  return false;
}

}  // namespace Mod0200
