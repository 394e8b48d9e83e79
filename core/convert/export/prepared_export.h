#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "convert/export/bibliography_items.h"
#include "convert/export/export_options.h"
#include "convert/export/preamble_inputs.h"
#include "convert/export/table_rules.h"
#include "pandoc/run.h"

namespace orvu {

/// A project's main file, with all it includes, as Pandoc reads it, and what the tree doesn't say.
struct PreparedExport {
  /// As the caller passed it.
  Path project;
  /// The folder of the main file, in which Pandoc runs.
  Path main_folder;
  std::string main_name;
  /// The folders of the main file's `\graphicspath`, relative to `main_folder`.
  std::vector<std::string> graphics_paths;
  /// The entries of a hand-written bibliography.
  std::vector<BibItem> bib_items;
  /// What Pandoc skipped, in the order of the log.
  std::vector<LostConstruct> lost;
  /// The tables whose rules between rows or columns the tree doesn't carry.
  InnerTableRules inner_table_rules;
  /// The BCP 47 tag of the document's language, which Pandoc doesn't take from babel.
  std::string language = "en";
  Json document;
};

/// Has Pandoc read `root` of `project` as saved, with what it needs in the folder `scratch`, which
/// is made when missing. Throws `ConvertError`, `FileError`, or `Error` when `root` isn't a path
/// inside the project.
PreparedExport prepare_export(const PandocRun& run, const Path& project, std::string_view root,
                              const Path& scratch);

/// The folders of the first `\graphicspath` of `text`, outside comments.
std::vector<std::string> read_graphics_paths(std::string_view text);

/// The main file as Pandoc names it in its log, its text, and the files its preamble reads.
struct MainSource {
  std::string name;
  std::string_view text;
  std::span<const PreambleInput> preamble_files = {};
};

/// The constructs that Pandoc's log says it skipped or couldn't find, each kind once with its
/// count; the settings in the preamble of `main`, and in the files it reads, are none.
std::vector<LostConstruct> collect_lost_constructs(std::string_view log,
                                                   const MainSource& main = {});

}  // namespace orvu
