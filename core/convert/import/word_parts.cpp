#include "convert/import/word_parts.h"

#include <array>

#include "base/text.h"
#include "io/archive.h"
#include "pandoc/phrases.h"

namespace orvu {
namespace {

constexpr size_t max_part_bytes = 64 * 1024 * 1024;

struct WordParts {
  std::string main_text;
  bool has_header_or_footer = false;
};

/// The beginning of the reader's current entry; empty unless that is sound UTF-8.
std::string read_part(ArchiveReader& reader) {
  std::string text;
  std::array<char, 64 * 1024> buffer;
  const bool readable = attempt([&] {
    while (text.size() < max_part_bytes) {
      const size_t count = reader.read(buffer);
      if (count == 0) break;
      text.append(buffer.data(), std::min(count, max_part_bytes - text.size()));
    }
  });
  const auto fault = find_utf8_fault(text);
  if (!readable || (fault && !fault->incomplete)) text.clear();
  return text;
}

WordParts read_parts(const Path& file) {
  WordParts parts;
  // Pandoc is the judge of the file. Whatever was read before a failure still counts.
  attempt([&] {
    ArchiveReader reader(file, ArchiveKind::Zip);
    while (const auto entry = reader.next()) {
      const std::string& name = entry->name;
      if (name == "word/document.xml") {
        parts.main_text = read_part(reader);
      } else if (name.starts_with("word/header") || name.starts_with("word/footer")) {
        parts.has_header_or_footer |= contains(read_part(reader), "<w:t");
      }
    }
  });
  return parts;
}

size_t occurrences(std::string_view text, std::string_view marker) {
  return split(text, marker).size() - 1;
}

}  // namespace

std::vector<std::string> inspect_docx_parts(const Path& file) {
  const auto [text, has_header_or_footer] = read_parts(file);

  std::vector<std::string> notes;
  if (const size_t n = occurrences(text, "<w:commentReference")) {
    notes.push_back(fmt::format("{} from Word {} left out.", count_phrase(n, "comment", "comments"),
                                word_for(n, "is", "are")));
  }
  if (contains(text, "<w:ins ") || contains(text, "<w:del ")) {
    notes.push_back("Tracked changes are accepted as they stand.");
  }
  if (const size_t n = occurrences(text, "<c:chart ")) {
    notes.push_back(fmt::format("{} {} left out because Word keeps {} as data, not as images.",
                                count_phrase(n, "chart", "charts"), word_for(n, "is", "are"),
                                word_for(n, "it", "them")));
  }
  if (const size_t n = occurrences(text, "<dgm:relIds")) {
    notes.push_back(
        fmt::format("{} SmartArt {} left out.", n, word_for(n, "graphic is", "graphics are")));
  }
  if (has_header_or_footer) {
    notes.push_back("Headers and footers are left out. The layout sets its own.");
  }
  return notes;
}

}  // namespace orvu
