#include "convert/export/table_rules.h"

#include <algorithm>
#include <span>

#include "base/tex_comment.h"
#include "base/text.h"
#include "convert/export/preamble_inputs.h"
#include "platform/files.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

constexpr std::string_view table_environments[] = {"tabular",  "tabular*",  "tabularx",
                                                   "tabulary", "longtable", "xltabular"};
/// The ones whose first argument is the table's width, before the column format.
constexpr std::string_view width_environments[] = {"tabular*", "tabularx", "tabulary", "xltabular"};
constexpr std::string_view rule_commands[] = {"hline",     "toprule",  "midrule",     "bottomrule",
                                              "cline",     "cmidrule", "specialrule", "hdashline",
                                              "cdashline", "hhline"};
/// Longtable's marks of its head and foot, which are no row of their own.
constexpr std::string_view row_marks[] = {"endhead", "endfirsthead", "endfoot", "endlastfoot"};
/// Files that read each other in a circle end at the first one read again; this ends a chain.
constexpr size_t most_files = 64;

bool is_in(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

bool is_space(char c) {
  return is_whitespace(static_cast<unsigned char>(c));
}

size_t skip_spaces(std::string_view text, size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

/// Where the group that opens at `at` with `open` ends, just after its `close`; `at` itself when
/// none opens there or it never closes.
size_t after_group(std::string_view text, size_t at, char open, char close) {
  if (at >= text.size() || text[at] != open) return at;
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == open) {
      ++depth;
    } else if (text[i] == close && --depth == 0) {
      return i + 1;
    }
  }
  return at;
}

/// Past every "[…]" and "(…)" that follows `at`, then past `braced` groups "{…}".
size_t after_arguments(std::string_view text, size_t at, size_t braced = 0) {
  for (;;) {
    const size_t start = skip_spaces(text, at);
    size_t end = after_group(text, start, '[', ']');
    if (end == start) end = after_group(text, start, '(', ')');
    if (end == start) break;
    at = end;
  }
  for (size_t group = 0; group < braced; ++group) {
    const size_t start = skip_spaces(text, at);
    const size_t end = after_group(text, start, '{', '}');
    if (end == start) break;
    at = end;
  }
  return at;
}

/// The braced arguments of a rule: the columns of a partial one, or the widths of booktabs'
/// `\specialrule`.
size_t rule_arguments(std::string_view rule) {
  if (rule == "specialrule") return 3;
  return is_one_of(rule, {"cline", "cmidrule", "cdashline", "hhline"}) ? 1 : 0;
}

/// The content of the braced group at `at`, white space before it aside, and where it ends.
std::optional<std::pair<std::string_view, size_t>> group_at(std::string_view text, size_t at) {
  const size_t start = skip_spaces(text, at);
  const size_t end = after_group(text, start, '{', '}');
  if (end == start) return std::nullopt;
  return std::pair{text.substr(start + 1, end - start - 2), end};
}

/// The letters of the command whose backslash stands at `at`.
std::string_view command_name(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && is_ascii_letter(text[end])) ++end;
  if (end < text.size() && end > at + 1 && text[end] == '*') ++end;
  return text.substr(at + 1, end - at - 1);
}

/// The environment that a `\begin` or `\end` at `at` names, and where its name's brace closes.
std::pair<std::string_view, size_t> environment_at(std::string_view text, size_t at) {
  const size_t open = skip_spaces(text, at + command_name(text, at).size() + 1);
  const size_t close = after_group(text, open, '{', '}');
  if (close == open) return {{}, open};
  return {trim(text.substr(open + 1, close - open - 2)), close};
}

/// Just after the `\end` that closes the environment `name`, whose body starts at `at`.
size_t after_environment(std::string_view text, size_t at, std::string_view name) {
  int depth = 1;
  for (size_t i = text.find('\\', at); i != text.npos; i = text.find('\\', i + 1)) {
    const std::string_view command = command_name(text, i);
    if (command != "begin" && command != "end") continue;
    const auto [environment, after] = environment_at(text, i);
    if (environment != name) continue;
    if (command == "begin") {
      ++depth;
    } else if (--depth == 0) {
      return after;
    }
  }
  return text.size();
}

struct ColumnFormat {
  size_t columns = 0;
  /// For each vertical rule, the columns before it.
  std::vector<size_t> rules;
};

