// Replacing a file through whatever is at its path: the content lands in
// the file that the path names at the end of its symlinks, with the mode and
// owner that file had, from the temporary's first byte on; anything but a
// regular file is refused before a file is made; and no failure leaves a
// temporary file.

#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emit/output_file.h"
#include "support/test_support.h"
#include "tessaform_binding.h"

namespace fs = std::filesystem;

namespace {

const char kOld[] = "old\n";
const char kNew[] = "new content\n";
constexpr uid_t kOtherUser = 65534;  // nobody, as root gives files to it

void Must(bool done, const std::string& what) {
  if (!done) throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  Must(lstat(path.c_str(), &status) == 0, "lstat " + path);
  return status;
}

// Writes the old text into `path` with `mode`, given to the other user
// when `foreign`; a reason to skip when this process cannot make that file.
std::string MakeFile(const std::string& path, mode_t mode, bool foreign = false) {
  std::ofstream(path) << kOld;
  if (foreign && geteuid() != 0) return "only root can make a file of another owner";
  if (foreign) Must(chown(path.c_str(), kOtherUser, kOtherUser) == 0, "chown " + path);
  Must(chmod(path.c_str(), mode) == 0, "chmod " + path);
  if ((StatusOf(path).st_mode & 07777) == mode) return "";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
  return std::string("this user may not give a file of its group the mode ") + octal;
}

void MakeLink(const std::string& path, const std::string& text) {
  Must(symlink(text.c_str(), path.c_str()) == 0, "symlink " + path);
}

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  Must(path.size() < sizeof address.sun_path, "socket path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  Must(fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
       "bind " + path);
  close(fd);
}

// What lies under `dir`, marked as `ls -F` marks it ('/' a directory, '@' a
// symlink, '|' a FIFO, '=' a socket, '%' a device), sorted.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = entry.path().lexically_relative(dir).string();
    switch (entry.symlink_status().type()) {
      case fs::file_type::directory:
        name += '/';
        break;
      case fs::file_type::symlink:
        name += '@';
        break;
      case fs::file_type::fifo:
        name += '|';
        break;
      case fs::file_type::socket:
        name += '=';
        break;
      case fs::file_type::character:
        name += '%';
        break;
      default:
        break;
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the files and directories made in `dirs` and below them.
class CreationWatch {
 public:
  explicit CreationWatch(const std::vector<std::string>& dirs)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    Must(fd_ >= 0, "inotify_init1");
    for (const std::string& dir : dirs) {
      Watch(dir);
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_symlink() && entry.is_directory()) Watch(entry.path());
      }
    }
  }
  ~CreationWatch() { close(fd_); }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  int Created() {
    alignas(inotify_event) char buffer[4096];
    int created = 0;
    for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < length; ++created) {
        at += static_cast<ssize_t>(sizeof(inotify_event) +
                                   reinterpret_cast<const inotify_event*>(buffer + at)->len);
      }
    }
    return created;
  }

 private:
  void Watch(const std::string& dir) {
    Must(inotify_add_watch(fd_, dir.c_str(), IN_CREATE) >= 0, "inotify_add_watch " + dir);
  }

  int fd_;
};

// Where a case lays out what is at the path: `dir`, and `device`, a
// character device outside it. As root the device is a node of the test's
// own, since a fault here would replace the machine's /dev/null; a normal
// user, who cannot write /dev, uses /dev/null itself.
struct Place {
  std::string dir;
  std::string device;
};

// The layouts below make what is at `out.xml` and return a reason to skip,
// or "".
using Layout = std::string (*)(const Place&);

std::string Nothing(const Place&) { return ""; }

template <mode_t kMode>
std::string FileOf(const Place& p) {
  return MakeFile(p.dir + "/out.xml", kMode);
}

std::string OtherUsersSetuidFile(const Place& p) {
  return MakeFile(p.dir + "/out.xml", 04750, true);
}

std::string LinkToFile(const Place& p) {
  MakeLink(p.dir + "/out.xml", "real.xml");
  return MakeFile(p.dir + "/real.xml", 0600);
}

// Relative links, each read from its own directory, and an absolute one:
// the last, in b, names b/real.xml.
std::string LinkChain(const Place& p) {
  fs::create_directory(p.dir + "/a");
  fs::create_directory(p.dir + "/b");
  MakeLink(p.dir + "/out.xml", "a/first");
  MakeLink(p.dir + "/a/first", "../b/second");
  MakeLink(p.dir + "/b/second", p.dir + "/b/third");
  MakeLink(p.dir + "/b/third", "real.xml");
  return MakeFile(p.dir + "/b/real.xml", 0640);
}

