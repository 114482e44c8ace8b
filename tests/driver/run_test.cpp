#include "driver/run.h"

#include <gtest/gtest.h>

#include "platform/xml_dom.h"
#include "support/test_support.h"

namespace {

// Runs the generator in this process, where a test can change the class table.
std::string CapturedRun(const char* path, int* status) {
  testing::internal::CaptureStdout();
  *status = RunGenerator(path);
  return testing::internal::GetCapturedStdout();
}

TEST(RunTest, ReportsAMissingDomClass) {
  TempDir dir;
  const std::string sample = dir.Write("config.xml", "<config><name>x</name></config>");
  const ClassFactory factory = RevokeComClass(CLSID_FreeThreadedDOMDocument40);
  int status = 0;
  const std::string out = CapturedRun(sample.c_str(), &status);
  RegisterComClass(CLSID_FreeThreadedDOMDocument40, factory);
  EXPECT_EQ(out, "Fail to create XML Doc object!\n\n");
  EXPECT_EQ(status, 1);
}

TEST(RunTest, ReleasesEveryHandleOnSuccessAndFailure) {
  TempDir dir;
  for (const char* xml : {"<config><a>1</a><b><c/></b></config>", "<config>"}) {
    const std::string sample = dir.Write("config.xml", xml);
    int status = 0;
    CapturedRun(sample.c_str(), &status);
    EXPECT_EQ(LiveComObjects(), 0) << xml;
  }
}

}  // namespace
