/*
 * Judges a file by the end of its name alone, with ASCII case ignored, and never looks at the
 * file.
 */
#include "project/byproducts.h"

#include "base/text.h"

namespace orvu {
namespace {

constexpr std::string_view endings[] = {
    ".aux", ".log", ".fls", ".fdb_latexmk", ".synctex.gz", ".synctex", ".synctex(busy)", ".out",
    ".toc", ".bbl", ".blg", ".bcf",         ".run.xml",    ".lof",     ".lot",           ".nav",
    ".snm", ".vrb", ".xdv", ".dvi",         ".idx",        ".ilg"};

}  // namespace

bool is_tex_byproduct(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return std::ranges::any_of(endings, [&](std::string_view ending) {
    // The strict size check asks for something before the ending: "Main.LOG" matches, a file named
    // just ".log" doesn't.
    return lower.size() > ending.size() && lower.ends_with(ending);
  });
}

}  // namespace orvu
