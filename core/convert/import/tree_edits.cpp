/*
 * Edits a Pandoc tree in place, in passes that each stand alone. Their order matters in one place:
 * `extract_abstract` knows the abstract by the style on its division, and `unwrap_plain_wrappers`
 * removes such divisions when they have no id, so the abstract has to be taken out first. Shapes
 * are checked before the tree is indexed, since the input may lack any part.
 */
#include "convert/import/tree_edits.h"

#include <set>

#include "base/text.h"
#include "pandoc/tree.h"

namespace orvu {
namespace {

std::string word_style(const Json& block) {
  if (node_type(block) != "Div") return "";
  return node_attribute(block, "custom-style").value_or("");
}

/// Moves what a span or division holds to the end of `list`.
void move_content(Json& wrapper, Json::array_t& list) {
  if (!node_part(wrapper, {1}).is_array()) return;
  for (Json& child : wrapper["c"][1]) list.push_back(std::move(child));
}

// Only an empty id makes a wrapper plain, whatever its classes and attributes. One with an id
// stays, as a link may lead to it.
bool is_plain_wrapper(const Json& value) {
  return is_one_of(node_type(value), {"Span", "Div"}) && node_part(value, {0, 0}) == "" &&
         node_part(value, {1}).is_array();
}

/// "2", "2.1" or "3."; a year is too long to be one.
bool is_section_number(std::string_view text) {
  consume_suffix(text, ".");
  return std::ranges::all_of(split(text, "."), [](std::string_view piece) {
    return !piece.empty() && piece.size() <= 3 && std::ranges::all_of(piece, is_ascii_digit);
  });
}

// The inlines of a heading are its third part. More than two are required, so that some text is
// left once the number and the space are gone.
bool is_numbered_heading(const Json& header) {
  const Json& first = node_part(header, {2, 0});
  return node_type(first) == "Str" && is_section_number(json_text(node_part(first))) &&
         node_type(node_part(header, {2, 1})) == "Space" && node_part(header, {2}).size() > 2;
}

void for_each_header(Json& document, const std::function<void(Json&)>& visit) {
  walk_json_values(document, [&](Json& value) {
    if (node_type(value) == "Header") visit(value);
  });
}

}  // namespace

void extract_abstract(Json& document) {
  if (!json_member(document, "blocks").is_array()) return;

  Json::array_t body;
  Json::array_t abstract;
  for (Json& block : document["blocks"]) {
    const std::string style = word_style(block);
    if (style == "Abstract") {
      move_content(block, abstract);
    } else if (style != "Abstract Title") {
      // A block styled "Abstract Title" goes into neither list and is dropped.
      body.push_back(std::move(block));
    }
  }

  document["blocks"] = std::move(body);
  if (!abstract.empty() && json_member(document, "meta").is_object()) {
    document["meta"]["abstract"] = pandoc_node("MetaBlocks", std::move(abstract));
  }
}

void unwrap_plain_wrappers(Json& document) {
  walk_json_arrays(document, [](Json::array_t& list) {
    if (std::ranges::none_of(list, is_plain_wrapper)) return;
    // The exchange empties `list` and keeps the old elements alive for the loop, so the list can
    // be refilled in order.
    for (Json& element : std::exchange(list, {})) {
      if (is_plain_wrapper(element)) {
        move_content(element, list);
      } else {
        list.push_back(std::move(element));
      }
    }
  });
}

void strip_heading_numbers(Json& document) {
  size_t headings = 0;
  // The pointers lead into the tree and hold only because nothing is changed until all headings
  // are counted.
  std::vector<Json*> numbered;
  for_each_header(document, [&](Json& header) {
    ++headings;
    if (is_numbered_heading(header)) numbered.push_back(&header["c"][2]);
  });
  // Numbers go only if at least two headings, and four fifths of all, have one. Of five headings,
  // four are enough (20 against 20) but three aren't (15 against 20), so a lone "3 Ways" keeps its
  // number.
  if (numbered.size() < 2 || numbered.size() * 5 < headings * 4) return;

  for (Json* inlines : numbered) inlines->erase(inlines->begin(), inlines->begin() + 2);
}

// Links are gathered from the whole tree first, since a link can come before or after its heading.
void clear_unlinked_header_ids(Json& document) {
  std::set<std::string> linked;
  visit_json(document, [&](const Json& value) {
    if (node_type(value) != "Link") return;
    std::string_view target = node_target(value);
    if (consume_prefix(target, "#")) linked.emplace(target);
  });

  for_each_header(document, [&](Json& header) {
    const std::string& id = json_text(node_part(header, {1, 0}));
    if (!id.empty() && !linked.contains(id)) header["c"][1][0] = "";
  });
}

void keep_closing_heading(Json& document) {
  const bool has_reference_list = !meta_value(document, "references").is_null() ||
                                  !meta_value(document, "bibliography").is_null();
  if (has_reference_list || !json_member(document, "blocks").is_array()) return;
  // With `--natbib`, Pandoc takes a top-level heading at the very end as the title of the
  // bibliography and drops it from the body. An empty block after it prevents that.
  document["blocks"].push_back(pandoc_node("Plain", Json::array()));
}

}  // namespace orvu
