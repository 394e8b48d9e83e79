/*
 * Turns the user's preamble and a picture's body into a TeX document without pages, and reads back
 * the marks it logs. The preamble is rewritten command by command: the class is wrapped in
 * `standalone`, and commands that set up page layout are dropped. What isn't changed is copied as
 * it stands. Line numbers in the finished document depend on the preamble ending in a line break,
 * which `picture_preamble` sees to.
 */
#include "snippet/picture_document.h"

#include <algorithm>

#include "base/embedded.h"
#include "base/tex_comment.h"
#include "base/text.h"
#include "tex/command_scanner.h"

namespace orvu {

std::span<const EmbeddedFile> snippet_data();

namespace {

bool is_layout_package(std::string_view name) {
  return is_one_of(name, {"crop", "lineno", "layout", "eso-pic", "vmargin", "geometry", "fullpage",
                          "showframe", "background", "draftwatermark"});
}

// True for "11pt" but not for "a4paper". `option` is a copy, so cutting its suffix doesn't touch
// the caller's view.
bool is_size_option(std::string_view option) {
  return consume_suffix(option, "pt") && std::ranges::all_of(option, is_ascii_digit);
}

/// The items of a comma-separated list, which may have comments between them.
std::vector<std::string> list_items(std::string_view list) {
  std::string code;
  // Comments go before the split, since one may hold commas: "a4paper, % why" followed by "11pt"
  // gives just those two items.
  for (const std::string_view line : split_lines(list)) code += cut_tex_comment(line);
  std::vector<std::string> items;
  for (const std::string_view item : split(code, ",")) {
    if (!is_blank(item)) items.emplace_back(trim(item));
  }
  return items;
}

std::string_view class_name(const CommandScanner::Arguments& arguments) {
  return trim(arguments.mandatory.value_or("article"));
}

/// Copies a preamble, changing the commands that would get in a picture's way.
class PreambleRewriter {
 public:
  // The scanner and `uncopied_` view the same text, which must outlive the rewriter. `replace`
  // relies on this when it subtracts their pointers.
  PreambleRewriter(std::string_view preamble, RenderAttempt attempt)
      : scanner_(preamble), uncopied_(preamble), attempt_(attempt) {}

  std::string rewrite() {
    while (const auto name = scanner_.next_command()) rewrite_command(*name);
    // Whatever follows the last change is still uncopied at this point.
    text_ += uncopied_;
    return has_class_ ? text_ : "\\documentclass[border=4pt]{standalone}\n" + text_;
  }

 private:
  void rewrite_command(std::string_view name) {
    if (is_one_of(name,
                  {"geometry", "newgeometry", "savegeometry", "loadgeometry", "includeonly"})) {
      // Reading the arguments extends `command()` over them, so they are removed together with the
      // name.
      scanner_.read_arguments();
      replace(scanner_.command(), "");
    } else if (is_one_of(name, {"linenumbers", "restoregeometry", "runninglinenumbers",
                                "pagewiselinenumbers"})) {
      replace(scanner_.command(), "");
    } else if (name == "pdfoutput" && !attempt_.pdf_route) {
      // Setting this to 1 would make pdfTeX write a PDF where the SVG route needs a DVI.
      scanner_.skip_assignment();
      replace(scanner_.command(), "");
    } else if (is_one_of(name, {"usepackage", "RequirePackage"})) {
      drop_layout_packages();
    } else if (name == "documentclass" && !std::exchange(has_class_, true)) {
      wrap_class();
    }
  }

  void drop_layout_packages() {
    const std::string_view list = scanner_.read_arguments().mandatory.value_or("");
    std::vector<std::string> names = list_items(list);
    // Leaving early keeps a harmless list exactly as written, spaces and comments included. It
    // also covers a command without arguments, whose empty `list` doesn't point into the preamble
    // and so must not reach `replace`.
    if (std::erase_if(names, is_layout_package) == 0) return;
    // If no package remains, the whole command goes, options included. Otherwise just the list
    // changes: "[o]{amsmath,geometry}" becomes "[o]{amsmath}".
    replace(names.empty() ? scanner_.command() : list, join(names, ","));
  }

  void wrap_class() {
    const auto arguments = scanner_.read_arguments();
    // A preamble already made for `standalone` keeps its own options, even on an attempt with the
    // article class.
    if (class_name(arguments) == "standalone") return;
    std::string options =
        fmt::format("class={},", attempt_.article ? "article" : class_name(arguments));
    // Just the font size is carried over: "[a4paper,11pt]{memoir}" becomes
    // "[class=memoir,11pt,border=4pt]{standalone}".
    for (const std::string& option : list_items(arguments.optional.value_or(""))) {
      if (is_size_option(option)) options += option + ",";
    }
    replace(scanner_.command(),
            fmt::format("\\documentclass[{}border=4pt]{{standalone}}", options));
  }

  /// `part` lies in what is not copied yet.
  void replace(std::string_view part, std::string_view replacement) {
    // The offset is counted from the end of the last replaced part, so replacements must come in
    // the order of the text.
    const size_t before = part.data() - uncopied_.data();
    text_.append(uncopied_.substr(0, before)).append(replacement);
    uncopied_.remove_prefix(before + part.size());
  }

  CommandScanner scanner_;
  std::string_view uncopied_;
  RenderAttempt attempt_;
  std::string text_;
  bool has_class_ = false;
};

}  // namespace

std::string preamble_class(std::string_view preamble) {
  CommandScanner scanner(preamble);
  while (const auto name = scanner.next_command()) {
    if (name == "documentclass") return std::string(class_name(scanner.read_arguments()));
  }
  return "article";
}

std::string picture_preamble(std::string_view preamble, RenderAttempt attempt) {
  // PGF picks its driver while loading, so this has to come before the class and all packages.
  std::string text = attempt.pdf_route ? "" : "\\def\\pgfsysdriver{pgfsys-dvisvgm.def}\n";
  text += PreambleRewriter(without_byte_order_mark(preamble), attempt).rewrite();
  if (!text.ends_with('\n')) text += '\n';
  return text.append(embedded_file(snippet_data(), "marks.tex"));
}

std::string picture_document(std::string_view picture_preamble, std::string_view body) {
  return fmt::format("{}\\begin{{document}}\n{}\n\\end{{document}}\n", picture_preamble, body);
}

uint64_t first_body_line(std::string_view picture_preamble) {
  return std::ranges::count(picture_preamble, '\n') + 2;
}

std::vector<std::string> read_marks(std::string_view log) {
  std::vector<std::string> marks;
  for (std::string_view line : split_lines(log)) {
    // The prefix is cut off: "ORVU:o:0,0" is kept as "o:0,0".
    if (consume_prefix(line, "ORVU:")) marks.emplace_back(line);
  }
  return marks;
}

}  // namespace orvu
