// Whatever a safe identifier keeps beyond ASCII, both compilers must accept
// in an identifier without a diagnostic, at the start of a name and inside.

#include <gtest/gtest.h>

#include "model/identifiers.h"
#include "support/test_support.h"

namespace {

bool KeptFirst(std::uint32_t cp) { return SafeIdentifier(Utf8(cp) + "x") == Utf8(cp) + "x"; }
bool KeptInside(std::uint32_t cp) { return SafeIdentifier("x" + Utf8(cp)) == "x" + Utf8(cp); }

// Declares a variable for each character kept next to one that is not, and
// for every 1000th kept one in between.
std::string Declarations(bool (*kept)(std::uint32_t), bool first) {
  std::string source;
  int count = 0;
  for (std::uint32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || !kept(cp)) continue;
    const bool edge = !kept(cp - 1) || cp == 0x10FFFF || !kept(cp + 1);
    if (!edge && ++count % 1000 != 0) continue;
    const std::string tag = std::to_string(cp);
    source += "int " + (first ? Utf8(cp) + "_" + tag : "v" + tag + Utf8(cp)) + ";\n";
  }
  return source;
}

TEST(KeptCharactersTest, CompileWithoutDiagnostics) {
  TempDir dir;
  dir.Write("names.cpp", Declarations(KeptFirst, true) + Declarations(KeptInside, false));
  const auto diagnostics = [&](const std::string& compiler) {
    return RunProgram("/bin/sh",
                      {"-c", compiler + " -std=c++17 -Wall -Wextra -fsyntax-only names.cpp 2>&1"},
                      dir.path())
        .out.substr(0, 2000);
  };
  EXPECT_EQ(diagnostics(TESSAFORM_CXX), "");
  const std::string clang = TESSAFORM_CLANGXX;
  if (clang.empty()) GTEST_SKIP() << "clang++ is not installed: checked with g++ only";
  EXPECT_EQ(diagnostics(clang), "");
}

}  // namespace
