#include "typed_build.h"

#include <iostream>

#include "program_build.h"
#include "samples.h"

namespace fs = std::filesystem;

namespace {

// Enough for each list to repeat, so that the binding holds it as a vector.
constexpr std::uint64_t kSampleRecords = 3;

}  // namespace

fs::path BuildTyped(const fs::path& tessaform, const fs::path& dir) {
  const ProgramBuild build{"the typed binding", dir};
  std::cerr << "== building the typed binding of " << sample_names::kRecords << " in "
            << dir.string() << "\n";
  build.Prepare();
  // Named as sample 1, so the binding is named as its own would be.
  const fs::path sample = EnsureRecordsCut(dir / "sample", sample_names::kRecords, kSampleRecords);
  build.Run("tessaform", {tessaform.string(), "--typed", "--output-dir", ".", sample.string()},
            build.Generated());
  fs::copy_file(fs::absolute("bench/typed/driver.cpp"), build.Generated() / "driver.cpp");
  return build.Compile("typed", tessaform);
}
