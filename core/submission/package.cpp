/*
 * Works out in memory what an upload package holds, and in a separate step writes that plan as a
 * ZIP archive. The planner's steps hand their work on through its fields: the scan gives a list of
 * files, flattening shortens it and replaces the main text, and reading turns the list into
 * contents, to which the bibliography is added before sizes are taken. Problems that still leave a
 * usable package become warnings in the plan, while file errors in either step leave as `Error`.
 */
#include "submission/package.h"

#include "io/zip_writer.h"
#include "platform/folders.h"
#include "project/paths.h"
#include "submission/flatten.h"
#include "submission/source_lines.h"
#include "submission/sources.h"

namespace orvu {
namespace {

constexpr uint64_t mebibyte = 1024 * 1024;
constexpr uint64_t large_file_size = 10 * mebibyte;
constexpr uint64_t arxiv_size_limit = 50 * mebibyte;

Error file_failure(const FileError& error) {
  return Error("Orvu couldn't read or write {}", error.what());
}

class Planner {
 public:
  Planner(const BuildPaths& paths, const SubmissionOptions& options)
      : paths_(paths), options_(options), main_text_(read_file(paths.project / paths.main)) {}

  SubmissionPlan run() {
    find_files();
    // Has to run before the contents are read, because it changes both the main text and the list
    // of files that `read_contents` goes by.
    if (options_.flatten) flatten();
    read_contents();
    if (options_.include_bbl) add_bibliography();
    // Comes after the bibliography so that the .bbl file is listed and counted as well.
    measure();
    if (options_.strip_comments) warn_kept_comment_environments();
    return std::move(plan_);
  }

 private:
  void warn(std::string warning) { plan_.warnings.push_back(std::move(warning)); }

  void find_files() {
    const PackagePaths recorded = read_recorder_inputs(paths_);
    if (recorded.empty()) {
      warn(
          "No record of the last build was found, so Orvu picked files from the source. "
          "Build once and package again to be sure nothing is missing.");
    }
    scan_ = scan_sources(paths_, main_text_, recorded);
    for (const std::string& warning : scan_.warnings) warn(warning);
    // Runs before any listed file is read, so what lies outside the project is reported by name
    // but its content never reaches the plan.
    std::erase_if(scan_.files, [&](const std::string& path) {
      if (lies_in_project(paths_, path)) return false;
      warn_outside(path);
      return true;
    });
  }

  void warn_outside(const std::string& path) {
    warn(fmt::format("{} leads outside the project, so Orvu left it out of the package.", path));
  }

  void flatten() {
    Flattened flat = flatten_includes(paths_, main_text_);
    inlined_ = flat.inlined;
    main_text_ = std::move(flat.text);
    for (const std::string& warning : flat.warnings) warn(warning);
    // Scans the flattened text without the build's record, which would still name the inlined
    // files. A chapter that is included twice is inlined once and its second line stays as
    // written, so its file must remain in the package.
    const PackagePaths still_needed = scan_sources(paths_, main_text_, {}).files;
    std::erase_if(scan_.files, [&](const std::string& path) {
      return flat.inlined.contains(path) && !still_needed.contains(path);
    });
  }

  void read_contents() {
    for (const std::string& path : scan_.files) {
      // The main text comes from memory, as it may be flattened by now. Comments are stripped
      // after that, so those of the inlined files go too.
      std::string bytes = path == paths_.main ? main_text_ : read_file(paths_.project / path);
      if (options_.strip_comments && path.ends_with(".tex")) bytes = strip_package_comments(bytes);
      plan_.contents[path] = std::move(bytes);
    }
  }

  void add_bibliography() {
    const Path bbl_file = paths_.job_file(".bbl");
    // The .bbl file doesn't come from the scan, so the check in `find_files` hasn't covered it.
    const bool outside = !stays_inside(bbl_file, paths_.project);
    if (outside) warn_outside(path_to_slash_string(bbl_file.lexically_relative(paths_.project)));
    auto bbl = outside ? std::nullopt : try_read_file(bbl_file);
    // Goes beside the main file under the job's name, wherever the build put it, and replaces an
    // entry of the same name.
    if (bbl) plan_.contents[paths_.main.parent_path() / (paths_.job + ".bbl")] = std::move(*bbl);
    // `bbl` still counts as present here: the move takes the string out of it but doesn't reset
    // the optional.
    if (bbl && scan_.uses_biblatex) {
      warn(
          "The document uses biblatex. arXiv only accepts its .bbl file if arXiv's Biber version "
          "matches yours, so check the arXiv preview.");
    } else if (!bbl && (scan_.names_bibliography || scan_.uses_biblatex)) {
      warn("There's no .bbl file yet. Build the document once so the bibliography is included.");
    }
  }

