// Unpacking a 400 MB source archive into a new project, against tar.

#include <fstream>

#include "base/hash.h"
#include "base/text.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "runner/figure.h"
#include "templates/archive_project.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

constexpr int files = 40;
constexpr size_t bytes_per_file = 10 * 1000 * 1000;

/// Random bytes don't compress, so the archive is as large as what it unpacks to.
Path write_archive(const TempFolder& folder) {
  for (int file = 0; file < files; ++file) {
    folder.write(fmt::format("paper/data/{}.bin", file), random_bytes(bytes_per_file));
  }
  folder.write("paper/main.tex", "\\documentclass{article}\n");
  run_process(
      {"sh", {"-c", "tar -cf - paper | gzip -1 > paper.tar.gz && rm -r paper"}, folder.path()});
  return folder / "paper.tar.gz";
}

/// A line of /proc/self/status, in megabytes.
double status_megabytes(std::string_view key) {
  const std::string status = read_file("/proc/self/status");
  for (const auto line : split_lines(status)) {
    std::string_view rest = line;
    if (consume_prefix(rest, key)) {
      return parse_number<double>(split_words(rest)[0]).value() / 1024;
    }
  }
  return 0;
}

/// Starts the count of the most memory held anew, from what is held now.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double time_against_tar(const TempFolder& folder, const Path& archive) {
  int round = 0;
  const double ours = median_time(
      [&] {
        const Path parent = folder.folder(fmt::format("ours-{}", round++));
        create_project_from_archive(archive, parent, "paper");
        remove_dir_all_retrying(parent);
      },
      3);
  const double tar = median_time(
      [&] {
        const Path parent = folder.folder(fmt::format("tar-{}", round++));
        run_process({"tar", {"-xzf", archive.string()}, parent});
        remove_dir_all_retrying(parent);
      },
      3);
  return ours / tar;
}

}  // namespace
}  // namespace orvu::bench

int main() {
  using namespace orvu::bench;
  const orvu::TempFolder folder;
  const orvu::Path archive = write_archive(folder);
  const double before = status_megabytes("VmRSS:");
  reset_peak();
  const orvu::Path project =
      orvu::create_project_from_archive(archive, folder.folder("measured"), "paper");
  const double extra = status_megabytes("VmHWM:") - before;
  if (orvu::list_folder(project / "data").size() != files) throw orvu::Error("Files are missing.");
  report({"unpacking a 400 MB .tar.gz into a project", time_against_tar(folder, archive),
          "× tar -xzf", 1.5});
  report({"memory to unpack it", extra, "MB more than before", 64});
}
