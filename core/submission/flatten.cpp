/*
 * Copies the main text line by line into one growing string and puts a file's text in place of a
 * line that does nothing but include it, going down into that file in the same way. When
 * `inline_file` refuses, it has added no text, and `append` copies the line as written.
 */
#include "submission/flatten.h"

#include "base/text.h"
#include "platform/files.h"
#include "submission/source_lines.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

constexpr int max_depth = 16;

struct IncludeLine {
  std::string name;
  bool starts_page;
};

std::optional<IncludeLine> parse_include_line(const SourceLine& line) {
  if (line.starts_verbatim) return std::nullopt;
  CommandScanner scanner(line.code);
  const auto command = scanner.next_command();
  if (command != "input" && command != "include") return std::nullopt;
  const auto name = scanner.read_main_argument();
  // The command must fill the whole code part of the line: "\input{a} \input{b}" stays as it is,
  // since replacing the line would lose the second command.
  const std::string_view written = line.text.substr(0, line.code.size());
  if (!name || scanner.command() != trim(written)) return std::nullopt;
  return IncludeLine{std::string(*name), command == "include"};
}

class Flattener {
 public:
  explicit Flattener(const BuildPaths& paths) : paths_(paths) {}

  Flattened run(std::string_view main_text) {
    append(main_text, 0);
    return std::move(result_);
  }

 private:
  void append(std::string_view text, int depth) {
    for (const SourceLine& line : read_source_lines(text)) {
      const auto include = parse_include_line(line);
      if (!include || !inline_file(*include, depth + 1)) result_.text += line.text;
    }
  }

  bool inline_file(const IncludeLine& include, int depth) {
    const auto path = resolve_include(paths_, include.name);
    if (!path || !lies_in_project(paths_, *path)) return false;
    // Also ends cycles: if a.tex includes b.tex and b.tex includes a.tex, the inner line for a.tex
    // is left alone.
    if (*path == paths_.main || result_.inlined.contains(*path)) {
      warn("{} is included more than once. Orvu inlined it only the first time.", *path);
      return false;
    }
    const std::string bytes = read_file(paths_.project / *path);
    const std::string_view text = without_byte_order_mark(bytes);
    // Inlined, it would end the main file.
    if (contains(source_code(text), "\\endinput")) return false;

    // Must come before the descent below, or a file that includes itself wouldn't be recognised.
    result_.inlined.insert(*path);
    if (include.starts_page) result_.text += "\\clearpage\n";
    // Files named in the main text have depth 1, so depth 17 is the first to end up here. Its text
    // still goes in, but its own includes stay as written.
    if (depth > max_depth) {
      warn("{} includes files more than 16 levels deep. Orvu stopped flattening there.", *path);
      result_.text += text;
    } else {
      append(text, depth);
    }
    // Keeps the next line from being glued to the file's last one, where a trailing comment would
    // swallow it.
    if (!result_.text.ends_with('\n')) result_.text += '\n';
    if (include.starts_page) result_.text += "\\clearpage\n";
    return true;
  }

  void warn(fmt::format_string<const std::string&> text, const std::string& path) {
    result_.warnings.push_back(fmt::format(text, path));
  }

  const BuildPaths& paths_;
  Flattened result_;
};

}  // namespace

Flattened flatten_includes(const BuildPaths& paths, std::string_view main_text) {
  return Flattener(paths).run(main_text);
}

}  // namespace orvu
