/*
 * Turns a tree of nodes into Markdown blocks. Each list of siblings is split into runs of inline
 * nodes, which become paragraphs, and block elements, which make a block of their own or are
 * entered if they only group others. List items and quotes go through the same functions again and
 * then get a prefix on their lines. Blocks that come out empty are dropped before the rest are
 * joined.
 */
#include "research/zotero/note_markdown.h"

#include <algorithm>

#include "base/html_tokenizer.h"
#include "base/text.h"
#include "research/zotero/note_inline.h"
#include "research/zotero/note_table.h"
#include "research/zotero/note_text.h"

namespace orvu {
namespace {

using Blocks = std::vector<std::string>;

void write_blocks(Blocks& blocks, NoteNodes nodes);

Blocks blocks_of(NoteNodes nodes) {
  Blocks blocks;
  write_blocks(blocks, nodes);
  return blocks;
}

std::string heading(const NoteNode& element, int level) {
  // A heading must fit on one line, so a `br` becomes a blank: "d<br>e" gives "## d e".
  const std::string text = replace_all(note_inline_markdown(element.children), "\n", " ");
  return text.empty() ? "" : std::string(level, '#') + ' ' + text;
}

/// An item's blocks stand line by line, except a table: it can't touch a paragraph.
std::string list_item_body(const NoteNode& item) {
  std::string body;
  bool after_table = false;
  for (const std::string& block : blocks_of(item.children)) {
    const bool is_table = block.starts_with("| ");
    if (!body.empty()) body += is_table || after_table ? "\n\n" : "\n";
    body += block;
    after_table = is_table;
  }
  return body;
}

std::string list(const NoteNode& element) {
  std::vector<std::string> lines;
  std::size_t number = 0;
  for (const NoteNode& item : element.children) {
    if (item.name != "li") continue;
    // An empty item writes no line but still takes its number, so the item after a first
    // "<li></li>" is "2.". Counting starts at 1 whatever the element's attributes say.
    std::string prefix = element.name == "ol" ? std::to_string(++number) + ". " : "- ";
    const std::string body = list_item_body(item);
    for (const auto line : split_lines(body)) {
      lines.push_back(line.empty() ? "" : prefix + std::string(line));
      // Later lines are indented by the marker's width, which keeps them in the item: under "2. a"
      // comes "   b".
      prefix.assign(prefix.size(), ' ');
    }
  }
  return join(lines, "\n");
}

std::string code_block(const NoteNode& element) {
  std::string code = note_raw_text(element.children);
  // If the code is nothing but line breaks, the search gives `npos`, and adding 1 wraps it to 0,
  // so all of it goes.
  code.erase(code.find_last_not_of('\n') + 1);
  return "```\n" + code + "\n```";
}

std::string quote(const NoteNode& element) {
  const std::string body = note_html_to_markdown(element.children);
  std::string quoted;
  for (const auto line : split_lines(body)) {
    if (!quoted.empty()) quoted += '\n';
    quoted += line.empty() ? ">" : "> ";
    quoted += line;
  }
  return quoted;
}

/// The one block that `element` makes, which may be empty; none when it only groups others.
std::optional<std::string> own_block(const NoteNode& element) {
  if (const int level = html_heading_level(element.name)) return heading(element, level);
  if (is_one_of(element.name, {"ul", "ol"})) return list(element);
  if (is_one_of(element.name, {"table", "tr"})) return note_table_markdown(element);
  if (element.name == "hr") return "---";
  if (element.name == "pre") return code_block(element);
  if (element.name == "blockquote") return quote(element);
  return std::nullopt;
}

void write_blocks(Blocks& blocks, NoteNodes nodes) {
  const auto add = [&](std::string block) {
    if (!block.empty()) blocks.push_back(std::move(block));
  };
  for (auto run = nodes.begin(); run != nodes.end();) {
    const auto element = std::ranges::find_if(run, nodes.end(), is_block_element, &NoteNode::name);
    // This comes before the return, or text after the last block would be lost. Between two
    // adjacent blocks the run is empty, and `add` drops it.
    add(note_inline_markdown({run, element}));
    if (element == nodes.end()) return;
    if (auto block = own_block(*element)) {
      add(std::move(*block));
    } else {
      write_blocks(blocks, element->children);
    }
    run = element + 1;
  }
}

}  // namespace

std::string note_html_to_markdown(NoteNodes nodes) {
  return join(blocks_of(nodes), "\n\n");
}

}  // namespace orvu
