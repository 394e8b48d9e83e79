/*
 * Turns the contents of cards into file names and tests names against the rules for card files.
 * The stem of a new card's file is the slug of the first field that yields one, followed by the
 * id; addresses and attachment references are cut down to their telling words beforehand. A saved
 * page takes its name from the card's file, an attachment from the card's id and the imported
 * file. The tests on names keep cards, saved pages and hidden files apart.
 */
#include "research/card_names.h"

#include <unicode/uchar.h>

#include <cstring>

#include "base/hash.h"
#include "base/text.h"
#include "research/slug.h"

namespace orvu {
namespace {

constexpr size_t card_slug_limit = 48;
constexpr size_t attachment_slug_limit = 40;

// Gives the whole text when there is no dot, since `substr` takes `npos` as the end. `.pdf` gives
// nothing.
std::string_view before_last_dot(std::string_view text) {
  return text.substr(0, text.rfind('.'));
}

bool has_letter(std::string_view text) {
  for (size_t index = 0; index < text.size();) {
    // `next_code_point` moves `index` on, which is what ends the loop.
    if (u_isUAlphabetic(static_cast<UChar32>(next_code_point(text, index)))) return true;
  }
  return false;
}

/// The telling parts of an address: "site attention" for "https://www.site.org/a/attention.pdf".
std::string url_name(std::string_view url) {
  if (const auto halves = split_once(url, "://")) url = halves->second;
  auto pieces = split(url.substr(0, url.find_first_of("?#")), "/");
  std::erase(pieces, "");
  if (pieces.empty()) return "";

  std::string_view host = pieces.front();
  while (consume_prefix(host, "www.")) continue;

  // Searches from the last piece back towards the host, which sits at `rend() - 1` and is left
  // out. In `news.site.org/abs/2301.12345` the number has no letter, so `abs` is taken.
  const auto found = std::find_if(pieces.rbegin(), pieces.rend() - 1, has_letter);
  std::string_view page = found == pieces.rend() - 1 ? "" : *found;
  constexpr size_t longest_extension = std::string_view(".xhtml").size();
  // A short ending counts as an extension: `attention.pdf` loses its 4 characters, while the 8 of
  // `.chapter` exceed the 6 of `.xhtml` and stay.
  if (page.size() - before_last_dot(page).size() <= longest_extension) page = before_last_dot(page);
  return fmt::format("{} {}", before_last_dot(host), page);
}

std::string attachment_name(std::string_view reference, const std::string& id) {
  std::string_view name = split(reference, "/").back();
  // An attachment is named like `id1-my-paper.pdf`. Without this the id would stand twice in the
  // card's file name.
  consume_prefix(name, id + "-");
  return std::string(before_last_dot(name));
}

}  // namespace

std::string make_card_id() {
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  constexpr size_t length = 8;
  uint64_t random = 0;
  std::memcpy(&random, random_bytes(sizeof random).data(), sizeof random);
  std::string id;
  while (id.size() < length) {
    const std::string_view choices = id.empty() ? letters : alphabet;
    // Takes one digit off `random`, in base 26 for the first and base 36 for the rest. The 26 *
    // 36^7 possible ids, about 2 * 10^12, are far fewer than 2^64, so the number lasts for all
    // eight and the choices are nearly even.
    id += choices[random % choices.size()];
    random /= choices.size();
  }
  return id;
}

bool is_plain_name(std::string_view text, size_t limit) {
  const auto is_plain = [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; };
  return !text.empty() && text.size() <= limit && std::ranges::all_of(text, is_plain);
}

bool can_carry_note(std::string_view id) {
  // A note is stored as `id: note`, so an id that itself held a colon would be split in the wrong
  // place when read back.
  return is_plain_name(id, 64);
}

bool is_visible_file_name(std::string_view name) {
  using namespace std::string_view_literals;
  // The `sv` suffix keeps the NUL in the set, where a plain literal would end before it. Refusing
  // a leading dot also rules out `.` and `..`.
  return !name.empty() && !name.starts_with('.') && name.find_first_of("/\\\0"sv) == name.npos;
}

bool is_card_file_name(std::string_view name) {
  return is_visible_file_name(name) && name.ends_with(".md") && !name.ends_with(".page.md");
}

void require_card_file_name(std::string_view name) {
  if (!is_card_file_name(name)) throw Error("{} isn't a card file in research/.", name);
}

std::string saved_page_name(std::string_view card_name) {
  consume_suffix(card_name, ".md");
  return fmt::format("{}.page.md", card_name);
}

std::string card_file_stem(const Card& card) {
  const std::string candidates[] = {card.title.value_or(""), url_name(card.url.value_or("")),
                                    attachment_name(card.file.value_or(""), card.id),
                                    card.quote.value_or(""), card.note};
  // A title of `日本語` gives an empty slug and leaves the name to the address. When no field helps,
  // the kind stands in, as in `image-id1`.
  for (const std::string& candidate : candidates) {
    const std::string slug = slugify(candidate, card_slug_limit);
    if (!slug.empty()) return fmt::format("{}-{}", slug, card.id);
  }
  return fmt::format("{}-{}", name_of(card.kind), card.id);
}

std::string short_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == name.npos) return "";
  const std::string_view extension = name.substr(dot + 1);
  // `all_of` holds for an empty extension too, so `name.` passes and the answer is still empty.
  const bool usable =
      extension.size() <= 8 && std::ranges::all_of(extension, is_ascii_alphanumeric);
  return usable ? ascii_lower(extension) : "";
}

std::string_view without_short_extension(std::string_view name) {
  return short_extension(name).empty() ? name : before_last_dot(name);
}

std::string_view last_path_part(std::string_view path) {
  // Both separators count on every system, so `C:\me\data.tar.gz` gives `data.tar.gz`.
  const size_t separator = path.find_last_of("/\\");
  return separator == path.npos ? path : path.substr(separator + 1);
}

CardKind guess_kind_from_extension(std::string_view name) {
  const std::string extension = short_extension(name);
  if (extension == "pdf") return CardKind::Pdf;
  const bool is_image = is_one_of(extension, {"png", "jpg", "jpeg", "gif", "svg", "bmp", "tif",
                                              "tiff", "webp", "heic", "heif", "avif"});
  return is_image ? CardKind::Image : CardKind::File;
}

std::string make_import_name(std::string_view id, std::string_view name) {
  name = last_path_part(name);
  const std::string slug = slugify(without_short_extension(name), attachment_slug_limit);
  // `.pdf` has nothing before its extension, so it becomes `id-file.pdf`.
  const std::string stem = fmt::format("{}-{}", id, slug.empty() ? "file" : slug);
  const std::string extension = short_extension(name);
  return extension.empty() ? stem : stem + "." + extension;
}

std::optional<std::string> trim_optional(const std::optional<std::string>& text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return std::string(trim(*text));
}

}  // namespace orvu
