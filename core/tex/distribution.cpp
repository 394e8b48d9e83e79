/*
 * Finds a TeX distribution by looking for its programs in a list of folders, those on PATH before
 * those of TeX Live's yearly releases. `detect_tex` settles on the first folder that holds
 * latexmk: if that one doesn't run, later folders are not tried. `latexmk_runs` keeps the last
 * folder that passed in `verified_bin_`, guarded by `mutex_`. The other programs count by their
 * presence alone and are not run.
 */
#include "tex/distribution.h"

#include <algorithm>
#include <ranges>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace orvu {
namespace {

constexpr std::chrono::seconds probe_time_limit(20);

/// `folder` without repeated or trailing separators and "." names, so that equal folders compare
/// equal. ".." stays, since it may follow a link.
Path tidied(const Path& folder) {
  // Going through "/opt//tex/" ends with an empty name for the trailing separator; appending that
  // would put the separator back.
  Path result;
  for (const Path& name : folder) {
    if (!name.empty() && name != ".") result /= name;
  }
  return result;
}

}  // namespace

std::vector<Path> tex_bin_candidates(const Path& texlive_root) {
  std::vector<Path> candidates;
  const auto add = [&](const Path& folder) {
    // The first mention keeps its place, so a TeX Live folder that is also on PATH stays where
    // PATH has it.
    if (std::ranges::count(candidates, folder) == 0) candidates.push_back(folder);
  };
  for (const Path& folder : search_path_folders()) add(tidied(folder));
  const auto years = try_list_folder(texlive_root);
  // Walking backwards gives the newest year first as long as the listing is in ascending order of
  // name.
  for (auto newest = years.rbegin(); newest != years.rend(); ++newest) {
    const FolderEntry& year = *newest;
    // Leaves out neighbours that aren't releases, such as "2025-old".
    if (!std::ranges::all_of(year.name, is_ascii_digit)) continue;
    const Path bin = texlive_root / year.name / "bin";
    for (const FolderEntry& platform : try_list_folder(bin)) add(bin / platform.name);
  }
  return candidates;
}

std::optional<Path> find_exe_in(const Path& folder, std::string_view name) {
  const auto entry = entry_info(folder / name);
  if (!entry || entry->kind == FileKind::Folder) return std::nullopt;
  return folder / name;
}

bool is_miktex_bin(const Path& folder) {
  return find_exe_in(folder, "miktex") || find_exe_in(folder, "mpm");
}

std::optional<Path> find_biber(const Path& bin) {
  return find_exe_in(bin, "biber");
}

std::optional<Path> find_tectonic() {
  return find_shipped_program("tectonic");
}

std::string tool_path_env(const Path& bin) {
  const auto inherited = environment_variable("PATH");
  // Without an inherited PATH no separator is added, since an empty entry would mean the current
  // folder.
  return inherited ? bin.native() + std::string(path_list_separator) + *inherited : bin.native();
}

bool probe_version(const Path& program, const std::optional<Path>& tool_folder) {
  Launch launch{.program = program, .args = {"--version"}};
  if (tool_folder) launch.environment["PATH"] = tool_path_env(*tool_folder);
  RunResult result;
  attempt([&] { result = run_process(launch, {.time_limit = probe_time_limit}); });
  return result.succeeded();
}

std::optional<TexInstall> TexLocator::detect_tex() {
  const auto candidates = tex_bin_candidates();
  const auto bin = std::ranges::find_if(
      candidates, [](const Path& folder) { return find_exe_in(folder, "latexmk").has_value(); });
  if (bin == candidates.end() || !latexmk_runs(*bin)) return std::nullopt;
  return TexInstall{.name = is_miktex_bin(*bin) ? "MiKTeX" : "TeX Live",
                    .bin_dir = *bin,
                    .pdflatex = find_exe_in(*bin, "pdflatex").has_value(),
                    .xelatex = find_exe_in(*bin, "xelatex").has_value(),
                    .lualatex = find_exe_in(*bin, "lualatex").has_value(),
                    .biber = find_biber(*bin).has_value()};
}

bool TexLocator::latexmk_runs(const Path& bin) {
  // The lock ends with this statement, so a slow probe doesn't block other threads; two of them
  // may both probe the same folder. A failure isn't stored, so a broken latexmk is tried again on
  // the next call.
  if (const std::lock_guard lock(mutex_); verified_bin_ == bin) return true;
  if (!probe_version(bin / "latexmk", bin)) return false;
  const std::lock_guard lock(mutex_);
  verified_bin_ = bin;
  return true;
}

}  // namespace orvu
