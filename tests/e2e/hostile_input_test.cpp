// Samples from anywhere: whatever a file holds, the run ends with one of its
// messages, promptly and in bounded memory, reads nothing outside the file,
// writes nothing to standard error and leaves no generated file behind.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "support/test_support.h"

namespace {

const char kLoadFailure[] = "Fail to load XML Doc !\n\n";

// Generous bounds: an entity bomb that got through would take minutes and
// several gigabytes, and the sanitized build is slower and larger (a run
// that uses 15 MB alone peaks at over 300 MB under AddressSanitizer).
constexpr double kPromptSeconds = 10;
constexpr long kBoundedMemoryKb = 1024 * 1024;

std::string QuadraticBlowup() {
  std::string xml = "<!DOCTYPE r [<!ENTITY a \"" + std::string(100000, 'a') + "\">]><r>";
  for (int i = 0; i < 100000; ++i) xml += "&a;";
  return xml + "</r>";
}

// The same, each reference in an element of its own, so that no one text
// grows past the parser's limit.
std::string QuadraticBlowupAcrossElements() {
  std::string xml = "<!DOCTYPE r [<!ENTITY a \"" + std::string(100000, 'a') + "\">]><r>";
  for (int i = 0; i < 100000; ++i) xml += "<b>&a;</b>";
  return xml + "</r>";
}

std::string Nested(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += "leaf";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

std::string RandomBytes() {
  std::mt19937 random(7);
  std::string bytes(5000, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

struct HostileCase {
  const char* name;
  std::string sample;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileInputTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, FailsToLoadPromptlyAndCleanly) {
  TempDir dir;
  dir.Write("sample.xml", GetParam().sample);
  const RunResult result = RunProgram(TESSAFORM_EXE, {"sample.xml"}, dir.path());
  EXPECT_EQ(result.out, kLoadFailure);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_LT(result.seconds, kPromptSeconds);
  EXPECT_LT(result.peakMemoryKb, kBoundedMemoryKb);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"sample.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Samples, HostileInputTest,
    testing::Values(HostileCase{"BillionLaughs", EntityBomb()},
                    HostileCase{"QuadraticBlowup", QuadraticBlowup()},
                    HostileCase{"QuadraticBlowupAcrossElements", QuadraticBlowupAcrossElements()},
                    // Past the parser's depth limit: refused rather than walked.
                    HostileCase{"Nested10000Deep", Nested(10000)},
                    HostileCase{"Nested100000Deep", Nested(100000)},
                    // The parser cuts such a text, and reports it.
                    HostileCase{"TextOver10MB", "<r><t>" + std::string(11 << 20, 'x') + "</t></r>"},
                    HostileCase{"NameOf60000Bytes", "<r><" + std::string(60000, 'n') + ">v</" +
                                                        std::string(60000, 'n') + "></r>"},
                    HostileCase{"NulByte", std::string("<r><a>x\0y</a></r>", 17)},
                    HostileCase{"InvalidUtf8", "<r><a>\xC3\x28\xFF</a></r>"},
                    // libxml2 2.9 reports a failed conversion to no parser.
                    HostileCase{
                        "InvalidShiftJis",
                        "<?xml version='1.0' encoding='Shift_JIS'?><r>\x82\xA0\xFF\xFE</r>"},
                    HostileCase{"Truncated", "<r><a>1</a><b>"},
                    HostileCase{"TwoDocumentElements", "<r/><s/>"},
                    HostileCase{"RandomBytes", RandomBytes()},
                    HostileCase{"UndeclaredEntity", "<r>&nowhere;</r>"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(HostileInputDeviceTest, EndlessDeviceEndsPromptly) {
  TempDir dir;
  const RunResult result = RunProgram(TESSAFORM_EXE, {"/dev/zero"}, dir.path());
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, kLoadFailure);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(HostileInputDeviceTest, UnwritableStandardOutputFailsBeforeAnyFile) {
  TempDir dir;
  dir.Write("config.xml", "<config><name>demo</name></config>");
  const RunResult result = RunProgram(TESSAFORM_EXE, {"config.xml"}, dir.path(), [] {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"config.xml"});
}

// A listener on the loopback address, to see whether the run connects.
class Listener {
 public:
  Listener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on the loopback address");
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string Url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }
  bool WasContacted() const {
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted >= 0) close(accepted);
    return accepted >= 0;
  }

 private:
  int fd_;
  int port_ = 0;
};

TEST(HostileInputNetworkTest, NothingIsFetchedFromTheNetwork) {
  Listener listener;
  TempDir dir;
  const std::string sample = "<!DOCTYPE r SYSTEM '" + listener.Url("external.dtd") +
                             "' [<!ENTITY % remote SYSTEM '" + listener.Url("remote.ent") +
                             "'> %remote; <!ENTITY text SYSTEM '" + listener.Url("text.xml") +
                             "'>]><r><a>&text;</a><b>2</b></r>";
  dir.Write("sample.xml", sample);
  const RunResult result = RunProgram(TESSAFORM_EXE, {"sample.xml"}, dir.path());
  EXPECT_FALSE(listener.WasContacted());
  EXPECT_LT(result.seconds, kPromptSeconds);
  EXPECT_EQ(result.out, "/r/a\n\n/r/b\n2\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
