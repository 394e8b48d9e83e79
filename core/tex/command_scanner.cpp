/*
 * Walks TeX text with one forward cursor and cuts out command names and arguments as views,
 * without copying. `next_command` puts `start_` at the backslash and leaves `position_` just past
 * the name; the argument readers go on from there, so they belong after a call that answered a
 * name. They share `read_group`, which moves the cursor past a closed group and otherwise leaves
 * it alone. `command_arguments` runs the whole sequence.
 */
#include "tex/command_scanner.h"

#include <algorithm>

#include "base/text.h"

namespace orvu {

std::optional<std::string_view> CommandScanner::next_command() {
  while ((start_ = find_command_or_comment(text_, position_)) != text_.npos) {
    if (text_[start_] == '%') {
      position_ = end_of_comment(start_);
      continue;
    }
    position_ = start_ + 1;
    while (position_ < text_.size() && is_ascii_letter(text_[position_])) ++position_;
    if (position_ > start_ + 1) return command().substr(1);
    // Steps over the character after the backslash too, so that the "%" of `\%` opens no comment
    // and the second half of `\\` no command.
    ++position_;
  }
  return std::nullopt;
}

CommandScanner::Arguments CommandScanner::read_arguments() {
  // Braces evaluate from left to right, so the "[…]" is read before the "{…}".
  return {read_group('[', ']'), read_group('{', '}')};
}

std::optional<std::string_view> CommandScanner::read_main_argument() {
  const size_t star = after_spacing(position_);
  if (text_.substr(star).starts_with('*')) position_ = star + 1;
  while (read_group('[', ']')) {
  }
  const auto argument = read_group('{', '}');
  return argument ? std::optional(trim(*argument)) : std::nullopt;
}

void CommandScanner::skip_assignment() {
  position_ = after_spacing(position_);
  if (text_.substr(position_).starts_with('=')) position_ = after_spacing(position_ + 1);
  while (position_ < text_.size() && is_ascii_digit(text_[position_])) ++position_;
}

size_t CommandScanner::end_of_comment(size_t at) const {
  return std::min(text_.find('\n', at), text_.size());
}

size_t CommandScanner::after_spacing(size_t at) const {
  for (;;) {
    at = std::min(text_.find_first_not_of(" \t\n\f\r", at), text_.size());
    if (at == text_.size() || text_[at] != '%') return at;
    at = end_of_comment(at);
  }
}

std::optional<std::string_view> CommandScanner::read_group(char open, char close) {
  const size_t first = after_spacing(position_);
  if (!text_.substr(first).starts_with(open)) return std::nullopt;
  int depth = 0;
  for (size_t at = first; at < text_.size(); ++at) {
    const char c = text_[at];
    // `c` still holds the backslash, so the tests below ignore the escaped character: `{a\}b}`
    // gives `a\}b`.
    if (c == '\\') ++at;
    if (c == '%') at = end_of_comment(at);
    if (c == open) ++depth;
    if (c == close && --depth == 0) {
      position_ = at + 1;
      return text_.substr(first + 1, at - first - 1);
    }
  }
  return std::nullopt;
}

size_t find_command_or_comment(std::string_view text, size_t from) {
  // `from` can lie one past the end, after a lone backslash that closes the text.
  const auto found = std::find_if(text.begin() + std::min(from, text.size()), text.end(),
                                  [](char c) { return c == '\\' || c == '%'; });
  return found == text.end() ? std::string_view::npos : found - text.begin();
}

std::vector<std::string_view> command_arguments(std::string_view text,
                                                std::initializer_list<std::string_view> commands) {
  std::vector<std::string_view> arguments;
  CommandScanner scanner(text);
  while (const auto name = scanner.next_command()) {
    // The cursor stays right after an unwanted name, so commands inside its arguments are still
    // found.
    if (!is_one_of(*name, commands)) continue;
    const auto argument = scanner.read_main_argument();
    if (argument && !argument->empty()) arguments.push_back(*argument);
  }
  return arguments;
}

}  // namespace orvu
