/*
 * Reduces a model's note to at most two short sentences of plain prose. Ids become titles, then
 * the punctuation is simplified and white space collapsed, and only then is the text split, since
 * a sentence is recognised by a plain space after its mark. Sentences with code in them are
 * dropped, and the rest is cut at a word.
 */
#include "assistant/cheatsheet_note.h"

#include "base/text.h"
#include "base/utf8.h"

namespace orvu::cheatsheet {
namespace {

constexpr size_t max_sentences = 2;
// In code points, before the "..." that a cut adds.
constexpr size_t max_length = 320;
constexpr std::string_view code_characters = "<>\\{}$";

constexpr std::pair<std::string_view, std::string_view> plain_punctuation[] = {
    {"—", ", "}, {"–", ", "}, {"…", "..."}, {";", ","}, {"`", ""}, {"*", ""}, {"__", ""}};

/// Ids are words joined by hyphens, so `hat` is not found in "that" nor `cref` in `cref-capital`.
bool continues_id(std::string_view text, size_t index) {
  return index < text.size() && (is_ascii_alphanumeric(text[index]) || text[index] == '-');
}

std::string with_title(std::string_view note, const Candidate& candidate) {
  std::string result;
  for (size_t index = 0; index < note.size();) {
    // An empty id would match everywhere and never move `index` on, so it is ruled out first.
    const bool whole_id = !candidate.id.empty() && note.substr(index).starts_with(candidate.id) &&
                          (index == 0 || !continues_id(note, index - 1)) &&
                          !continues_id(note, index + candidate.id.size());
    result += whole_id ? std::string_view(candidate.title) : note.substr(index, 1);
    index += whole_id ? candidate.id.size() : 1;
  }
  return result;
}

/// Takes a text whose white space is collapsed.
std::vector<std::string_view> split_sentences(std::string_view text) {
  std::vector<std::string_view> sentences;
  size_t start = 0;
  for (size_t index = 1; index <= text.size(); ++index) {
    const bool after_mark = contains(".!?", text.substr(index - 1, 1));
    // The point in "1.5" has no space after it and ends nothing. The end of the text closes the
    // last sentence even without a mark, and is tested first so that `text[index]` stays in range.
    const bool ends_sentence = index == text.size() || (after_mark && text[index] == ' ');
    if (!ends_sentence) continue;
    sentences.push_back(text.substr(start, index - start));
    start = index + 1;
  }
  return sentences;
}

std::string first_prose_sentences(std::string_view text) {
  std::vector<std::string_view> sentences = split_sentences(text);
  // Dropped before the count, so a sentence of code doesn't use up one of the two places.
  std::erase_if(sentences, [](std::string_view sentence) {
    return sentence.find_first_of(code_characters) != std::string_view::npos;
  });
  if (sentences.size() > max_sentences) sentences.resize(max_sentences);
  return join(sentences, " ");
}

std::string cut_at_word(std::string_view text) {
  const std::string_view head = first_code_points(text, max_length);
  if (head.size() == text.size()) return std::string(text);
  const size_t space = head.rfind(' ');
  // The last word may be incomplete, so it goes too; with no space at all, nothing whole is left.
  return space == std::string_view::npos ? "" : std::string(head.substr(0, space)) + "...";
}

}  // namespace

std::string clean_note(std::string note, std::span<const Candidate> candidates) {
  for (const Candidate& candidate : candidates) note = with_title(note, candidate);
  for (const auto& [fancy, plain] : plain_punctuation) note = replace_all(note, fancy, plain);
  note = first_prose_sentences(collapse_whitespace(note));
  // A dash after a space leaves a space before the comma: "cref — then" has become "Clever , then"
  // by now. Closing the gap before the cut keeps it from counting towards the length.
  return cut_at_word(replace_all(note, " ,", ","));
}

}  // namespace orvu::cheatsheet
