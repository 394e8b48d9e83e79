/*
 * Makes a short ASCII name part from any text: it lowers the case, spells accented letters in
 * ASCII and turns whatever lies between words into one hyphen.
 */
#include "research/slug.h"

#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

struct Transliteration {
  std::u32string_view letters;
  std::string_view ascii;
};

constexpr Transliteration transliterations[] = {
    {U"ß", "ss"},       {U"àáâãäåāăą", "a"}, {U"æ", "ae"},     {U"çćč", "c"}, {U"ðďđ", "d"},
    {U"èéêëēęě", "e"},  {U"ğ", "g"},         {U"ìíîïīı", "i"}, {U"ľł", "l"},  {U"ñńň", "n"},
    {U"òóôõöøōő", "o"}, {U"œ", "oe"},        {U"ř", "r"},      {U"śşš", "s"}, {U"ţť", "t"},
    {U"ùúûüūůű", "u"},  {U"ýÿ", "y"},        {U"þ", "th"},     {U"źżž", "z"},
};

/// Empty for a character that separates words.
std::string ascii_form(char32_t c) {
  if (is_ascii_alphanumeric(c)) return {static_cast<char>(c)};
  for (const auto& [letters, ascii] : transliterations) {
    if (letters.find(c) != letters.npos) return std::string(ascii);
  }
  return "";
}

}  // namespace

std::string slugify(std::string_view text, size_t limit) {
  const std::string lowered = unicode_lower(text);
  std::string slug;
  bool between_words = false;
  // Goes on until the slug is longer than `limit`, which shows that there was more text and a cut
  // is needed.
  for (size_t index = 0; index < lowered.size() && slug.size() <= limit;) {
    const std::string ascii = ascii_form(next_code_point(lowered, index));
    // The hyphen waits for the next word, so none can stand at the start or the end.
    if (between_words && !ascii.empty() && !slug.empty()) slug += '-';
    slug += ascii;
    between_words = ascii.empty();
  }
  if (slug.size() <= limit) return slug;
  slug.resize(limit);
  const size_t last_hyphen = slug.rfind('-');
  // With a limit of 8, "abcde-fgh" is cut to "abcde", but "abc-defgh" to "abc-defg", as its hyphen
  // lies before the middle.
  if (last_hyphen != slug.npos && last_hyphen >= limit / 2) slug.resize(last_hyphen);
  return slug;
}

}  // namespace orvu