void add_column_format(std::string_view format, ColumnFormat& read, int nesting = 0) {
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '|') {
      read.rules.push_back(read.columns);
    } else if (c == '*') {
      const size_t count_start = skip_spaces(format, i + 1);
      const size_t count_end = after_group(format, count_start, '{', '}');
      const size_t body_start = skip_spaces(format, count_end);
      const size_t body_end = after_group(format, body_start, '{', '}');
      if (count_end == count_start || body_end == body_start) return;
      const auto times =
          parse_number<size_t>(trim(format.substr(count_start + 1, count_end - count_start - 2)));
      const std::string_view body = format.substr(body_start + 1, body_end - body_start - 2);
      for (size_t n = 0; times && n < std::min<size_t>(*times, 100) && nesting < 4; ++n)
        add_column_format(body, read, nesting + 1);
      i = body_end - 1;
    } else if (c == '\\') {
      i += std::max<size_t>(command_name(format, i).size(), 1);
    } else if (c == '>' || c == '<' || c == '@' || c == '!') {
      i = after_group(format, skip_spaces(format, i + 1), '{', '}') - 1;
    } else if (c == '{' || c == '[') {
      // The width of "p{3cm}" or the options of siunitx's "S[…]".
      i = after_group(format, i, c, c == '{' ? '}' : ']') - 1;
    } else if (is_ascii_letter(c)) {
      ++read.columns;
    }
  }
}

ColumnFormat read_column_format(std::string_view format) {
  ColumnFormat read;
  add_column_format(format, read);
  return read;
}

bool has_inner_vertical_rule(const ColumnFormat& format) {
  return std::ranges::any_of(format.rules,
                             [&](size_t before) { return before > 0 && before < format.columns; });
}

/// Whether a rule stands between two body rows of the table whose rows start at `at`, or a
/// `\multicolumn` draws one between two of its `columns`. Pandoc makes the first row the header
/// when a rule follows it, and draws that line.
bool has_inner_row_rule(std::string_view text, size_t at, size_t end, size_t columns) {
  size_t rows = 0;
  size_t column = 0;
  bool in_row = false;
  std::vector<size_t> rules;
  // A long table's head and foot, up to its first mark, and then only its body count: the PDF
  // shows the repeated head and the foot with their lines on the pages after.
  std::optional<std::pair<size_t, size_t>> first_head;
  const auto end_row = [&] {
    // A caption's line, or a rule's, is no row.
    if (in_row) ++rows;
    column = 0;
    in_row = false;
  };
  int depth = 0;
  for (size_t i = at; i < end; ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '&' && depth == 0) {
      ++column;
      in_row = true;
    } else if (c == '\\') {
      const std::string_view name = command_name(text, i);
      if (name.empty()) {
        if (depth == 0 && text.substr(i, 2) == "\\\\") {
          end_row();
          i = after_arguments(text, i + 2 + (text.substr(i + 2, 1) == "*")) - 1;
        } else {
          in_row = true;
          ++i;
        }
        continue;
      }
      const size_t after_name = i + 1 + name.size();
      if (depth == 0 && is_in(name, rule_commands)) {
        rules.push_back(rows);
        i = after_arguments(text, after_name, rule_arguments(name)) - 1;
      } else if (depth == 0 && name == "multicolumn") {
        const auto span = group_at(text, after_name);
        const auto format = span ? group_at(text, span->second) : std::nullopt;
        if (!format) {
          in_row = true;
          i = after_name - 1;
          continue;
        }
        const size_t width = parse_number<size_t>(trim(span->first)).value_or(1);
        // A rule before the cell's letter stands on its left, one after it on its right.
        for (const size_t before : read_column_format(format->first).rules) {
          const size_t edge = before == 0 ? column : column + width;
          if (edge > 0 && edge < columns) return true;
        }
        in_row = true;
        i = format->second - 1;
      } else if (depth == 0 && name == "tabularnewline") {
        end_row();
        i = after_name - 1;
      } else if (depth == 0 && is_in(name, row_marks)) {
        end_row();
        if (!first_head) {
          first_head.emplace(rows, rules.size());
        } else {
          rows = first_head->first;
          rules.resize(first_head->second);
        }
        i = after_name - 1;
      } else if (depth == 0 && (name == "caption" || name == "label")) {
        i = after_arguments(text, after_name, 1) - 1;
      } else if (name == "begin" && is_in(environment_at(text, i).first, table_environments)) {
        const auto [environment, after] = environment_at(text, i);
        in_row = true;
        i = after_environment(text, after, environment) - 1;
      } else {
        in_row = true;
        i = after_name - 1;
      }
    } else if (!is_space(c)) {
      in_row = true;
    }
  }
  const size_t total = rows + (in_row ? 1 : 0);
  return std::ranges::any_of(rules, [&](size_t before) { return before > 1 && before < total; });
}

