#pragma once
// A writer killed at a moment of the parent's choosing, for the tests that a run killed midway
// leaves the earlier file whole: a child process gets ready (its connection open), tells the
// parent, and then writes again and again until the parent kills it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace ryvale::test {

// The number of kills of a kill series: `usual` in the ordinary test run, or RYVALE_KILLS for a
// longer one (RYVALE_KILLS=40 ctest -R Crash).
inline int KillCount(int usual) {
  const char* wanted = std::getenv("RYVALE_KILLS");
  if (!wanted) return usual;
  try {
    const int n = std::stoi(wanted);
    return n > 0 ? n : usual;
  } catch (...) {
    return usual;
  }
}

// Runs `work` in a child; `work` calls its argument once it is ready and then writes without end.
// The child is killed `after` its ready. True when it was killed (not when it could not start,
// never got ready or ended by itself).
inline bool KilledMidway(std::chrono::milliseconds after,
                         const std::function<void(const std::function<void()>& ready)>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    work([&] {
      const char c = 'r';
      (void)!::write(ready[1], &c, 1);
    });
    ::_exit(2);
  }
  ::close(ready[1]);
  char c = 0;
  const bool started = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  if (started) std::this_thread::sleep_for(after);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return started && WIFSIGNALED(status);
}

}  // namespace ryvale::test
