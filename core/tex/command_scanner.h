#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace orvu {

/// Moves through TeX text from command to command, passing over comments and escaped characters.
/// All views point into the text.
class CommandScanner {
 public:
  struct Arguments {
    std::optional<std::string_view> optional;
    std::optional<std::string_view> mandatory;
  };

  explicit CommandScanner(std::string_view text) : text_(text) {}

  /// Moves past the name of the next command, and answers it.
  std::optional<std::string_view> next_command();
  /// Moves past a "[…]" and a "{…}", as far as they are there and closed.
  Arguments read_arguments();
  /// Moves past a star, any number of "[…]" and a "{…}", whose trimmed inside it answers.
  std::optional<std::string_view> read_main_argument();
  /// Moves past an optional "=" and the digits after it.
  void skip_assignment();

  /// The current command, as far as it has been read.
  std::string_view command() const { return text_.substr(start_, position_ - start_); }

 private:
  size_t end_of_comment(size_t at) const;
  size_t after_spacing(size_t at) const;
  std::optional<std::string_view> read_group(char open, char close);

  std::string_view text_;
  size_t start_ = 0;
  size_t position_ = 0;
};

/// Where the next backslash or "%" at or after `from` stands: the start of a command or comment.
/// One pass, where `find_first_of` would search its set once for every byte.
size_t find_command_or_comment(std::string_view text, size_t from = 0);

/// The main arguments of the named commands in `text`, in order; empty ones are left out.
std::vector<std::string_view> command_arguments(std::string_view text,
                                                std::initializer_list<std::string_view> commands);

}  // namespace orvu