  void measure() {
    for (const auto& [path, bytes] : plan_.contents) {
      if (bytes.size() > large_file_size) {
        // Whole mebibytes, rounded down: a file of 11,010,048 bytes, which is 10.5 MiB, is given
        // as 10 MB.
        warn(fmt::format("{} is {} MB. Consider a smaller export of this figure.", path,
                         bytes.size() / mebibyte));
      }
      plan_.files.push_back({path, bytes.size()});
      plan_.total_size += bytes.size();
    }
    if (plan_.total_size > arxiv_size_limit) {
      warn(fmt::format("The package is {} MB, which is more than arXiv's 50 MB limit.",
                       plan_.total_size / mebibyte));
    }
  }

  /// Named where they are written, which a flattened main file no longer tells.
  void warn_kept_comment_environments() {
    // Inlined files have left the scan's list, so they are added back. The texts are read anew
    // from the disk, since stripping comments may have shifted the line numbers in
    // `plan_.contents`.
    PackagePaths sources = inlined_;
    for (const std::string& path : scan_.files) sources.insert(path);
    for (const std::string& path : sources) {
      if (!path.ends_with(".tex")) continue;
      const std::string text =
          path == paths_.main ? original_main_ : read_file(paths_.project / path);
      for (const size_t line : comment_environment_lines(text)) {
        warn(fmt::format(
            "{}, line {} holds a comment environment. Its text stays in the package, where anyone "
            "can read it; delete it if it is private.",
            path, line));
      }
    }
  }

  const BuildPaths& paths_;
  const SubmissionOptions& options_;
  std::string main_text_;
  // Relies on the order of declaration: members are initialised from top to bottom, so
  // `main_text_` is already read here. Declared above it, this would copy a string that doesn't
  // exist yet.
  const std::string original_main_ = main_text_;
  PackagePaths inlined_;
  SourceScan scan_;
  SubmissionPlan plan_;
};

/// Writes the archive into a fresh `temporary` and puts it in the place of `target`. Once made,
/// the temporary goes again on any failure: a part of an archive is of no use to anybody.
void write_archive(const SubmissionPlan& plan, const Path& temporary, const Path& target) {
  remove_file(temporary);
  // Opened outside the `try`, so the cleanup below concerns only a file that was really created.
  OutputFile file(temporary);
  try {
    ZipWriter archive([&](std::string_view bytes) { file.write(bytes); });
    for (const auto& [name, bytes] : plan.contents) archive.add(name, bytes);
    archive.finish();
    file.flush();
    // The last step, once the archive is complete and flushed, so a failure before it leaves an
    // older `target` as it was.
    naming_file(target, [&] { rename_retrying(temporary, target); });
  } catch (...) {
    // The failure to tell of is the first one.
    attempt([&] { remove_file(temporary); });
    throw;
  }
}

}  // namespace

SubmissionPlan plan_submission(const Path& project, const std::string& root,
                               const SubmissionOptions& options) {
  const auto main = try_normalize_relative_path(root);
  if (!main || !is_file(project / *main)) {
    throw Error("{} doesn't exist. Open the project again and retry.", root);
  }
  // A path that reads as inside the project can still lead out of it, for example through a
  // symbolic link.
  if (!stays_inside(project / *main, project)) {
    throw Error("{} leads outside the project, so Orvu won't package it.", root);
  }
  try {
    return Planner(BuildPaths(project, root), options).run();
  } catch (const FileError& error) {
    throw file_failure(error);
  }
}

void write_submission(const SubmissionPlan& plan, const Path& target) {
  // "paper.zip" becomes "paper.zip.part" in the same folder, so the rename at the end doesn't have
  // to cross file systems.
  const Path temporary = Path(target).replace_extension(".zip.part");
  try {
    write_archive(plan, temporary, target);
  } catch (const FileError& error) {
    throw file_failure(error);
  } catch (const ZipLimitError& error) {
    throw Error("Orvu couldn't write the archive: {}", error.what());
  }
}

}  // namespace orvu