std::string DanglingLink(const Place& p) {
  MakeLink(p.dir + "/out.xml", "made.xml");
  return "";
}

std::string LinkLoop(const Place& p) {
  MakeLink(p.dir + "/out.xml", "loop.xml");
  MakeLink(p.dir + "/loop.xml", "out.xml");
  return "";
}

std::string HardLinkedFile(const Place& p) {
  const std::string skip = MakeFile(p.dir + "/out.xml", 0600);
  Must(link((p.dir + "/out.xml").c_str(), (p.dir + "/other.xml").c_str()) == 0, "link");
  return skip;
}

std::string Fifo(const Place& p) {
  Must(mkfifo((p.dir + "/out.xml").c_str(), 0600) == 0, "mkfifo");
  return "";
}

std::string Socket(const Place& p) {
  MakeSocket(p.dir + "/out.xml");
  return "";
}

std::string Directory(const Place& p) {
  fs::create_directory(p.dir + "/out.xml");
  return "";
}

std::string LinkToDirectory(const Place& p) {
  fs::create_directory(p.dir + "/sub");
  MakeLink(p.dir + "/out.xml", "sub");
  return "";
}

std::string LinkToDevice(const Place& p) {
  if (p.device.empty()) return "root may not make a device node here";
  MakeLink(p.dir + "/out.xml", p.device);
  return "";
}

struct Outcome {
  const char* lands;   // where the content lands, below the directory; nullptr when refused
  mode_t mode;         // the mode it has then
  int error;           // or the refusal's errno
  std::string reason;  // and its reason, with the holes {dir} and {device}
};

Outcome Lands(const char* name, mode_t mode) { return {name, mode, 0, ""}; }
Outcome Refused(int error, std::string reason) { return {nullptr, 0, error, std::move(reason)}; }

struct PathCase {
  const char* name;
  Layout lay;
  Outcome outcome;
  std::vector<std::string> tree;  // the directory's afterwards
};

void PrintTo(const PathCase& row, std::ostream* out) { *out << row.name; }

// The umask is 022. Every regular file but the one written keeps its old
// text.
const PathCase kPathCases[] = {
    {"NewFile", Nothing, Lands("out.xml", 0644), {"out.xml"}},
    {"OwnerOnlyFile", FileOf<0600>, Lands("out.xml", 0600), {"out.xml"}},
    {"ReadOnlyFile", FileOf<0400>, Lands("out.xml", 0400), {"out.xml"}},
    {"SetgidFile", FileOf<02640>, Lands("out.xml", 02640), {"out.xml"}},
    {"OtherUsersSetuidFile", OtherUsersSetuidFile, Lands("out.xml", 04750), {"out.xml"}},
    {"SymlinkToFile", LinkToFile, Lands("real.xml", 0600), {"out.xml@", "real.xml"}},
    {"SymlinkChain",
     LinkChain,
     Lands("b/real.xml", 0640),
     {"a/", "a/first@", "b/", "b/real.xml", "b/second@", "b/third@", "out.xml@"}},
    {"DanglingSymlink", DanglingLink, Lands("made.xml", 0644), {"made.xml", "out.xml@"}},
    {"HardLink", HardLinkedFile, Lands("out.xml", 0600), {"other.xml", "out.xml"}},
    {"SymlinkLoop", LinkLoop, Refused(ELOOP, std::strerror(ELOOP)), {"loop.xml@", "out.xml@"}},
    {"Fifo", Fifo, Refused(EINVAL, "it is not a regular file"), {"out.xml|"}},
    {"Socket", Socket, Refused(EINVAL, "it is not a regular file"), {"out.xml="}},
    {"Directory", Directory, Refused(EISDIR, "it is a directory"), {"out.xml/"}},
    {"SymlinkToDirectory",
     LinkToDirectory,
     Refused(EISDIR, "it links to {dir}/sub, which is a directory"),
     {"out.xml@", "sub/"}},
    {"SymlinkToCharacterDevice",
     LinkToDevice,
     Refused(EINVAL, "it links to {device}, which is not a regular file"),
     {"out.xml@"}},
};

std::string Replaced(std::string text, const std::string& hole, const std::string& value) {
  for (std::size_t at; (at = text.find(hole)) != std::string::npos;)
    text.replace(at, hole.size(), value);
  return text;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

class FileReplacePathTest : public testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    umask_ = umask(022);
    place_.dir = dir_.path();
    place_.device = "/dev/null";
    if (geteuid() == 0) {
      place_.device = devices_.path() + "/null";
      if (mknod(place_.device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) place_.device = "";
    }
  }
  void TearDown() override { umask(umask_); }

  std::string Below(const std::string& name) const { return dir_.path() + "/" + name; }

  TempDir dir_;
  TempDir devices_;
  Place place_;
  mode_t umask_ = 0;
};

