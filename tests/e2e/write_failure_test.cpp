// A generated file that cannot be written: the run says so and exits with 1,
// the previous file of that name survives unchanged, and no temporary file
// is left behind.

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/test_support.h"

namespace {

const char kSample[] = "<config><name>demo</name><items><item><id>1</id></item></items></config>";
const char kDumpThenFailure[] =
    "/config/name\ndemo\n/config/items/item/id\n1\n"
    "Fail to write output file !\n\n";
const char kOldHeader[] = "old header\r\n";
const char kOldSource[] = "old source\r\n";

class WriteFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("config.xml", kSample);
    dir_.Write("ConfigParser.h", kOldHeader);
    dir_.Write("ConfigParser.cpp", kOldSource);
  }

  RunResult Run(const std::function<void()>& inChild) {
    return RunProgram(TESSAFORM_EXE, {"config.xml"}, dir_.path(), inChild);
  }

  // What a successful run writes as the header, for comparison.
  static std::string NewHeader() {
    TempDir fresh;
    fresh.Write("config.xml", kSample);
    RunProgram(TESSAFORM_EXE, {"config.xml"}, fresh.path());
    return ReadFile(fresh.path() + "/ConfigParser.h");
  }

  void ExpectFailureReported(const RunResult& result) {
    EXPECT_EQ(result.out, kDumpThenFailure);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ListDir(dir_.path()),
              (std::vector<std::string>{"ConfigParser.cpp", "ConfigParser.h", "config.xml"}))
        << "no temporary file may be left";
  }

  std::string Header() const { return ReadFile(dir_.path() + "/ConfigParser.h"); }
  std::string Source() const { return ReadFile(dir_.path() + "/ConfigParser.cpp"); }

  TempDir dir_;
};

