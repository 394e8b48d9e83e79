#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// A document in Pandoc's JSON format. A node is an object with its type in "t" and its content in
// "c". Nothing here fails on a value of another shape: readers answer null or an empty text.

namespace orvu {

/// Reads what Pandoc wrote for "--to=json". The blocks are put before the metadata, so that walks
/// meet the body first. Throws `ConvertError`.
Json parse_pandoc_document(std::string_view output);

/// Shows `visit` every value, depth first and each before what it holds.
void visit_json(const Json& value, const std::function<void(const Json&)>& visit);
/// Like `visit_json`, but `visit` may replace the value; the walk goes on into the replacement.
void walk_json_values(Json& value, const std::function<void(Json&)>& visit);
/// Like `walk_json_values`, for the arrays only.
void walk_json_arrays(Json& value, const std::function<void(Json::array_t&)>& visit);

/// "Para", "Image" and so on; empty for a value that is no node.
const std::string& node_type(const Json& value);

/// Follows `indices` through nested arrays; null where they lead nowhere.
const Json& json_element(const Json& value, std::initializer_list<size_t> indices);
/// The same from the content of a node: `node_part(header, {1, 0})` is its identifier.
const Json& node_part(const Json& node, std::initializer_list<size_t> indices = {});

/// The value of `key` among the attributes of a "Span", "Div", "Image" or "Link".
std::optional<std::string> node_attribute(const Json& node, std::string_view key);

/// The address of an "Image" or a "Link".
const std::string& node_target(const Json& node);
/// Only for a node whose `node_target` isn't empty.
void set_node_target(Json& node, std::string address);
/// Whether an image's address is a URL or inline data, and so names no file.
bool is_web_target(std::string_view address);

Json pandoc_node(std::string_view type, Json content);
Json str_node(std::string_view text);

/// The metadata value `key` of `document`; null when there is none.
const Json& meta_value(const Json& document, std::string_view key);
/// The plain texts of a metadata value: one for each item of a list, and of a map its "name".
std::vector<std::string> meta_text_pieces(const Json& value);

}  // namespace orvu
