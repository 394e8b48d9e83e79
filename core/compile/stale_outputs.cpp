#include "compile/stale_outputs.h"

#include <algorithm>

#include "base/text.h"
#include "compile/aux_scan.h"
#include "compile/build_folders.h"
#include "compile/fingerprint.h"
#include "compile/preamble.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "tex/command_scanner.h"
#include "tex/log_error.h"

namespace orvu {
namespace {

constexpr std::string_view bibliography_note = ".orvu-bib";
constexpr std::string_view setup_note = ".orvu-setup";

/// Files that TeX writes and then reads as TeX text.
bool is_intermediate(const Path& file) {
  return is_one_of(lower_extension(file), {"aux", "bbl", "bcf", "toc", "lof", "lot", "loa", "lol",
                                           "out", "nav", "snm", "ind", "nls", "gls", "brf"});
}

/// Empty for a document without data sources.
std::string data_sources_fingerprint(const BuildPaths& paths) {
  const auto sources = find_data_sources(scan_aux_files(paths), paths);
  if (sources.empty()) return "";
  Fingerprint fingerprint;
  for (const Path& source : sources) fingerprint.add_file(source);
  return fingerprint.hex();
}

std::string setup_fingerprint(const Build& build) {
  Fingerprint fingerprint;
  fingerprint.add(name_of(build.request.engine)).add(split_preamble(build.main_text).value_or(""));
  for (const auto style : command_arguments(build.main_text, {"bibliographystyle"})) {
    fingerprint.add(style);
  }
  return fingerprint.hex();
}

/// A bibliography is left out: its errors are those of the .bib file, and it is made again when
/// that changes.
bool is_error_in_intermediate(std::string_view line) {
  const auto error = parse_log_error(line);
  return error && is_intermediate(error->file) && !error->file.ends_with(".bbl");
}

}  // namespace

bool drop_outdated_bibliography(const BuildPaths& paths) {
  const std::string current = data_sources_fingerprint(paths);
  if (current.empty() || current == paths.read_job_file(bibliography_note)) return false;
  remove_file(paths.job_file(".bbl"));
  write_scratch_file(paths.job_file(bibliography_note), current);
  return true;
}

void note_first_bibliography(const BuildPaths& paths) {
  if (!paths.read_job_file(bibliography_note).empty()) return;
  write_scratch_file(paths.job_file(bibliography_note), data_sources_fingerprint(paths));
}

void trust_intermediates(const Build& build) {
  write_scratch_file(build.paths.job_file(setup_note), setup_fingerprint(build));
}

void distrust_intermediates(const BuildPaths& paths) {
  remove_file(paths.job_file(setup_note));
}

std::optional<SystemTime> log_written(const BuildPaths& paths) {
  const auto log = file_info(paths.job_file(".log"));
  return log ? std::optional(log->modified) : std::nullopt;
}

bool may_have_failed_on_intermediates(const Build& build, std::optional<SystemTime> log_before) {
  const std::string log = build.paths.read_job_file(".log");
  const auto lines = split_lines(log);
  if (std::ranges::any_of(lines, is_error_in_intermediate)) return true;
  // TeX that stopped at an error left the .aux file cut short there. BibTeX, which latexmk runs
  // first, fails on it in every later build, and TeX never gets to write it whole again.
  const bool tex_ran = log_written(build.paths) != log_before;
  if (!tex_ran && std::ranges::any_of(lines, is_error_line)) return true;
  const bool got_past_preamble = contains(log, ".aux") || contains(log, ".bbl");
  return got_past_preamble && build.paths.read_job_file(setup_note) != setup_fingerprint(build);
}

void remove_intermediates(const BuildPaths& paths) {
  for (const Path& file : collect_job_files(paths).files) {
    if (is_intermediate(file)) remove_file(paths.build / file);
  }
  remove_file(paths.job_file(".fdb_latexmk"));
}

}  // namespace orvu
