#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces from which notes about a conversion are worded.

namespace orvu {

/// `one` for a count of exactly 1, else `many`.
std::string_view word_for(size_t count, std::string_view one, std::string_view many);

/// "1 table", "2 tables".
std::string count_phrase(size_t count, std::string_view one, std::string_view many);

/// "a", "a and b", "a, b, c and d"; from five names on, "a, b, c and 2 more".
std::string join_names(const std::vector<std::string>& names);
/// The same with each name in double quotes.
std::string join_quoted_names(std::vector<std::string> names);

/// `text` with a "." unless it already ends like a sentence.
std::string with_full_stop(std::string_view text);

/// Appends `text` to a list that holds nothing twice.
void add_once(std::vector<std::string>& list, std::string_view text);

}  // namespace orvu
