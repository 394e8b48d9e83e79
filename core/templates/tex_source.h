#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/tex_comment.h"

// Reading a class, a style or a sample document without TeX. Nothing here fails: what isn't found
// is none. Views point into the text that was passed in.

namespace orvu {

struct DelimitedGroup {
  std::string_view inside;
  std::string_view rest;
};

/// The group that `text` starts with, white space aside. It ends at the first `close`: there is no
/// nesting and no escape, which is all the class and sample headers need.
std::optional<DelimitedGroup> read_delimited_group(std::string_view text, char open, char close);

/// The trimmed braced argument of the first use of `command` that has one, an optional "[…]"
/// passed over. A longer command that starts with the same letters doesn't count.
std::optional<std::string_view> find_command_argument(std::string_view text,
                                                      std::string_view command);

/// The class that `text` loads with `\documentclass`, comments aside; "" for `\documentclass{}`.
std::optional<std::string> document_class(std::string_view text);

}  // namespace orvu
