#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// The BCP 47 tag ("de", "en-GB") of the main language that babel or polyglossia sets in the
/// preamble of `main_text`; "en" when neither names a language Orvu knows.
std::string document_language(std::string_view main_text);

}  // namespace orvu
