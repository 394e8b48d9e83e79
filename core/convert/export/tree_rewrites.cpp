/*
 * Edits an exported document's tree in place, so that equation numbers, citations and the labels
 * of a reference list stand in it as written text. Equations go through `parse_numbered_equation`,
 * whose answer lets `number_equations` count them and then put the numbers into the references.
 * Citations and list labels are drawn from the same kind of item list, so `rewrite_citations` and
 * `add_references_heading` need the same items in the same order, or the printed numbers disagree.
 * Counters and maps live for one call; the tree is the only thing that changes hands.
 */
#include "convert/export/tree_rewrites.h"

#include <fmt/format.h>

#include "base/text.h"
#include "pandoc/tree.h"

namespace orvu {
namespace {

constexpr std::string_view equation_start = "\\begin{equation}";
constexpr std::string_view equation_end = "\\end{equation}";
constexpr std::string_view starred_start = "\\begin{equation*}";
constexpr std::string_view starred_end = "\\end{equation*}";

// One cited entry as it will be printed. `text` is the year, the label, the number or, for an
// unknown key, the key itself. `authors` can be set only beside a year, and decides the layout of
// the whole group.
struct CitationText {
  std::optional<std::string> authors;
  std::string text;
};

/// The number of each entry without a label, which is how LaTeX counts them.
size_t item_number(const std::vector<BibItem>& items, std::vector<BibItem>::const_iterator item) {
  // The range ends just after `item`, so the entry counts itself: after one labelled and one plain
  // entry, a plain third entry gets 2.
  return static_cast<size_t>(std::ranges::count_if(items.begin(), item + 1, &BibItem::is_numbered));
}

// One entry with authors takes the whole group out of square brackets. Numbers and labels alone
// give "[2, Al]"; with authors the group reads "Ada (1843); Bo (1850)" in running text, "(Ada,
// 1843; Bo, 1850)" elsewhere, and "(1843; 1850)" when authors are suppressed.
std::string citation_text(const Json& citations, const std::vector<BibItem>& items) {
  std::vector<CitationText> texts;
  bool in_text = false;
  bool suppress_author = false;
  for (const Json& citation : citations) {
    const std::string id = json_text(json_member(citation, "citationId"));
    const std::string& mode = node_type(json_member(citation, "citationMode"));
    // Both modes are gathered over the group, so one citation sets the form for its neighbours
    // too.
    in_text = in_text || mode == "AuthorInText";
    suppress_author = suppress_author || mode == "SuppressAuthor";
    const auto item = std::ranges::find(items, id, &BibItem::key);
    if (item == items.end()) {
      texts.push_back({std::nullopt, id});
    } else if (item->year) {
      texts.push_back({item->authors, *item->year});
    } else if (item->label) {
      texts.push_back({std::nullopt, *item->label});
    } else {
      texts.push_back({std::nullopt, std::to_string(item_number(items, item))});
    }
  }

  std::vector<std::string> parts;
  const bool with_authors =
      std::ranges::any_of(texts, [](const CitationText& text) { return text.authors.has_value(); });
  if (!with_authors) {
    for (const CitationText& text : texts) parts.push_back(text.text);
    return fmt::format("[{}]", join(parts, ", "));
  }
  if (in_text) {
    for (const CitationText& text : texts)
      parts.push_back(fmt::format("{} ({})", text.authors.value_or(""), text.text));
    return join(parts, "; ");
  }
  for (const CitationText& text : texts) {
    parts.push_back(suppress_author || !text.authors
                        ? text.text
                        : fmt::format("{}, {}", *text.authors, text.text));
  }
  return fmt::format("({})", join(parts, "; "));
}

}  // namespace

bool is_hand_bibliography(const Json& node) {
  // A Div holds its attributes and then its blocks, and the attributes are id, classes and pairs,
  // so {0, 1} leads to the classes.
  const Json& classes = node_part(node, {0, 1});
  return node_type(node) == "Div" && classes.is_array() &&
         std::ranges::find(classes, Json("thebibliography")) != classes.end();
}

// Peels off the environment, then joins the text around the labels:
// `\begin{equation}\label{a}x=1\end{equation}` gives the body `x=1` and the label `a`. The answer
// owns its strings, so the text behind `tex` may go afterwards.
std::optional<NumberedEquation> parse_numbered_equation(std::string_view tex) {
  tex = trim(tex);
  const auto unwrap = [&](std::string_view start, std::string_view end) {
    if (tex.size() < start.size() + end.size() || !tex.starts_with(start) || !tex.ends_with(end))
      return false;
    tex = tex.substr(start.size(), tex.size() - start.size() - end.size());
    return true;
  };
  if (!unwrap(equation_start, equation_end)) {
    // The export's prelude turns each equation into this, with the mark.
    unwrap(starred_start, starred_end);
    // Whether the starred form was unwrapped doesn't matter here, since the mark alone decides. An
    // author's own `equation*` lacks it and gets no number.
    if (!trim(tex).starts_with(numbered_mark)) return std::nullopt;
  }
  if (contains(tex, "\\nonumber") || contains(tex, "\\notag")) return std::nullopt;

  NumberedEquation equation;
  constexpr std::string_view label_command = "\\label";
  for (size_t at = tex.find(label_command); at != std::string_view::npos;
       at = tex.find(label_command)) {
    equation.body += tex.substr(0, at);
    // Moving past the command before reading its argument makes the loop end even when no braces
    // follow. The mark is cut out here as well, and its empty label isn't recorded. The first
    // label with a name wins.
    tex = tex.substr(at + label_command.size());
    if (const auto group = read_braced_argument(tex)) {
      const std::string_view label = trim(group->first);
      if (!equation.label && !label.empty()) equation.label = std::string(label);
      tex = group->second;
    }
  }
  equation.body += tex;
  equation.body = std::string(trim(equation.body));
  return equation;
}

void number_equations(Json& document) {
  std::map<std::string, size_t> numbers;
  size_t counter = 0;
  walk_json_values(document, [&](Json& node) {
    if (node_type(node) != "Math" || !node_part(node, {1}).is_string()) return;
    const auto equation = parse_numbered_equation(node_part(node, {1}).get<std::string>());
    if (!equation) {
      // Unnumbered math must lose the mark too, or an empty `\label` would stay in the export. An
      // equation with `\nonumber` ends here and leaves the counter alone.
      node["c"][1] = replace_all(node_part(node, {1}).get<std::string>(), numbered_mark, "");
      return;
    }
    ++counter;
    // `emplace` keeps the first number when two equations share a label.
    if (equation->label) numbers.emplace(*equation->label, counter);
    node["c"][1] = fmt::format("{} \\qquad ({})", equation->body, counter);
  });
  // References wait for a second pass because one can stand before its equation. A link whose
  // label got no number stays as it is.
  walk_json_values(document, [&](Json& node) {
    if (node_type(node) != "Link") return;
    const auto label = node_attribute(node, "reference");
    const auto number = label ? numbers.find(*label) : numbers.end();
    if (number == numbers.end()) return;
    const bool parenthesised = node_attribute(node, "reference-type") == "eqref";
    node = str_node(parenthesised ? fmt::format("({})", number->second)
                                  : std::to_string(number->second));
  });
}

std::set<std::string> rewrite_citations(Json& document, const std::vector<BibItem>& items) {
  std::set<std::string> missing;
  walk_json_values(document, [&](Json& node) {
    if (node_type(node) != "Cite") return;
    const Json& citations = node_part(node, {0});
    if (!citations.is_array()) return;
    // The keys are checked before the node is replaced, because `citations` points into that node.
    for (const Json& citation : citations) {
      const Json& id = json_member(citation, "citationId");
      if (id.is_string() && std::ranges::find(items, json_text(id), &BibItem::key) == items.end())
        missing.insert(json_text(id));
    }
    node = str_node(citation_text(citations, items));
  });
  return missing;
}

void add_references_heading(Json& document, const std::vector<BibItem>& items, bool numbered) {
  bool done = false;
  // The walk goes over arrays because one Div gives way to several siblings: the heading and the
  // entries.
  walk_json_arrays(document, [&](Json::array_t& nodes) {
    if (done) return;
    const auto div = std::ranges::find_if(nodes, is_hand_bibliography);
    if (div == nodes.end()) return;
    done = true;

    // This is a copy, as erasing the Div below destroys its own blocks.
    Json blocks = node_part(*div, {1}).is_array() ? node_part(*div, {1}) : Json::array();
    // The width argument of the environment comes first, as a paragraph of its own or as the
    // start of the first entry.
    if (!blocks.empty() && node_type(json_element(blocks[0]["c"], {0})) == "Span") {
      Json& first = blocks[0]["c"];
      first.erase(first.begin());
      while (!first.empty() && is_one_of(node_type(first[0]), {"Space", "SoftBreak"}))
        first.erase(first.begin());
      // A paragraph that held nothing but the width must go, or it would be taken for the first
      // entry.
      if (first.empty()) blocks.erase(blocks.begin());
    }
    size_t entry = 0;
    size_t counter = 0;
    for (Json& block : blocks) {
      if (node_type(block) != "Para" || !block["c"].is_array()) continue;
      // Paragraphs and items are paired by position. A paragraph beyond the last item is treated
      // like an entry without a label.
      const BibItem* item = entry < items.size() ? &items[entry] : nullptr;
      ++entry;
      std::string label;
      if (item && item->label) {
        label = fmt::format("[{}]", *item->label);
      } else if (item && item->year) {
        continue;
      } else if (++counter; numbered) {
        // The counter moves on for unlabelled entries alone: a list of "Al" and two plain entries
        // reads [Al], [1], [2].
        label = fmt::format("[{}]", counter);
      } else {
        continue;
      }
      Json& inlines = block["c"];
      inlines.insert(inlines.begin(), {str_node(label), {{"t", "Space"}}});
    }
    Json heading = pandoc_node(
        "Header",
        Json::array({1, Json::array({"references", Json::array({"unnumbered"}), Json::array()}),
                     Json::array({str_node("References")})}));
    // `erase` answers the place after the Div, so the new blocks land where it stood.
    const auto at = nodes.erase(div);
    blocks.insert(blocks.begin(), std::move(heading));
    nodes.insert(at, blocks.begin(), blocks.end());
  });
}

}  // namespace orvu
