// An update download goes to disk as it arrives: the memory of the process stays where it was.

#include <unistd.h>

#include <sstream>

#include "base/encoding.h"
#include "platform/files.h"
#include "platform/process.h"
#include "runner/figure.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"
#include "update/updater.h"

namespace orvu::bench {
namespace {

constexpr size_t update_size = 100'000'000;

/// The memory that the process holds now, in megabytes.
double resident_memory() {
  // The fields of statm count pages, the total size first and the resident part second. 5,000
  // resident pages of 4,096 bytes make 20.48 MB.
  std::istringstream pages(read_file("/proc/self/statm"));
  double size = 0, resident = 0;
  pages >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void require(const RunResult& result) {
  if (!result.succeeded()) throw Error("minisign failed: {}", result.errors);
}

void measure_download() {
  const TempFolder folder;
  const Path file = folder / "orvu-9.0.0";
  {
    // The inner scope closes the file before minisign and the server read it.
    OutputFile output(file);
    const std::string piece(1 << 20, 'x');
    // Only whole pieces of 1 MiB are written, so the file ends at 96 of them, 100,663,296 bytes.
    for (size_t written = 0; written < update_size; written += piece.size()) output.write(piece);
    output.flush();
  }
  const std::string key = (folder / "key").native();
  // -W makes a key without a password, so minisign doesn't stop to ask for one.
  require(run_process({"minisign", {"-G", "-W", "-p", key + ".pub", "-s", key + ".secret"}}));
  require(run_process({"minisign",
                       {"-S", "-s", key + ".secret", "-m", file.native(), "-x", key + ".sig", "-t",
                        "version:9.0.0"}}));

  StandIn site("web-site");
  site.call("serve", "/orvu", Json{{"file", file}});
  const UpdateSource source{base64_encode(read_file(key + ".pub")), site.text("http"), true};
  UpdateOffer offer;
  offer.manifest = {
      .version = "9.0.0", .url = site.text("http") + "/orvu", .signature = read_file(key + ".sig")};

  const double before = resident_memory();
  double most = before;
  const DownloadListener listener{[](auto) {},
                                  [&](uint64_t) { most = std::max(most, resident_memory()); }};
  download_update(source, offer, folder / "download", listener);
  report({"memory added while a 100 MB update downloads", most - before, "MB", 16});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_download();
}