// The run itself turns the signal of an oversized write into a failed write;
// the limit is set with the signal's default action.
std::function<void()> LimitFileSize(rlim_t bytes) {
  return [bytes] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

// The limit lets the captured standard output through, but not the header.
TEST_F(WriteFailureTest, HeaderDoesNotFit) {
  ASSERT_GT(NewHeader().size(), 200u);
  ExpectFailureReported(Run(LimitFileSize(200)));
  EXPECT_EQ(Header(), kOldHeader);
  EXPECT_EQ(Source(), kOldSource);
}

TEST_F(WriteFailureTest, HeaderFitsButSourceDoesNot) {
  const std::string newHeader = NewHeader();
  ExpectFailureReported(Run(LimitFileSize(newHeader.size())));
  EXPECT_EQ(Header(), newHeader);
  EXPECT_EQ(Source(), kOldSource);
}

// Root ignores permission bits, so as root the run drops to this user.
constexpr uid_t kUnprivileged = 65534;

void DropToUnprivilegedUser() {
  if (setgroups(0, nullptr) != 0 || setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)
    _exit(126);
}

TEST_F(WriteFailureTest, DirectoryIsReadOnly) {
  std::string program = TESSAFORM_EXE;
  std::function<void()> inChild;
  TempDir programDir;
  if (geteuid() == 0) {
    // The build tree may sit in a home that other users cannot enter: the
    // unprivileged user runs a copy from a directory open to all.
    program = programDir.path() + "/tessaform";
    std::filesystem::copy_file(TESSAFORM_EXE, program);
    chmod(programDir.path().c_str(), 0755);
    chmod(program.c_str(), 0755);
    chmod((dir_.path() + "/config.xml").c_str(), 0644);
    inChild = DropToUnprivilegedUser;
    const RunResult probe = RunProgram(program, {}, dir_.path(), inChild);
    if (probe.out != "XML file not exist !\n\n") {
      GTEST_SKIP() << "as root this test needs uid " << kUnprivileged
                   << ", which cannot run a copy of the program here (status " << probe.status
                   << ")";
    }
  }
  chmod(dir_.path().c_str(), 0555);
  ExpectFailureReported(RunProgram(program, {"config.xml"}, dir_.path(), inChild));
  EXPECT_EQ(Header(), kOldHeader);
  EXPECT_EQ(Source(), kOldSource);
}

// Many sections make generated files of megabytes, so that writing them
// takes long enough for a kill to land in the middle.
std::string LargeSample() {
  std::string xml = "<config>";
  for (int i = 0; i < 20000; ++i) {
    const std::string section = "section" + std::to_string(i);
    xml += "<" + section + "><name>n</name><port>1</port></" + section + ">";
  }
  return xml + "</config>";
}

const std::vector<std::string> kFinalNames{"ConfigParser.cpp", "ConfigParser.h", "config.xml"};

bool IsFinalName(const std::string& name) {
  return std::find(kFinalNames.begin(), kFinalNames.end(), name) != kFinalNames.end();
}

// Kills the run as soon as it creates its `nth` new file (1: the header's
// temporary, 2: the source's), unless the run ends first. The watch starts
// before the program does, so no creation is missed.
std::function<void()> KillOnNthNewFile(int nth) {
  return [nth] {
    const int events = inotify_init1(0);
    if (events < 0 || inotify_add_watch(events, ".", IN_CREATE) < 0) _exit(125);
    const pid_t run = getpid();
    if (fork() != 0) {
      close(events);
      return;
    }
    alignas(inotify_event) char buffer[4096];
    for (int seen = 0; seen < nth && getppid() == run;) {
      pollfd ready{events, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t length = read(events, buffer, sizeof buffer);
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && !IsFinalName(event->name)) ++seen;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (getppid() == run) kill(run, SIGKILL);
    _exit(0);
  };
}

TEST(WriteKillTest, KilledRunLeavesOldOrCompleteFiles) {
  TempDir dir;
  dir.Write("config.xml", LargeSample());
  ASSERT_EQ(RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path()).status, 0);
  const std::string newHeader = ReadFile(dir.path() + "/ConfigParser.h");
  const std::string newSource = ReadFile(dir.path() + "/ConfigParser.cpp");
  constexpr int kRounds = 12;
  int landed[2] = {0, 0};  // kills that left a temporary: the run died before its rename
  for (int round = 0; round < kRounds; ++round) {
    const int file = round % 2;
    dir.Write("ConfigParser.h", kOldHeader);
    dir.Write("ConfigParser.cpp", kOldSource);
    RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path(), KillOnNthNewFile(file + 1));
    const std::string header = ReadFile(dir.path() + "/ConfigParser.h");
    const std::string source = ReadFile(dir.path() + "/ConfigParser.cpp");
    EXPECT_TRUE(header == kOldHeader || header == newHeader) << "round " << round;
    EXPECT_TRUE(source == kOldSource || source == newSource) << "round " << round;
    for (const std::string& name : ListDir(dir.path())) {
      if (IsFinalName(name)) continue;
      ++landed[file];
      std::filesystem::remove(dir.path() + "/" + name);
    }
  }
  // On a loaded machine the watchdog may wake only after a write of a few
  // milliseconds has ended; without load nearly every kill lands.
  EXPECT_GE(landed[0], 1) << "no kill landed while the header was written";
  EXPECT_GE(landed[1], 1) << "no kill landed while the source was written";
}

TEST(WriteFailureNameTest, HeaderNameIsADirectoryAndSourceIsNotAttempted) {
  TempDir dir;
  dir.Write("config.xml", kSample);
  mkdir((dir.path() + "/ConfigParser.h").c_str(), 0755);
  const RunResult result = RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path());
  EXPECT_EQ(result.out, kDumpThenFailure);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"ConfigParser.h", "config.xml"}));
}

TEST(WriteFailureNameTest, NameTooLongForTheFileSystem) {
  TempDir dir;
  const std::string stem(250, 'n');
  dir.Write(stem + ".xml", "<r><a>1</a></r>");
  const RunResult result = RunProgram(TESSAFORM_EXE, {stem + ".xml"}, dir.path());
  EXPECT_EQ(result.out, "/r/a\n1\nFail to write output file !\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{stem + ".xml"});
}

}  // namespace
