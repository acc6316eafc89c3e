#pragma once
// A test's body run as an operator without root's rights, who cannot write where a folder's
// permissions forbid it (root writes any file).

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace ryvale::test {

// Runs `body` in a child process that has given up root's rights; what it returns comes back
// through a pipe. "(child failed)" followed by what came when the child did not end well.
inline std::string InChildWithoutRoot(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "(no pipe)";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string out = body();
    const ssize_t n = ::write(fds[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(child failed)" + out;
  return out;
}

}  // namespace ryvale::test