/// Where the tables of `code` that have inner rules begin.
std::vector<size_t> offsets_of_tables_with_inner_rules(std::string_view code) {
  std::vector<size_t> offsets;
  for (size_t i = code.find("\\begin"); i != code.npos; i = code.find("\\begin", i + 1)) {
    if (command_name(code, i) != "begin") continue;
    const auto [environment, after_name] = environment_at(code, i);
    if (!is_in(environment, table_environments)) continue;
    size_t at = skip_spaces(code, after_name);
    if (is_in(environment, width_environments))
      at = skip_spaces(code, after_group(code, at, '{', '}'));
    for (size_t next = at; (next = after_group(code, at, '[', ']')) != at;)
      at = skip_spaces(code, next);
    const size_t format_end = after_group(code, at, '{', '}');
    if (format_end == at) continue;
    const ColumnFormat format = read_column_format(code.substr(at + 1, format_end - at - 2));
    const size_t end = after_environment(code, format_end, environment);
    if (has_inner_vertical_rule(format) ||
        has_inner_row_rule(code, format_end, code.rfind("\\end", end), format.columns)) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

size_t line_at(std::string_view code, size_t offset) {
  return static_cast<size_t>(std::count(code.begin(), code.begin() + offset, '\n')) + 1;
}

struct Reading {
  const Path& main_folder;
  std::vector<std::string> files_read;
  InnerTableRules found;
};

/// Adds the tables of `code`, from file `name`, and of the files it reads, in the order TeX
/// meets them.
void add_tables(Reading& reading, std::string_view name, std::string_view code) {
  const std::vector<size_t> tables = offsets_of_tables_with_inner_rules(code);
  auto table = tables.begin();
  const auto add_tables_before = [&](size_t offset) {
    for (; table != tables.end() && *table < offset; ++table) {
      if (reading.found.tables++ == 0)
        reading.found.location = fmt::format("{}, line {}", name, line_at(code, *table));
    }
  };
  CommandScanner scanner(code);
  while (const auto command = scanner.next_command()) {
    if (!is_one_of(*command, {"input", "include", "subfile"})) continue;
    add_tables_before(static_cast<size_t>(command->data() - code.data()));
    const auto names = scanner.read_main_argument();
    if (!names) continue;
    for (const std::string_view input : split(*names, ",")) {
      std::string file = as_pandoc_names_it(input);
      if (file == ".tex" || reading.files_read.size() >= most_files ||
          std::ranges::find(reading.files_read, file) != reading.files_read.end())
        continue;
      reading.files_read.push_back(file);
      const auto contents = try_read_file(reading.main_folder / file);
      if (contents) add_tables(reading, file, strip_tex_comments(*contents));
    }
  }
  add_tables_before(code.size());
}

}  // namespace

std::vector<size_t> lines_of_tables_with_inner_rules(std::string_view code) {
  std::vector<size_t> lines;
  for (const size_t offset : offsets_of_tables_with_inner_rules(code))
    lines.push_back(line_at(code, offset));
  return lines;
}

InnerTableRules find_inner_table_rules(const Path& main_folder, std::string_view main_name,
                                       std::string_view main_text) {
  std::string code = strip_tex_comments(main_text);
  // The preamble's definitions are no tables; its line feeds keep the lines' numbers.
  // Without a `\begin{document}`, Pandoc reads the whole file as the body.
  const size_t preamble = contains(code, "\\begin{document}") ? preamble_part(code).size() : 0;
  for (size_t i = 0; i < preamble; ++i) {
    if (code[i] != '\n') code[i] = ' ';
  }
  Reading reading{main_folder, {std::string(main_name)}, {}};
  add_tables(reading, main_name, code);
  return reading.found;
}

}  // namespace orvu
