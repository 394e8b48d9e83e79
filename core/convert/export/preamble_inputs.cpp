/*
 * Builds one text from a LaTeX document by placing the files that its preamble reads with \input
 * after the commands that name them, depth first, and keeps the contents of those files.
 * add_preamble calls itself for each file it reads; the shared PreambleInputs carries the growing
 * text and the list that stops repeats. The body follows last, its own inputs left unexpanded.
 */
#include "convert/export/preamble_inputs.h"

#include <algorithm>

#include "base/tex_comment.h"
#include "base/text.h"
#include "platform/files.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

/// Files that read each other in a circle end at the first one read again; this ends a chain.
constexpr size_t most_inputs = 64;

/// Adds `code`, a preamble without comments, and what it reads.
void add_preamble(const Path& main_folder, std::string_view code, PreambleInputs& inputs) {
  CommandScanner scanner(code);
  size_t copied = 0;
  while (const auto command = scanner.next_command()) {
    if (*command != "input") continue;
    const auto names = scanner.read_main_argument();
    if (!names) continue;
    // `names` must point into `code` for this offset. In "\input{a}" it starts at 7 and the brace
    // is at 8, so `after` is 9 and the command itself is copied too.
    const size_t after = code.find('}', static_cast<size_t>(names->data() - code.data())) + 1;
    inputs.main_text += code.substr(copied, after - copied);
    copied = after;
    for (const std::string_view name : split(*names, ",")) {
      std::string file = as_pandoc_names_it(name);
      if (file == ".tex" || inputs.files.size() >= most_inputs ||
          std::ranges::find(inputs.files, file, &PreambleInput::name) != inputs.files.end())
        continue;
      auto contents = try_read_file(main_folder / file);
      if (!contents) continue;
      const std::string inner = strip_tex_comments(*contents);
      // Recorded before the recursive call, so a file that reads itself is found in the list and
      // skipped.
      inputs.files.push_back({std::move(file), std::move(*contents)});
      inputs.main_text += '\n';
      add_preamble(main_folder, preamble_part(inner), inputs);
    }
  }
  inputs.main_text += code.substr(copied);
}

}  // namespace

std::string as_pandoc_names_it(std::string_view name) {
  std::string file(trim(trim_characters(trim(name), "\"")));
  // "my.cls" becomes "my.cls.tex", and an empty name becomes ".tex", which add_preamble skips.
  if (!file.ends_with(".tex") && !file.ends_with(".sty")) file += ".tex";
  return file;
}

std::string_view preamble_part(std::string_view text) {
  // Without \begin{document}, find gives npos and the whole text is kept.
  return text.substr(0, text.find("\\begin{document}"));
}

PreambleInputs read_preamble_inputs(const Path& main_folder, std::string_view main_text) {
  PreambleInputs inputs;
  const std::string code = strip_tex_comments(main_text);
  const std::string_view preamble = preamble_part(code);
  add_preamble(main_folder, preamble, inputs);
  inputs.main_text += code.substr(preamble.size());
  return inputs;
}

}  // namespace orvu