TEST_P(FileReplacePathTest, LandsInTheFinalFileOrRefusesUntouched) {
  const Outcome& expected = GetParam().outcome;
  const std::string skip = GetParam().lay(place_);
  if (!skip.empty()) GTEST_SKIP() << skip;
  struct stat before {};
  const bool existed = expected.lands && lstat(Below(expected.lands).c_str(), &before) == 0;
  CreationWatch watch({dir_.path(), devices_.path()});

  const ReplaceResult result = ReplaceFile(Below("out.xml"), kNew, Durability::kSynced);

  EXPECT_EQ(result.error, expected.error);
  EXPECT_EQ(result.reason,
            Replaced(Replaced(expected.reason, "{dir}", dir_.path()), "{device}", place_.device));
  EXPECT_EQ(Tree(dir_.path()), GetParam().tree) << "a link stays a link, and no temporary stays";
  for (const std::string& name : GetParam().tree) {
    const bool other = !expected.lands || name != expected.lands;
    if (other && fs::is_regular_file(fs::symlink_status(Below(name)))) {
      EXPECT_EQ(ReadFile(Below(name)), kOld) << name;
    }
  }
  if (expected.lands) {
    EXPECT_EQ(ReadFile(Below(expected.lands)), kNew);
    const struct stat after = StatusOf(Below(expected.lands));
    EXPECT_EQ(after.st_mode & 07777, expected.mode);
    EXPECT_EQ(after.st_uid, existed ? before.st_uid : geteuid());
    if (existed) {
      EXPECT_EQ(after.st_gid, before.st_gid);
    }
  } else {
    EXPECT_EQ(watch.Created(), 0) << "a refusal makes no temporary";
  }
  if (!place_.device.empty()) {
    EXPECT_TRUE(IsCharacterDevice(place_.device));
  }
}

INSTANTIATE_TEST_SUITE_P(WhatIsAtThePath, FileReplacePathTest, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

// Runs `body` in a child process and returns its wait status.
int StatusOfChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

struct KeptMode {
  const char* name;
  mode_t mode;
  bool foreign;
};

class TemporaryModeTest : public testing::TestWithParam<KeptMode> {};

// A file size limit kills the process partway through the write, and the
// temporary stays as it was then: it had the old file's mode and owner
// while it was written.
TEST_P(TemporaryModeTest, HoldsTheOldModeWhileItIsWritten) {
  constexpr rlim_t kWritten = 4096;
  TempDir dir;
  const std::string path = dir.path() + "/out.xml";
  const std::string skip = MakeFile(path, GetParam().mode, GetParam().foreign);
  if (!skip.empty()) GTEST_SKIP() << skip;

  const int status = StatusOfChild([&] {
    const rlimit noCore{0, 0};
    const rlimit size{kWritten, kWritten};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &size);
    ReplaceFile(path, std::string(4 * kWritten, 'x'), Durability::kSynced);
  });

  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  const std::vector<std::string> names = ListDir(dir.path());
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names[1], "out.xml");
  const struct stat temporary = StatusOf(dir.path() + "/" + names[0]);
  EXPECT_EQ(temporary.st_size, static_cast<off_t>(kWritten));
  EXPECT_EQ(temporary.st_mode & 07777, GetParam().mode);
  EXPECT_EQ(temporary.st_uid, GetParam().foreign ? kOtherUser : geteuid());
  EXPECT_EQ(ReadFile(path), kOld);
}

INSTANTIATE_TEST_SUITE_P(Modes, TemporaryModeTest,
                         testing::Values(KeptMode{"OwnerOnly", 0600, false},
                                         KeptMode{"Setgid", 02640, false},
                                         KeptMode{"OtherUsersSetuid", 04750, true}),
                         [](const testing::TestParamInfo<KeptMode>& info) {
                           return std::string(info.param.name);
                         });

#if defined(__x86_64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kAuditArch = 0;
#endif

