/*
 * Keeps rendered pictures on disk, one JSON entry per key, with a PDF of the same name beside it
 * when the picture has one. A write stores the PDF first and the entry after it, then prunes the
 * folder by modification time. A read trusts the entry only as far as its files bear it out, and
 * any doubt becomes a miss.
 */
#include "snippet/cache.h"

#include <algorithm>

#include "platform/folders.h"
#include "platform/replace_file.h"
#include "project/paths.h"

namespace orvu {
namespace {

constexpr size_t max_cached_files = 400;

struct CacheEntry {
  std::optional<std::string> svg;
  bool pdf = false;
  std::vector<std::string> marks;

  static constexpr auto record() {
    return Record{"CacheEntry", Field{"svg", &CacheEntry::svg}, Field{"pdf", &CacheEntry::pdf},
                  Field{"marks", &CacheEntry::marks}};
  }
};

Path cache_folder(const Path& project) {
  return snippets_folder(project) / "cache";
}

std::string pdf_name(const std::string& key) {
  return fmt::format("snippets/cache/{}.pdf", key);
}

}  // namespace

Path snippets_folder(const Path& project) {
  return project_build_folder(project) / "snippets";
}

std::optional<SnippetResult> read_cache_entry(const Path& project, const std::string& key) {
  const Path folder = cache_folder(project);
  CacheEntry entry;
  // Unreadable, malformed and incomplete entries all end here as a miss, with no error for the
  // caller.
  const bool readable = attempt([&] {
    entry = decode_json<CacheEntry>(
        parse_json(read_file(folder / (key + ".json")), RepeatedKeys::Refuse));
  });
  // Pruning removes files singly, so an entry can outlive the PDF it promises.
  if (!readable || (entry.pdf && !is_file(folder / (key + ".pdf")))) return std::nullopt;
  return SnippetResult{.status = SnippetStatus::Rendered,
                       .svg = std::move(entry.svg),
                       .pdf = entry.pdf ? std::optional(pdf_name(key)) : std::nullopt,
                       .marks = std::move(entry.marks),
                       .cached = true};
}

SnippetResult write_cache_entry(const Path& project, const std::string& key, SnippetResult result,
                                const std::optional<std::string>& pdf) {
  const Path folder = cache_folder(project);
  if (pdf) {
    // Two slots may render one picture at once, and the page may be reading it.
    create_folders(folder);
    replace_file(folder / (key + ".pdf"), *pdf, ".tmp");
    result.pdf = pdf_name(key);
  }
  // The entry is optional: if it can't be written, the caller still gets the picture and a later
  // read misses.
  attempt([&] {
    const CacheEntry entry{result.svg, pdf.has_value(), result.marks};
    create_folders(folder);
    write_scratch_file(folder / (key + ".json"), dump_json(encode_json(entry)));
  });
  // The empty suffix counts entries and PDFs alike, so a PDF picture takes two of the 400 places.
  keep_newest_files(folder, "", max_cached_files);
  return result;
}

void keep_newest_files(const Path& folder, std::string_view suffix, size_t count) {
  std::vector<std::pair<SystemTime, Path>> files;
  for (const auto& [name, kind] : try_list_folder(folder)) {
    // A name that is only the suffix, such as ".fmt", names no format.
    const bool named = name.ends_with(suffix) && (suffix.empty() || name.size() > suffix.size());
    if (kind != FileKind::File || !named) continue;
    if (const auto file = entry_info(folder / name))
      files.emplace_back(file->modified, folder / name);
  }
  std::ranges::sort(files);
  // Oldest come first. Adding to `i` avoids an unsigned underflow when there are fewer files than
  // `count`: 7 files with a count of 6 lose only the first, 3 files lose none.
  for (size_t i = 0; i + count < files.size(); ++i) attempt([&] { remove_file(files[i].second); });
}

}  // namespace orvu
