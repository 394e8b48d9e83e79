#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

/// Numbers the content containers of a page in the order in which they open.
using ContainerId = std::size_t;
/// Stands around all containers, and around the text that lies in none.
inline constexpr ContainerId whole_page = 0;

struct Container {
  ContainerId parent = whole_page;
  std::size_t depth = 0;
};

enum class BlockKind { Heading, Paragraph, ListItem, Quote, Code };

struct TextBlock {
  /// Never empty. Its white space is collapsed, except in `Code`.
  std::string text;
  BlockKind kind = BlockKind::Paragraph;
  /// 1 to 6, for a `Heading`.
  int level = 0;
  /// The innermost container around it.
  ContainerId container = whole_page;
};

/// All that one pass over a page's tokens gathers. Of several values for a key, the first stays.
struct PageContent {
  /// Of the first `title` element with text.
  std::optional<std::string> title;
  /// By lower-case key.
  std::map<std::string, std::string> meta_values;
  /// By lower-case relation. One `link` may list any number of them, so they share its address.
  std::map<std::string, std::shared_ptr<const std::string>> link_values;
  /// The text outside the page's furniture.
  std::deque<TextBlock> blocks;
  /// By id; a parent always comes before its children.
  std::vector<Container> containers{Container{}};
};

PageContent read_page_content(std::string_view html);

}  // namespace orvu