// Makes the system calls `calls` fail with `error` in this process from now
// on, through a seccomp filter; false when the kernel refuses the filter.
bool FailCalls(const std::vector<long>& calls, int error) {
  std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                                   BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
                                   BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                                   BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (const long call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K,
                               SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

const std::vector<long> kRenameCalls{
#ifdef __NR_rename
    __NR_rename,
#endif
#ifdef __NR_renameat
    __NR_renameat,
#endif
    __NR_renameat2};

struct FailingCall {
  const char* name;
  std::vector<long> calls;
  int error;     // what the calls give
  int expected;  // what the replacement gives
};

class FailingCallTest : public testing::TestWithParam<FailingCall> {};

// Each step on the temporary that fails, fails the replacement and leaves
// the old file and no temporary; a change of owner that is not permitted is
// no failure.
TEST_P(FailingCallTest, LeavesTheOldFileAndNoTemporary) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter is written for this architecture";
  constexpr int kNoFilter = 255;
  TempDir dir;
  const std::string path = dir.path() + "/out.xml";
  ASSERT_EQ(MakeFile(path, 0600), "");

  const int status = StatusOfChild([&] {
    if (!FailCalls(GetParam().calls, GetParam().error)) _exit(kNoFilter);
    _exit(ReplaceFile(path, kNew, Durability::kSynced).error);
  });

  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kNoFilter) GTEST_SKIP() << "the kernel refused a seccomp filter";
  EXPECT_EQ(WEXITSTATUS(status), GetParam().expected);
  EXPECT_EQ(ReadFile(path), GetParam().expected == 0 ? kNew : kOld);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0600u);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"out.xml"});
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingCallTest,
                         testing::Values(FailingCall{"ChownFails", {__NR_fchown}, EIO, EIO},
                                         FailingCall{"ChownNotPermitted", {__NR_fchown}, EPERM, 0},
                                         FailingCall{"ChmodFails", {__NR_fchmod}, EIO, EIO},
                                         FailingCall{"SyncFails", {__NR_fsync}, EIO, EIO},
                                         FailingCall{"RenameFails", kRenameCalls, EIO, EIO}),
                         [](const testing::TestParamInfo<FailingCall>& info) {
                           return std::string(info.param.name);
                         });

// Which writers wait for the disk: a binding's documents do, so a sync that
// fails fails their write; the generator's files, made again by a run, do not.
struct Writer {
  const char* name;
  std::function<void(const std::string& path)> write;  // throws on failure
  bool syncs;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

class WriterDurabilityTest : public testing::TestWithParam<Writer> {};

TEST_P(WriterDurabilityTest, SyncsOnlyWhatCannotBeMadeAgain) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter is written for this architecture";
  constexpr int kNoFilter = 255;
  TempDir dir;
  const std::string path = dir.path() + "/out.xml";
  ASSERT_EQ(MakeFile(path, 0600), "");

  const int status = StatusOfChild([&] {
    if (!FailCalls({__NR_fsync}, EIO)) _exit(kNoFilter);
    try {
      GetParam().write(path);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  });

  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kNoFilter) GTEST_SKIP() << "the kernel refused a seccomp filter";
  EXPECT_EQ(WEXITSTATUS(status), GetParam().syncs ? 1 : 0);
  EXPECT_EQ(ReadFile(path), GetParam().syncs ? kOld : kNew);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterDurabilityTest,
    testing::Values(
        Writer{"BindingDocument",
               [](const std::string& path) { tessaform::detail::WriteFile(path, kNew); }, true},
        Writer{"GeneratedFile", [](const std::string& path) { WriteOutputFile(path, kNew); },
               false}),
    [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// Threads replace one file through a symlink and each a file of its own:
// every replacement lands whole, and no temporary is left.
TEST(FileReplaceThreadTest, ThreadsReplaceAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  TempDir dir;
  MakeLink(dir.path() + "/shared.xml", "target.xml");
  std::vector<std::string> texts;
  for (int t = 0; t < kThreads; ++t)
    texts.push_back(std::string(1000 + t, static_cast<char>('a' + t)));
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string own = dir.path() + "/own" + std::to_string(t) + ".xml";
      for (int round = 0; round < kRounds; ++round) {
        const std::string shared = dir.path() + "/shared.xml";
        failures[t] += ReplaceFile(shared, texts[t], Durability::kSynced).error != 0;
        failures[t] += ReplaceFile(own, texts[t], Durability::kSynced).error != 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  const std::string shared = ReadFile(dir.path() + "/target.xml");
  EXPECT_NE(std::find(texts.begin(), texts.end(), shared), texts.end());
  std::vector<std::string> expected{"shared.xml@", "target.xml"};
  for (int t = 0; t < kThreads; ++t) {
    expected.push_back("own" + std::to_string(t) + ".xml");
    EXPECT_EQ(ReadFile(dir.path() + "/" + expected.back()), texts[t]);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(dir.path()), expected);
}

}  // namespace
