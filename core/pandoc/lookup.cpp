/*
 * Finds the Pandoc to run: Orvu's own copy in `tools`, else a version 3 among the system's program
 * folders. The own copy is known by its path alone, while system candidates are started with
 * `--version` one after another until one fits. `preferred_pandoc` sets this order for both the
 * status and the path that is run.
 */
#include "pandoc/lookup.h"

#include "base/text.h"
#include "pandoc/release.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tex/distribution.h"

namespace orvu {
namespace {

constexpr std::chrono::seconds probe_limit(10);

bool is_number(std::string_view text) {
  // `all_of` holds for an empty text, so the first check is what refuses the empty last part of
  // "3.1.".
  return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

std::optional<std::string> reported_version(std::string_view output) {
  // Without a line break `find` gives `npos`, and the whole output is the line.
  std::string_view line = trim(output.substr(0, output.find('\n')));
  // For "pandoc.exe 3.1" the rest is ".exe 3.1", whose first part is empty, so the check below
  // refuses it.
  if (!consume_prefix(line, "pandoc")) return std::nullopt;
  const std::string_view version = trim(line);
  if (!std::ranges::all_of(split(version, "."), is_number)) return std::nullopt;
  return std::string(version);
}

std::optional<FoundPandoc> preferred_pandoc(const Path& tools) {
  if (auto managed = managed_pandoc(tools)) return managed;
  return find_system_pandoc();
}

}  // namespace

Path pandoc_tools_dir() {
  return app_data_folder() / "tools" / "pandoc";
}

std::optional<std::string> pandoc_version(const Path& program) {
  Launch launch;
  launch.program = program;
  launch.args = {"--version"};
  Supervision supervision;
  supervision.time_limit = probe_limit;

  RunResult result;
  const bool started = attempt([&] { result = run_process(launch, supervision); });
  if (!started || !result.succeeded()) return std::nullopt;
  return reported_version(result.output);
}

std::optional<FoundPandoc> managed_pandoc(const Path& tools) {
  const Path program = tools / pinned_pandoc_version / pandoc_program_name;
  if (!is_executable_file(program)) return std::nullopt;
  // The version is the folder's name, which an install gives only to a program that reported it.
  return FoundPandoc{program, pinned_pandoc_version, PandocOrigin::Orvu};
}

std::optional<FoundPandoc> find_system_pandoc() {
  for (const Path& folder : tex_bin_candidates()) {
    const Path program = folder / pandoc_program_name;
    if (!is_executable_file(program)) continue;
    const auto version = pandoc_version(program);
    // The whole first part is compared, so 30.1 doesn't pass for a 3. A candidate that doesn't fit
    // only moves the search on.
    if (version && split(*version, ".").front() == "3") {
      return FoundPandoc{program, *version, PandocOrigin::System};
    }
  }
  return std::nullopt;
}

PandocStatus current_pandoc_status(const Path& tools) {
  PandocStatus status{preferred_pandoc(tools), pinned_pandoc_version, std::nullopt};
  // The size is that of the archive alone, without the licence.
  if (const auto release = pinned_pandoc_download()) status.download_bytes = release->archive.size;
  return status;
}

std::optional<Path> pandoc_path() {
  Path tools;
  // Having no place for the tools folder counts as finding nothing, not as an error.
  if (!attempt([&] { tools = pandoc_tools_dir(); })) return std::nullopt;
  const auto found = preferred_pandoc(tools);
  if (!found) return std::nullopt;
  return found->path;
}

}  // namespace orvu
