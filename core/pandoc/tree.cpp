/*
 * Reads the JSON that Pandoc prints, and finds, changes and makes nodes in it, which hold their
 * type under "t" and their content under "c". One recursive walk serves both the reading and the
 * changing visits. Lookups go down by member and index, and `json_element` answers null where a
 * step doesn't exist, so they can be chained without checks. Metadata is reduced to plain text by
 * a recursion of its own.
 */
#include "pandoc/tree.h"

#include "base/text.h"
#include "pandoc/run.h"

namespace orvu {
namespace {

/// The recursion is as deep as the tree, whose depth `parse_json` has bounded.
void walk(auto& value, const auto& visit) {
  // A value is visited before its children, so whatever the visit puts there is walked as well. A
  // visit must not resize the array or object that holds its value, because the loop below is
  // still running over that one.
  visit(value);
  if (!value.is_structured()) return;
  for (auto& child : value) walk(child, visit);
}

std::string plain_text(const Json& content) {
  std::string text;
  // The walk goes through nested nodes too, so the words inside emphasis or a link are gathered,
  // while a link's address is no "Str" and stays out.
  visit_json(content, [&](const Json& value) {
    const std::string& type = node_type(value);
    if (type == "Str") text += json_text(node_part(value));
    // The content of "Math" is its kind followed by its text.
    if (type == "Math") text += json_text(node_part(value, {1}));
    if (is_one_of(type, {"Space", "SoftBreak", "LineBreak"})) text += ' ';
  });
  return collapse_whitespace(text);
}

void gather_text_pieces(const Json& value, std::vector<std::string>& pieces) {
  const std::string& type = node_type(value);
  const Json& content = node_part(value);
  if (type == "MetaMap") {
    // Of a map only "name" counts, so an author given with a name and an address yields just the
    // name.
    gather_text_pieces(json_member(content, "name"), pieces);
  } else if (type == "MetaString" && content.is_string()) {
    pieces.push_back(json_text(content));
  } else if (type == "MetaInlines" || type == "MetaBlocks") {
    if (std::string text = plain_text(content); !text.empty()) pieces.push_back(std::move(text));
  } else if (type == "MetaList" && content.is_array()) {
    for (const Json& item : content) gather_text_pieces(item, pieces);
  }
}

}  // namespace

Json parse_pandoc_document(std::string_view output) {
  Json document;
  try {
    document = parse_json(output);
  } catch (const JsonError& error) {
    throw ConvertError::failed(fmt::format("its output couldn't be read ({}).", error.what()));
  }

  if (document.contains("meta")) {
    // Takes "meta" out and adds it again, which puts it last when members keep the order they were
    // added in. A walk then meets the text before the metadata.
    Json meta = std::move(document["meta"]);
    document.erase("meta");
    document["meta"] = std::move(meta);
  }
  return document;
}

void visit_json(const Json& value, const std::function<void(const Json&)>& visit) {
  walk(value, visit);
}

void walk_json_values(Json& value, const std::function<void(Json&)>& visit) {
  walk(value, visit);
}

void walk_json_arrays(Json& value, const std::function<void(Json::array_t&)>& visit) {
  walk(value, [&](Json& each) {
    // The visit may add or remove elements of its array, as the walk enters that array only
    // afterwards.
    if (each.is_array()) visit(each.get_ref<Json::array_t&>());
  });
}

const std::string& node_type(const Json& value) {
  return json_text(json_member(value, "t"));
}

const Json& json_element(const Json& value, std::initializer_list<size_t> indices) {
  // Static, because the reference that is returned must outlive the call.
  static const Json null;
  const Json* element = &value;
  // Without indices the value itself is the answer, which is how `node_part` gives a node's whole
  // content.
  for (const size_t index : indices) {
    if (!element->is_array() || index >= element->size()) return null;
    element = &(*element)[index];
  }
  return *element;
}

const Json& node_part(const Json& node, std::initializer_list<size_t> indices) {
  return json_element(json_member(node, "c"), indices);
}

std::optional<std::string> node_attribute(const Json& node, std::string_view key) {
  // Fits nodes whose content starts with their attributes, such as "Div" or "Link": [[id, classes,
  // [[key, value], ...]], ...]. The first pair with the key and a text value wins.
  for (const Json& pair : node_part(node, {0, 2})) {
    const Json& value = json_element(pair, {1});
    if (json_text(json_element(pair, {0})) == key && value.is_string()) return json_text(value);
  }
  return std::nullopt;
}

const std::string& node_target(const Json& node) {
  // A link or image holds [attributes, text, [address, title]], so 2 and 0 lead to the address.
  return json_text(node_part(node, {2, 0}));
}

void set_node_target(Json& node, std::string address) {
  // Unlike the reading above, this doesn't check the shape, so `node` must already be a link or an
  // image.
  node["c"][2][0] = std::move(address);
}

bool is_web_target(std::string_view address) {
  // A relative path doesn't count, and neither does an address such as "mailto:", which has no
  // "://".
  return contains(address, "://") || address.starts_with("data:");
}

Json pandoc_node(std::string_view type, Json content) {
  return {{"t", type}, {"c", std::move(content)}};
}

Json str_node(std::string_view text) {
  return pandoc_node("Str", text);
}

const Json& meta_value(const Json& document, std::string_view key) {
  return json_member(json_member(document, "meta"), key);
}

std::vector<std::string> meta_text_pieces(const Json& value) {
  std::vector<std::string> pieces;
  // The pieces keep the order of the document: a list of two authors gives two, and a kind of
  // value that isn't gathered, such as a true or false, gives none.
  gather_text_pieces(value, pieces);
  return pieces;
}

}  // namespace orvu
