#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/card.h"

// How cards, their files and their attachments are named. Nothing here reads the disk.

namespace orvu {

/// What every reference to an attachment starts with.
inline constexpr std::string_view attachment_prefix = "files/";

/// Eight random lower-case letters and digits, the first a letter.
std::string make_card_id();

/// Whether `text` is 1 to `limit` ASCII letters, digits, "-" and "_".
bool is_plain_name(std::string_view text, size_t limit);
/// Whether a card file can store a note on the connection to `id`.
bool can_carry_note(std::string_view id);

/// Whether `name` is a single visible file name, on whichever system the project is opened.
bool is_visible_file_name(std::string_view name);
bool is_card_file_name(std::string_view name);
/// Throws `Error` unless `is_card_file_name(name)`.
void require_card_file_name(std::string_view name);
std::string saved_page_name(std::string_view card_name);

/// The name of a new file for `card` without its ".md": words from the card, then its id.
std::string card_file_stem(const Card& card);

/// The extension in lower case when it is 1 to 8 letters or digits, else empty.
std::string short_extension(std::string_view name);
/// `name` without its `short_extension` and the dot.
std::string_view without_short_extension(std::string_view name);
/// What follows the last "/" or "\".
std::string_view last_path_part(std::string_view path);

CardKind guess_kind_from_extension(std::string_view name);
/// The name under which the file `name`, which may be a path, is attached to the card `id`.
std::string make_import_name(std::string_view id, std::string_view name);

/// `text` trimmed; nothing when that leaves nothing.
std::optional<std::string> trim_optional(const std::optional<std::string>& text);

}  // namespace orvu
