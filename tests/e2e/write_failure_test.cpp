// A generated file that cannot be written: the run says so and exits with 1,
// the previous file of that name survives unchanged, and no temporary file
// is left behind.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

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

TEST_F(WriteFailureTest, DirectoryIsReadOnly) {
  chmod(dir_.path().c_str(), 0555);
  // Root ignores permission bits, so the run drops to an unprivileged user.
  ExpectFailureReported(Run([] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  }));
  EXPECT_EQ(Header(), kOldHeader);
  EXPECT_EQ(Source(), kOldSource);
}

// Many sections make generated files of megabytes, so that kills land
// while they are written.
std::string LargeSample() {
  std::string xml = "<config>";
  for (int i = 0; i < 20000; ++i) {
    const std::string section = "section" + std::to_string(i);
    xml += "<" + section + "><name>n</name><port>1</port></" + section + ">";
  }
  return xml + "</config>";
}

TEST(WriteKillTest, KilledRunLeavesOldOrCompleteFiles) {
  TempDir dir;
  dir.Write("config.xml", LargeSample());
  const RunResult complete = RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path());
  ASSERT_EQ(complete.status, 0);
  const std::string newHeader = ReadFile(dir.path() + "/ConfigParser.h");
  const std::string newSource = ReadFile(dir.path() + "/ConfigParser.cpp");
  std::mt19937 random(11);
  std::uniform_real_distribution<double> share(0.3, 1.1);
  for (int round = 0; round < 12; ++round) {
    dir.Write("ConfigParser.h", kOldHeader);
    dir.Write("ConfigParser.cpp", kOldSource);
    const auto delay = std::chrono::duration<double>(complete.seconds * share(random));
    RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path(), [delay] {
      // A watchdog kills the run mid-way, unless it has ended by then.
      const pid_t run = getpid();
      if (fork() == 0) {
        std::this_thread::sleep_for(delay);
        if (getppid() == run) kill(run, SIGKILL);
        _exit(0);
      }
    });
    const std::string header = ReadFile(dir.path() + "/ConfigParser.h");
    const std::string source = ReadFile(dir.path() + "/ConfigParser.cpp");
    EXPECT_TRUE(header == kOldHeader || header == newHeader) << "round " << round;
    EXPECT_TRUE(source == kOldSource || source == newSource) << "round " << round;
  }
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
