#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/time.h"
#include "compile/aux_scan.h"
#include "compile/records.h"

namespace orvu {

/// Decides whether another pass would settle citations, references or a nomenclature, and sees to
/// it that one unsettled state costs only one rerun.
class ReferenceState {
 public:
  explicit ReferenceState(Backend backend) : backend_(backend) {}

  /// A fingerprint of what the last pass left unsettled, unless a rerun was spent on it already.
  std::optional<std::string> check_references(const BuildPaths& paths);

  /// After a rerun: notes the fingerprint that caused it, if any, and what is still unsettled.
  void remember_references(const BuildPaths& paths, const std::optional<std::string>& previous);

 private:
  struct BibKeys {
    SystemTime modified;
    uint64_t size = 0;
    KeySet keys;
  };

  /// One entry for each change that a rerun would bring.
  KeySet pending_changes(const BuildPaths& paths);
  KeySet pending_citations(const BuildPaths& paths, const AuxScan& scan, std::string_view log);
  KeySet available_keys(const BuildPaths& paths, const AuxScan& scan);

  Backend backend_;
  std::map<Path, BibKeys> bib_cache_;
  KeySet seen_;
};

}  // namespace orvu
