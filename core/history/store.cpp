/*
 * Works out where a project's history lies and what its objects are called, and reads the index
 * and objects back. The store's folder is named after the canonical path, a readable slug followed
 * by a hash, so projects that share a folder name still get different names. Loading goes through
 * the cache, which parses the index only when its path or bytes differ from those remembered. File
 * and JSON failures leave here as `HistoryError`, whose kind decides how a recording goes on.
 */
#include "history/store.h"

#include "base/hash.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/folders.h"

namespace orvu {
namespace {

constexpr size_t max_slug_length = 40;

// Store and object names are built on this value. If it changed, existing histories would no
// longer be found under their folder names.
std::string hash_of(std::string_view text) {
  return Fnv1a().add(text).add("\xFF").hex();
}

// "My  Thesis (v2)!" becomes "my-thesis-v2-" and, trimmed, "my-thesis-v2": a run of other
// characters yields a single dash, and none at the start. A name without ASCII letters or digits
// gives "project".
std::string slug_of(std::string_view name) {
  std::string slug;
  for (const char c : unicode_lower(name)) {
    if (slug.size() == max_slug_length) break;
    if (is_ascii_alphanumeric(c)) {
      slug += c;
    } else if (!slug.empty() && !slug.ends_with('-')) {
      slug += '-';
    }
  }
  return slug.empty() ? "project" : std::string(trim_characters(slug, "-"));
}

HistoryIndex parse_index(std::string_view text) {
  const Json index = parse_json(text, RepeatedKeys::Refuse);
  // A record may also be read from an array, and "[]" would pass for an empty history.
  if (!index.is_object()) throw wrong_json_type(index, "an object");
  return decode_json<HistoryIndex>(index);
}

}  // namespace

HistoryError HistoryError::not_found() {
  return {NotFound, "This version is no longer in the history."};
}

HistoryError HistoryError::io(const FileError& cause) {
  return {Io,
          fmt::format("Orvu couldn't access the history in {}: {}", cause.path(), cause.reason())};
}

HistoryError HistoryError::damaged(const Path& index, const JsonError& fault) {
  return {Damaged, fmt::format("The history index {} is damaged: {}", index, fault.what())};
}

HistoryStore resolve_history_store(const Path& project) {
  const Path stores = app_data_folder() / "history";
  const Path canonical = canonical_path(project);
  const std::string name = lossy_utf8(canonical.filename().native());
  return {stores / history_store_name(name, canonical.native()), canonical};
}

std::string history_store_name(std::string_view name, std::string_view project) {
  return slug_of(name) + "-" + hash_of(project);
}

std::string history_object_name(std::string_view contents) {
  // The length is in hexadecimal, so a text of 255 bytes gets a name ending in "-ff". Different
  // texts could still share a name, which is why `store_object` compares contents.
  return fmt::format("{}-{:x}", hash_of(contents), contents.size());
}

HistoryIndex load_history_index(const HistoryStore& store) {
  return HistoryIndexCache().load(store);
}

HistoryIndex HistoryIndexCache::load(const HistoryStore& store) {
  const Path file = store.index_file();
  std::string text;
  try {
    text = read_file(file);
  } catch (const FileError& error) {
    // Must not count as damage: a recording sets a damaged index aside and starts afresh, but
    // gives up on `Io` and leaves the index in place.
    if (!error.is_missing()) throw HistoryError::io(error);
    file_.clear();
    return {};
  }
  if (file == file_ && text == text_) return index_;
  try {
    HistoryIndex index = parse_index(text);
    // Reached only after a successful parse, so a damaged text never replaces what was remembered.
    remember(store, std::move(text), index);
    return index;
  } catch (const JsonError& fault) {
    throw HistoryError::damaged(file, fault);
  }
}

void HistoryIndexCache::remember(const HistoryStore& store, std::string text, HistoryIndex index) {
  file_ = store.index_file();
  text_ = std::move(text);
  index_ = std::move(index);
}

std::string read_history_object(const HistoryStore& store, const std::string& name) {
  try {
    return read_text_file(store.objects_folder() / name);
  } catch (const FileError& error) {
    // An object may be gone because a later recording thinned out its last snapshot, so a missing
    // file means a lost version, not a failed read.
    throw error.is_missing() ? HistoryError::not_found() : HistoryError::io(error);
  }
}

}  // namespace orvu
