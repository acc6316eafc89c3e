#include "core/office_probes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <thread>

#include "core/prompter.h"

extern char** environ;

namespace ryvale {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;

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

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                      const std::vector<std::string>& extra_env) {
  ProgramRun run;
  if (argv.empty() || argv[0].empty()) return run;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return run;

  pid_t pid = -1;
  int rc;
  {
    SpawnSetup s;
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&s.actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0);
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
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return run;
  }
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  char buf[4096];
  for (;;) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // timed out
    ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output
    size_t room = kMaxOutput - run.output.size();
    run.output.append(buf, std::min(room, static_cast<size_t>(n)));
  }
  ::close(pipe_fds[0]);

  int status = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      run.finished = true;
      if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
      break;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) break;
    if (RemainingMs(deadline) == 0) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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

void SetSofficeForTesting(const std::string& program) {
  SofficeProgram() = program.empty() ? "soffice" : program;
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
std::string WordVersion() {
  return ryvale::probes::LibreOfficeVersion(ryvale::probes::SofficeProgram());
}
}  // namespace Mod0190

namespace Mod0200 {

std::string ExcelVersion() {
  return ryvale::probes::LibreOfficeVersion(ryvale::probes::SofficeProgram());
}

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
