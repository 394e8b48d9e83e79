// The memory that an install of Pandoc takes beyond the program's own, for a large archive from a
// loopback server: downloads and archives are streamed, never held whole.

#include <fstream>

#include "base/text.h"
#include "pandoc/installer.h"
#include "platform/process.h"
#include "runner/figure.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

constexpr int archive_megabytes = 150;

/// A line of /proc/self/status, such as "VmHWM", in megabytes.
double status_megabytes(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key) && line[key.size()] == ':') {
      return std::stod(line.substr(key.size() + 1)) / 1024;
    }
  }
  throw std::runtime_error(std::string(key) + " is not in /proc/self/status");
}

/// Starts the peak of the resident memory afresh, at what is resident now.
double reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_megabytes("VmRSS");
}

std::string shell(const std::string& command, const Path& folder) {
  const RunResult result = run_process({"sh", {"-c", command}, folder});
  if (!result.succeeded()) throw std::runtime_error(command + " failed");
  return result.output;
}

/// Offers `name` of `folder` on `site`, its digest taken without reading it in here.
PandocDownload publish(StandIn& site, const TempFolder& folder, const std::string& name) {
  site.call("serve", "/" + name, Json{{"file", folder / name}});
  const std::string digest = shell("sha256sum " + name, folder.path()).substr(0, 64);
  const uint64_t size = std::stoull(shell("stat -c %s " + name, folder.path()));
  return {site.text("https") + "/" + name, digest, size};
}

}  // namespace
}  // namespace orvu::bench

int main() {
  using namespace orvu;
  using namespace orvu::bench;
  StandIn site{"web-site"};
  const TempFolder source;
  const TempFolder tools;
  source.write("COPYING.md", "The licence");
  // The program answers its version and stops before it reaches the bytes that make it large.
  shell(fmt::format("mkdir -p pandoc-3.12.1/bin && {{ printf '#!/bin/sh\\necho pandoc 3.12.1\\n"
                    "exit 0\\n'; head -c {}M /dev/urandom; }} > pandoc-3.12.1/bin/pandoc && "
                    "tar -czf archive.tar.gz pandoc-3.12.1 && rm -r pandoc-3.12.1",
                    archive_megabytes),
        source.path());
  const PandocRelease release{publish(site, source, "archive.tar.gz"),
                              publish(site, source, "COPYING.md")};

  const double before = reset_peak();
  PandocInstaller installer;
  if (!installer.install(release, tools.path(), [](uint64_t, uint64_t) {})) return 1;
  report({fmt::format("memory of an install from a {} MB archive", archive_megabytes),
          status_megabytes("VmHWM") - before, "MB", 32});
}
