/*
 * Converts in two steps: ICU builds UTF-16 text from the named code page, which is then written as
 * UTF-8.
 */
#include "base/charset.h"

#include <unicode/unistr.h>

namespace orvu {

std::string decode_charset(std::string_view bytes, Charset charset) {
  const char* name = charset == Charset::Windows1252 ? "windows-1252" : "ibm-437";
  std::string text;
  icu::UnicodeString(bytes.data(), static_cast<std::int32_t>(bytes.size()), name)
      .toUTF8String(text);
  return text;
}

}  // namespace orvu
