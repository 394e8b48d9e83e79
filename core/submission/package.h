#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/record.h"

// The source archive that a journal or arXiv asks for. Failures are `Error`s.

namespace orvu {

struct SubmissionOptions {
  bool flatten = false;
  bool include_bbl = false;
  bool strip_comments = false;

  static constexpr auto record() {
    return Record{"SubmissionOptions", Field{"flatten", &SubmissionOptions::flatten},
                  Field{"includeBbl", &SubmissionOptions::include_bbl},
                  Field{"stripComments", &SubmissionOptions::strip_comments}};
  }
};

struct PlanFile {
  std::string path;
  uint64_t size = 0;

  static constexpr auto record() {
    return Record{"PlanFile", Field{"path", &PlanFile::path}, Field{"size", &PlanFile::size}};
  }
};

struct SubmissionPlan {
  std::vector<PlanFile> files;
  uint64_t total_size = 0;
  std::vector<std::string> warnings;
  /// The bytes of each of `files`, as they go into the archive.
  std::map<std::string, std::string> contents;

  static constexpr auto record() {
    return Record{"SubmissionPlan", Field{"files", &SubmissionPlan::files},
                  Field{"totalSize", &SubmissionPlan::total_size},
                  Field{"warnings", &SubmissionPlan::warnings}};
  }
};

/// What the package of the main file `root` holds: the files that the last build read, and those
/// that the sources name. Writes nothing. `project` is canonical.
SubmissionPlan plan_submission(const Path& project, const std::string& root,
                               const SubmissionOptions& options);

/// Writes the plan as a ZIP archive, through a sibling that ends in ".zip.part".
/// A failure leaves `target` as it was, and no ".zip.part" that this call made.
void write_submission(const SubmissionPlan& plan, const Path& target);

}  // namespace orvu
