// The recorder file that TeX leaves beside a build, read to learn which files a package needs.

#include "compile/build_paths.h"
#include "fuzz_input.h"
#include "submission/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvu::BuildPaths paths(orvu::fuzz::scratch_folder(), "chapters/main.tex");
  orvu::fuzz::write_bytes(paths.job_file(".fls"), orvu::fuzz::input_text(data, size));
  orvu::read_recorder_inputs(paths);
  return 0;
}
