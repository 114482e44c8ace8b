#include "typed_build.h"

#include <iostream>

#include "program_build.h"
#include "samples.h"

namespace fs = std::filesystem;

namespace {

// Enough for each list to repeat, so that the binding holds it as a vector.
constexpr std::uint64_t kSampleRecords = 3;

}  // namespace

TypedPrograms BuildTyped(const fs::path& tessaform, const fs::path& dir) {
  const ProgramBuild build{"the typed binding", dir};
  std::cerr << "== building the typed binding of " << sample_names::kRecords << " in "
            << dir.string() << "\n";
  build.Prepare();
  // Named as sample 1, so the binding is named as its own would be.
  const fs::path sample = EnsureRecordsCut(dir / "sample", sample_names::kRecords, kSampleRecords);
  build.Run("tessaform", {tessaform.string(), "--typed", "--output-dir", ".", sample.string()},
            build.Generated());
  const fs::path sources = fs::absolute("bench/typed");
  for (const char* file : {"driver.cpp", "sums.h"})
    fs::copy_file(sources / file, build.Generated() / file);
  // Apart, so that the binding's program does not compile them in.
  const fs::path references = build.Generated() / "reference";
  fs::create_directories(references);
  for (const char* file : {"pugixml_reader.cpp", "sax2_reader.cpp"})
    fs::copy_file(sources / file, references / file);
  const fs::path typed =
      build.Compile("typed", tessaform, {"-DREFERENCE_DIR=" + references.string()});
  return {typed, typed.parent_path() / "pugixml-reader", typed.parent_path() / "sax2-reader"};
}
