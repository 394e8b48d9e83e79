/*
 * Finds TeX Live's package database by climbing from the folder of its programs, and reads it into
 * records. The text is split at blank lines into one paragraph per package. Within a paragraph,
 * indented lines belong to the heading above them, so `parse_record` carries that state from line
 * to line.
 */
#include "tex/tlpdb.h"

#include "base/text.h"
#include "platform/folders.h"

namespace orvu {
namespace {

constexpr int levels_above_bin = 3;

TlpdbRecord parse_record(std::string_view text) {
  TlpdbRecord record;
  bool in_run_files = false;
  for (std::string_view line : split_lines(text)) {
    // `split_lines` keeps the carriage return of a record's last line.
    consume_suffix(line, "\r");
    if (consume_prefix(line, " ")) {
      const std::string_view path = line.substr(0, line.find(' '));
      // " texmf-dist/tex/a.sty" gives "a.sty"; a path without folders stays whole, as `npos` + 1
      // is 0.
      if (in_run_files) record.run_files.emplace_back(path.substr(path.find_last_of("/\\") + 1));
      continue;
    }
    // Set anew at each line that isn't indented, so that the files under a later heading, such as
    // documentation, are left out.
    in_run_files = line.starts_with("runfiles ");
    const auto field = split_once(line, " ");
    if (!field) continue;
    if (field->first == "name") record.name = trim(field->second);
    if (field->first == "category") record.category = trim(field->second);
    if (field->first == "shortdesc") record.description = trim(field->second);
  }
  return record;
}

}  // namespace

std::optional<Path> find_tlpdb(const Path& bin) {
  // `bin` may only hold links to the programs, as /usr/local/bin does.
  const auto kpsewhich = try_canonical_path(bin / "kpsewhich");
  Path folder = kpsewhich ? kpsewhich->parent_path() : try_canonical_path(bin).value_or(bin);
  // From "/t/bin/x86" this tries "/t/bin", "/t" and "/".
  for (int level = 0; level < levels_above_bin && folder.has_relative_path(); ++level) {
    folder = folder.parent_path();
    if (Path database = folder / "tlpkg/texlive.tlpdb"; is_file(database)) return database;
  }
  return std::nullopt;
}

std::vector<TlpdbRecord> read_tlpdb(const Path& file) {
  std::string text;
  attempt([&] { text = read_text_file(file); });
  std::vector<TlpdbRecord> records;
  for (const std::string_view paragraph : split(text, "\n\n")) {
    TlpdbRecord record = parse_record(paragraph);
    // The dot marks packages of a single platform, such as "biber.x86_64-linux". Paragraphs
    // without a name are dropped as well.
    if (!record.name.empty() && !contains(record.name, ".")) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace orvu
