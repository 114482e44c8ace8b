// Running a child: where it runs and writes, how it ended, and that the wait
// ends with the child rather than at the deadline.

#include "child_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "support/test_support.h"

namespace {

class ChildRunTest : public testing::Test {
 protected:
  ChildRun Run(const std::string& script, double timeoutSeconds = 30,
               const std::function<void()>& inChild = {}) {
    return RunChild({"sh", "-c", script}, files_, timeoutSeconds, inChild);
  }
  std::string Out() const { return ReadFile(files_.stdoutFile.string()); }
  std::string Err() const { return ReadFile(files_.stderrFile.string()); }

  TempDir work_;
  TempDir capture_;
  const ChildFiles files_{work_.path(), capture_.path() + "/out", capture_.path() + "/err"};
};

TEST_F(ChildRunTest, RunsInTheWorkDirectoryWithEachStreamInItsFile) {
  const ChildRun run = Run("pwd; echo complaint >&2");
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.Outcome(), "ok");
  EXPECT_EQ(Out(), work_.path() + "\n");
  EXPECT_EQ(Err(), "complaint\n");
}

TEST_F(ChildRunTest, StandardInputIsEmpty) {
  const ChildRun run = Run("cat; echo end");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(Out(), "end\n");
}

TEST_F(ChildRunTest, ReportsTheExitCode) {
  const ChildRun run = Run("exit 3");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.Outcome(), "exit 3");
}

TEST_F(ChildRunTest, ReportsTheSignalThatEndedIt) {
  const ChildRun run = Run("kill -SEGV $$");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_EQ(run.Outcome(), "signal " + std::to_string(SIGSEGV));
}

TEST_F(ChildRunTest, ProgramThatCannotStartExitsWith127) {
  const ChildRun run = RunChild({"tessaform-no-such-program"}, files_, 30);
  EXPECT_EQ(run.exitCode, 127);
}

TEST_F(ChildRunTest, UnwritableOutputExitsWith126) {
  const ChildFiles nowhere{work_.path(), work_.path() + "/missing/out", files_.stderrFile};
  const ChildRun run = RunChild({"true"}, nowhere, 30);
  EXPECT_EQ(run.exitCode, 126);
}

// The hook writes to the child's redirected output, before the program does.
TEST_F(ChildRunTest, HookRunsAfterTheRedirectAndBeforeTheProgram) {
  const ChildRun run = Run("echo program", 30, [] {
    if (write(STDOUT_FILENO, "hook\n", 5) != 5) _exit(125);
  });
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(Out(), "hook\nprogram\n");
}

TEST_F(ChildRunTest, KilledAtTheDeadline) {
  const ChildRun run = Run("exec sleep 20", 0.3);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.signal, 0) << "the deadline's kill is no signal of the child's own";
  EXPECT_EQ(run.Outcome(), "timeout");
  EXPECT_GE(run.seconds, 0.3);
  EXPECT_LT(run.seconds, 10);
}

// A wait that missed the child's end would last until the deadline.
TEST_F(ChildRunTest, WaitEndsWithTheChild) {
  const ChildRun run = Run("exit 0", 30);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_LT(run.seconds, 10);
}

// A fork's copy of this process is the floor of every child's peak, so the
// child holds 32 MiB above that floor, and a small child after it must not
// report the big one's peak.
TEST_F(ChildRunTest, PeakMemoryIsEachChildsOwn) {
  const long floorKib = Run("exit 0").peakKib;
  const std::string bytes = std::to_string((floorKib + 32 * 1024) * 1024);
  const ChildRun big = Run("x=$(head -c " + bytes + " /dev/zero | tr '\\0' a); echo ${#x}");
  ASSERT_TRUE(big.Succeeded());
  ASSERT_EQ(Out(), bytes + "\n");
  EXPECT_GT(big.peakKib, floorKib + 32 * 1024);
  EXPECT_LT(Run("exit 0").peakKib, big.peakKib - 16 * 1024);
}

}  // namespace
