#include "child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

sigset_t ChildSignal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGCHLD);
  return signals;
}

// Between fork and exec: only system calls, nothing that allocates; what
// `inChild` does is up to its caller.
[[noreturn]] void ExecChild(char* const argv[], const ChildFiles& files, const sigset_t& mask,
                            const std::function<void()>& inChild) {
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  const int input = open("/dev/null", O_RDONLY);
  const int output = open(files.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errors = open(files.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || output < 0 || errors < 0 || chdir(files.workDir.c_str()) != 0 ||
      dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
      dup2(errors, STDERR_FILENO) < 0)
    _exit(126);
  if (inChild) inChild();
  execvp(argv[0], argv);
  _exit(127);
}

timespec WaitTime(Clock::duration left) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  return {static_cast<time_t>(nanoseconds / 1000000000),
          static_cast<long>(nanoseconds % 1000000000)};
}

// SIGCHLD is blocked, so sigtimedwait wakes exactly when a child ends or the
// deadline passes; a stale signal only costs one more look.
bool AwaitExit(pid_t pid, Clock::time_point deadline, int& status, rusage& usage) {
  const sigset_t childSignal = ChildSignal();
  for (;;) {
    if (wait4(pid, &status, WNOHANG, &usage) == pid) return true;
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const timespec wait = WaitTime(left);
    sigtimedwait(&childSignal, nullptr, &wait);
  }
}

ChildRun Describe(int status, const rusage& usage, bool timedOut, double seconds) {
  ChildRun run;
  run.seconds = seconds;
  run.peakKib = usage.ru_maxrss;
  run.timedOut = timedOut;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status) && !timedOut) run.signal = WTERMSIG(status);
  return run;
}

// Waits for the child started at `start`, killing it at the deadline.
ChildRun Reap(pid_t pid, Clock::time_point start, double timeoutSeconds) {
  int status = 0;
  rusage usage{};
  const auto timeout = std::chrono::duration<double>(timeoutSeconds);
  const bool timedOut =
      !AwaitExit(pid, start + std::chrono::duration_cast<Clock::duration>(timeout), status, usage);
  if (timedOut) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return Describe(status, usage, timedOut, seconds);
}

// Holds SIGCHLD blocked in this thread, so that a child's end waits for
// sigtimedwait, and puts the previous mask back on every way out.
class ChildSignalBlock {
 public:
  ChildSignalBlock() {
    const sigset_t childSignal = ChildSignal();
    sigprocmask(SIG_BLOCK, &childSignal, &previous_);
  }
  ~ChildSignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  ChildSignalBlock(const ChildSignalBlock&) = delete;
  ChildSignalBlock& operator=(const ChildSignalBlock&) = delete;

  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace

std::string ChildRun::Outcome() const {
  if (timedOut) return "timeout";
  if (signal != 0) return "signal " + std::to_string(signal);
  if (exitCode != 0) return "exit " + std::to_string(exitCode);
  return "ok";
}

ChildRun RunChild(const std::vector<std::string>& command, const ChildFiles& files,
                  double timeoutSeconds, const std::function<void()>& inChild) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Dropping the last run's output here keeps its cost out of the next run's time.
  std::error_code ignored;
  std::filesystem::remove(files.stdoutFile, ignored);
  std::filesystem::remove(files.stderrFile, ignored);

  const ChildSignalBlock block;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) ExecChild(argv.data(), files, block.previous(), inChild);
  return Reap(pid, start, timeoutSeconds);
}
