/*
 * Works out from a pass's .aux, .log and .bbl files and the .bib data whether another run would
 * change the result. pending_changes collects one key per expected change, and check_references
 * turns the set into a fingerprint, which it returns unless it is in seen_. After a rerun the
 * caller passes that fingerprint to remember_references, so the same state doesn't ask again. Once
 * nothing is pending, seen_ is emptied.
 */
#include "compile/references.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "compile/fingerprint.h"

namespace orvu {
namespace {

KeySet without(const KeySet& keys, const KeySet& removed) {
  KeySet rest;
  // set_difference needs both sets in sorted order, and its output arrives sorted too, so each key
  // goes in at the end.
  std::ranges::set_difference(keys, removed, std::inserter(rest, rest.end()));
  return rest;
}

}  // namespace

std::optional<std::string> ReferenceState::check_references(const BuildPaths& paths) {
  const KeySet changes = pending_changes(paths);
  if (changes.empty()) {
    seen_.clear();
    return std::nullopt;
  }
  Fingerprint fingerprint;
  // The build folder is part of it, so equal changes in two build folders count as two states.
  fingerprint.add(paths.build.native());
  for (const std::string& change : changes) fingerprint.add(change);
  if (seen_.contains(fingerprint.hex())) return std::nullopt;
  return fingerprint.hex();
}

void ReferenceState::remember_references(const BuildPaths& paths,
                                         const std::optional<std::string>& previous) {
  // What is still unsettled gets its own rerun in a later build: this one may have run BibTeX
  // on citations that its last pass has changed since. A settled document forgets what it saw.
  if (previous) seen_.insert(*previous);
  // Called only for its side effect: if nothing is pending, it clears seen_, including the
  // fingerprint just inserted. Otherwise the new state is not noted, so that it can still ask for
  // its rerun.
  std::ignore = check_references(paths);
}

KeySet ReferenceState::pending_changes(const BuildPaths& paths) {
  const std::string log = paths.read_job_file(".log");
  const AuxScan scan = scan_aux_files(paths);
  KeySet changes = scan.bibtex || scan.biblatex ? pending_citations(paths, scan, log) : KeySet();
  for (const std::string& label : log_undefined_keys(log, "Reference")) {
    // The last pass found the label undefined, but the .aux files have it now, so the next pass
    // will resolve it. A label that is in neither would stay undefined and asks for nothing.
    if (scan.labels.contains(label)) changes.insert("ref:" + label);
  }
  if (backend_ == Backend::Latexmk) {
    // Our latexmk rules keep a copy of the input from which they last made the nomenclature and
    // the index. A pass of TeX alone never makes them.
    for (const auto& [suffix, kind] :
         {std::pair{".nlo", "nomencl:"}, std::pair{".idx", "index:"}}) {
      const auto input = try_read_file(paths.job_file(suffix));
      // Without the input there is nothing to make, but an input without its copy counts as
      // changed. The hash in the key makes each new text a state of its own.
      if (input && input != try_read_file(paths.job_file(std::string(suffix) + ".built"))) {
        changes.insert(kind + Fingerprint().add(*input).hex());
      }
    }
  }
  return changes;
}

KeySet ReferenceState::pending_citations(const BuildPaths& paths, const AuxScan& scan,
                                         std::string_view log) {
  const KeySet listed = bbl_keys(paths.read_job_file(".bbl"), scan.bibtex);
  KeySet undefined = log_undefined_keys(log, "Citation");
  // A comma ends the key of a .bib entry, so a name like "a,b" can't be one.
  std::erase_if(undefined, [](const std::string& key) { return contains(key, ","); });
  const KeySet missing = without(scan.citations, listed);

  KeySet changes;
  // The data sources are consulted only when a key is in question.
  if (scan.nocite_all || !missing.empty() || !undefined.empty()) {
    const KeySet available = available_keys(paths, scan);
    // With a .bbl that lists nothing, citations of a and b and data that holds only a, this gives
    // "cite:a" alone: no rerun can supply b.
    for (const std::string& key : scan.nocite_all ? without(available, listed) : missing) {
      if (available.contains(key)) changes.insert("cite:" + key);
    }
    for (const std::string& key : undefined) {
      // A key that is already in the .bbl counts too, since the pass that complained may have run
      // before the .bbl had it.
      if (available.contains(key) || listed.contains(key)) changes.insert("log:" + key);
    }
  }
  if (scan.bibtex && !scan.nocite_all) {
    // Entries that are no longer cited would go with the next BibTeX run. Under \nocite{*} uncited
    // entries belong there.
    for (const std::string& key : without(listed, scan.citations)) changes.insert("extra:" + key);
  }
  return changes;
}

KeySet ReferenceState::available_keys(const BuildPaths& paths, const AuxScan& scan) {
  KeySet keys;
  for (const Path& source : find_data_sources(scan, paths)) {
    const auto file = file_info(source);
    if (!file) continue;
    // The first lookup creates an empty entry. Later ones parse the file again only if its time or
    // size has changed.
    BibKeys& cached = bib_cache_[source];
    if (cached.modified != file->modified || cached.size != file->size) {
      cached = {file->modified, file->size, bib_keys(read_tex_text(source))};
    }
    keys.insert(cached.keys.begin(), cached.keys.end());
  }
  return keys;
}

}  // namespace orvu
