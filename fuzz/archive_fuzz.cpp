// A downloaded source archive, made into a project: ZIP, tar, gzipped tar or one gzipped file.

#include <system_error>

#include "fuzz_input.h"
#include "templates/archive_project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = orvu::fuzz::scratch_folder();
  const auto archive = folder / "source.archive";
  orvu::fuzz::write_bytes(archive, orvu::fuzz::input_text(data, size));
  try {
    orvu::create_project_from_archive(archive, folder, "project");
  } catch (const orvu::Error&) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder / "project", ignored);
  return 0;
}
