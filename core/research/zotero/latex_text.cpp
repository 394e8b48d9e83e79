#include "research/zotero/latex_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>

#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

const std::map<std::string_view, std::string_view> special_letters{
    {"l", "ł"},  {"L", "Ł"},  {"o", "ø"},  {"O", "Ø"},  {"aa", "å"}, {"AA", "Å"}, {"ae", "æ"},
    {"AE", "Æ"}, {"oe", "œ"}, {"OE", "Œ"}, {"ss", "ß"}, {"i", "ı"},  {"j", "ȷ"}};

struct Accent {
  char32_t mark;
  std::u32string_view letters;
  std::u32string_view results;
};

constexpr Accent accents[] = {
    {U'"', U"aeiouyAEIOU", U"äëïöüÿÄËÏÖÜ"}, {U'\'', U"aeiouyAEIOUc", U"áéíóúýÁÉÍÓÚć"},
    {U'`', U"aeiouAEIOU", U"àèìòùÀÈÌÒÙ"},   {U'^', U"aeiouAEIOU", U"âêîôûÂÊÎÔÛ"},
    {U'~', U"anoANO", U"ãñõÃÑÕ"},
};

/// The accents that are written as a letter, such as the cedilla of "\c c". Their letter stays
/// bare.
bool is_letter_accent(std::string_view word) {
  return is_one_of(word, {"b", "c", "d", "H", "k", "r", "t", "u", "v"});
}

char32_t with_accent(char32_t mark, char32_t letter) {
  const auto* accent = std::ranges::find(accents, mark, &Accent::mark);
  if (accent == std::end(accents)) return letter;
  const auto position = accent->letters.find(letter);
  return position == accent->letters.npos ? letter : accent->results[position];
}

bool starts_with_letter(std::string_view text) {
  std::size_t index = 0;
  return !text.empty() && u_isUAlphabetic(static_cast<UChar32>(next_code_point(text, index)));
}

char32_t take_character(std::string_view& text) {
  std::size_t length = 0;
  const char32_t character = next_code_point(text, length);
  text.remove_prefix(length);
  return character;
}

/// Takes a command's name. The blanks that only end the name of a letter or accent go with it.
std::string_view take_command_word(std::string_view& text) {
  const std::string_view start = text;
  while (starts_with_letter(text)) take_character(text);
  const auto word = start.substr(0, start.size() - text.size());
  if (special_letters.contains(word) || is_letter_accent(word)) text = trim_start(text);
  return word;
}

/// Takes the letter under an accent, where "\i" and "\j" are just that: an i and a j.
std::optional<char32_t> take_accented_letter(std::string_view& text) {
  consume_prefix(text, "{");
  if (starts_with_letter(text)) return take_character(text);
  std::string_view rest = text;
  const auto word = consume_prefix(rest, "\\") ? take_command_word(rest) : "";
  if (!is_one_of(word, {"i", "j"})) return std::nullopt;
  text = rest;
  return word.front();
}

/// `latex` stands just behind a backslash.
void convert_command(std::string_view& latex, std::string& text) {
  if (starts_with_letter(latex)) {
    const auto letter = special_letters.find(take_command_word(latex));
    if (letter != special_letters.end()) text += letter->second;
    return;
  }
  const char32_t mark = take_character(latex);
  if (std::u32string_view(U"#$%&_{}").find(mark) != std::u32string_view::npos) {
    append_utf8(text, mark);
  } else if (const auto letter = take_accented_letter(latex)) {
    append_utf8(text, with_accent(mark, *letter));
  }
}

}  // namespace

std::string latex_to_text(std::string_view latex) {
  std::string text;
  while (!latex.empty()) {
    const char32_t character = take_character(latex);
    if (character == '\\') {
      if (!latex.empty()) convert_command(latex, text);
    } else if (character != '{' && character != '}') {
      append_utf8(text, character == '~' ? U' ' : character);
    }
  }
  return collapse_whitespace(replace_all(replace_all(text, "---", "–"), "--", "–"));
}

}  // namespace orvu
