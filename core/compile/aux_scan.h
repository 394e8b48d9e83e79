#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compile/build_paths.h"

// Readers for what a TeX pass says about citations and labels.

namespace orvu {

using KeySet = std::set<std::string, std::less<>>;

/// What the .aux files, and biblatex's .bcf, say about the document.
struct AuxScan {
  std::vector<std::string> data_sources;
  KeySet labels;
  KeySet citations;
  /// Every entry of the data sources is cited.
  bool nocite_all = false;
  bool bibtex = false;
  bool biblatex = false;
};

AuxScan scan_aux_files(const BuildPaths& paths);

/// The files that the scan's data sources name, unsaved copies first.
std::vector<Path> find_data_sources(const AuxScan& scan, const BuildPaths& paths);

/// The keys that a formatted bibliography lists.
KeySet bbl_keys(std::string_view bbl, bool bibtex);

/// The keys of the entries in a .bib file.
KeySet bib_keys(std::string_view bib);

/// The keys of which the log says that this `kind` ("Citation", "Reference") is undefined.
KeySet log_undefined_keys(std::string_view log, std::string_view kind);

}  // namespace orvu
