/*
 * Writes a page's blocks as Markdown under its title, address and date. It leaves out the heading
 * that repeats the title, counts the words as it goes and stops once the body is too large.
 * Without a title, the address stands in for it.
 */
#include "research/saved_page.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"

namespace orvu {
namespace {

constexpr std::size_t max_body_bytes = 1024 * 1024;
constexpr std::size_t min_words = 15;

/// Puts a backslash before a text that would be read as a heading, list, quote or table.
std::string escape_block_start(const std::string& text) {
  const auto digits = text.find_first_not_of("0123456789");
  // One to three digits count as a list number: "12. May" is escaped, but "1999. Year" and "1.5 m"
  // aren't. A text of digits alone gives `npos`, which fails the range check.
  const bool is_numbered = digits >= 1 && digits <= 3 && text.compare(digits, 2, ". ") == 0;
  return is_numbered || text.find_first_of("*+#-=>|") == 0 ? '\\' + text : text;
}

std::string markdown_of(const TextBlock& block) {
  switch (block.kind) {
    case BlockKind::Heading:
      // Level 1 is kept for the page's title, so `h1` becomes "##", and anything below `h4`
      // becomes "####".
      return std::string(std::clamp(block.level, 2, 4), '#') + ' ' + block.text;
    case BlockKind::ListItem: return "- " + block.text;
    case BlockKind::Quote: return "> " + block.text;
    // Three backticks in the text would end the fence early.
    case BlockKind::Code: return "```\n" + replace_all(block.text, "```", "'''") + "\n```";
    case BlockKind::Paragraph: break;
  }
  return escape_block_start(block.text);
}

std::string comparable(std::string_view text) {
  return unicode_lower(collapse_whitespace(text));
}

/// Whether `block` is the heading of which `title` was made, with or without the site's name.
bool repeats_title(const TextBlock& block, std::string_view title) {
  if (block.kind != BlockKind::Heading || block.level != 1) return false;
  if (!consume_prefix(title, comparable(block.text))) return false;
  // For the title "#1 Über uns – Blog" and the heading "#1 ÜBER uns", " – blog" is left, which
  // starts with a mark. A remainder without one means a different heading.
  return title.empty() || std::ranges::any_of(std::array{" - ", " | ", " – ", " — "},
                                              [&](auto mark) { return title.starts_with(mark); });
}

}  // namespace

std::optional<std::string> build_saved_page(const PageMeta& meta, std::string_view page_address,
                                            std::string_view date) {
  const std::string title = meta.title.value_or(std::string(page_address));
  const std::string comparable_title = comparable(title);
  const auto repeated = std::ranges::find_if(
      meta.blocks, [&](const TextBlock& block) { return repeats_title(block, comparable_title); });

  std::string body;
  std::size_t words = 0;
  for (auto block = meta.blocks.begin(); block != meta.blocks.end(); ++block) {
    if (block == repeated) continue;
    body += markdown_of(*block) + "\n\n";
    words += split_words(block->text).size();
    // Checked after the block was added, so the last block is never cut in the middle.
    if (body.size() > max_body_bytes) break;
  }
  if (words < min_words) return std::nullopt;
  return fmt::format("# {}\n\nSaved from <{}> on {}.\n\n{}\n", escape_block_start(title),
                     page_address, date, trim_end(body));
}

}  // namespace orvu
