#include "compile/stale_outputs.h"

#include <algorithm>

#include "base/text.h"
#include "compile/aux_scan.h"
#include "compile/build_folders.h"
#include "compile/fingerprint.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/walk.h"
#include "tex/log_error.h"

namespace orvu {
namespace {

constexpr std::string_view bibliography_note = ".orvu-bib";

/// Files that TeX writes and then reads as TeX text, and those it writes for the index and
/// nomenclature tools.
bool is_intermediate(const Path& file) {
  return is_one_of(lower_extension(file),
                   {"aux", "bbl", "bcf", "toc", "lof", "lot", "loa", "lol", "out", "nav", "snm",
                    "ind", "nls", "gls", "brf", "idx", "nlo", "glo"});
}

/// The copies that our latexmk rules leave of the input from which they last made the index and
/// the nomenclature. A build that finds its input equal to the copy makes neither again.
bool is_tool_note(const Path& file) {
  return lower_extension(file) == "built";
}

/// What a halted run must not leave for the next: the intermediate files, and the notes of what
/// those among them that other tools make were made from.
std::vector<Path> kept_files(const BuildPaths& paths) {
  std::vector<Path> files;
  const Path note = paths.job + std::string(bibliography_note);
  for (const Path& file : collect_job_files(paths).files) {
    if (is_intermediate(file) || is_tool_note(file) || file == note) files.push_back(file);
  }
  return files;
}

void copy_scratch_file(const Path& from, const Path& to) {
  create_folders(to.parent_path());
  write_scratch_file(to, read_file(from));
}

/// Empty for a document without data sources.
std::string data_sources_fingerprint(const BuildPaths& paths) {
  const auto sources = find_data_sources(scan_aux_files(paths), paths);
  if (sources.empty()) return "";
  Fingerprint fingerprint;
  for (const Path& source : sources) fingerprint.add_file(source);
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

void trust_intermediates(const BuildPaths& paths) {
  const Path trusted = trusted_intermediates_folder(paths);
  remove_dir_all_retrying(trusted);
  for (const Path& file : kept_files(paths)) copy_scratch_file(paths.build / file, trusted / file);
}

void restore_trusted_intermediates(const BuildPaths& paths) {
  const Path trusted = trusted_intermediates_folder(paths);
  bool removed = false;
  for (const Path& file : kept_files(paths)) {
    if (entry_exists(trusted / file)) continue;
    remove_file(paths.build / file);
    removed = true;
  }
  // latexmk would look for what it noted the halted run making, and run biber on a .bcf that is no
  // longer there in every later build: without its notes it starts again from TeX.
  if (removed) remove_file(paths.job_file(".fdb_latexmk"));
  walk_folder(trusted, [&](const Path& file, FileKind kind) {
    if (kind == FileKind::File) copy_scratch_file(trusted / file, paths.build / file);
    return true;
  });
}

bool failed_in_intermediate(const BuildPaths& paths) {
  return std::ranges::any_of(split_lines(paths.read_job_file(".log")), is_error_in_intermediate);
}

void remove_intermediates(const BuildPaths& paths) {
  remove_dir_all_retrying(trusted_intermediates_folder(paths));
  for (const Path& file : kept_files(paths)) remove_file(paths.build / file);
  remove_file(paths.job_file(".fdb_latexmk"));
}

}  // namespace orvu
