/*
 * Tells code, comments and verbatim text apart in LaTeX sources, line by line. A first pass over
 * the whole text collects the verbatim environments that it defines; `LineReader` then takes the
 * lines in order and carries an open environment from one to the next. Each public function builds
 * on `read_source_lines`: one joins the code, one finds `comment` environments in it, and one cuts
 * the comments from the original text.
 */
#include "submission/source_lines.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

using Names = std::set<std::string, std::less<>>;

/// The environments that `text` defines to be read verbatim, with fancyvrb's or listings' help.
Names verbatim_environments_defined_in(std::string_view text) {
  // Runs before any line is read, so a definition counts wherever it stands in the text.
  Names names;
  CommandScanner scanner(text);
  while (const auto command = scanner.next_command()) {
    if (is_one_of(*command, {"DefineVerbatimEnvironment", "lstnewenvironment"})) {
      if (const auto name = scanner.read_main_argument()) names.emplace(*name);
    } else if (is_one_of(*command, {"newenvironment", "renewenvironment"})) {
      const auto name = scanner.read_main_argument();
      const auto begin = scanner.read_arguments().mandatory;
      // An ordinary environment is verbatim only if its opening code says so, as in
      // `\newenvironment{example}{\VerbatimEnvironment...}`.
      if (name && begin && contains(*begin, "\\VerbatimEnvironment")) names.emplace(*name);
    }
  }
  return names;
}

/// Follows a source's verbatim stretches from line to line.
class LineReader {
 public:
  explicit LineReader(Names defined) : defined_(std::move(defined)) {}

  // Must be called for the lines in their order, as `environment_end_` outlives a call. Each round
  // consumes part of `rest_` and the loop stops at a comment, whose text is never copied into
  // `code`.
  SourceLine read(std::string_view text) {
    line_ = {.text = text, .starts_verbatim = !environment_end_.empty()};
    rest_ = text;
    while (!rest_.empty() && !line_.comment) {
      if (environment_end_.empty()) {
        read_code();
      } else if (skip_through(environment_end_)) {
        environment_end_.clear();
      }
    }
    return std::move(line_);
  }

 private:
  void read_code() {
    keep(find_command_or_comment(rest_));
    // `keep` and `skip` both add as many bytes to `code` as they take from the line, so the length
    // of `code` is also the offset in `text`.
    if (rest_.starts_with('%')) line_.comment = line_.code.size();
    if (!rest_.starts_with('\\')) return;
    const std::string_view name(rest_.begin() + 1,
                                std::find_if_not(rest_.begin() + 1, rest_.end(), is_ascii_letter));
    // A command without letters takes the one character after the backslash. So `\%` swallows its
    // percent sign, while in `\\%` the pair is taken first and the "%" starts a comment.
    keep(1 + std::max<size_t>(name.size(), 1));
    if (name == "begin") return read_environment_name();
    if (is_one_of(name, {"verb", "Verb"}) && rest_.starts_with('*')) keep(1);
    if (is_one_of(name, {"lstinline", "mintinline", "href", "Verb"})) keep_group('[', ']');
    if (name == "mintinline") keep_group('{', '}');
    // Leaves before the brace case, because `\verb` takes any character as its delimiter, even
    // "{".
    if (name == "verb") return skip_delimited();
    if (is_one_of(name, {"url", "href", "nolinkurl", "lstinline", "mintinline", "Verb"})) {
      rest_.starts_with('{') ? skip_braced() : skip_delimited();
    }
  }

  bool is_verbatim_environment(std::string_view name) const {
    if (defined_.contains(name)) return true;
    // Names that the source defines are compared whole first; only then is the star dropped, so
    // `verbatim*` counts as `verbatim`.
    consume_suffix(name, "*");
    return is_one_of(name, {"verbatim", "lstlisting", "minted", "comment", "Verbatim", "alltt"});
  }

  void read_environment_name() {
    const std::string_view name = keep_group('{', '}');
    // The name is used with its star, and only this exact end closes the environment:
    // `\end{verbatim}` inside `lstlisting` is plain text.
    if (is_verbatim_environment(name)) environment_end_ = "\\end{" + std::string(name) + "}";
  }

  void keep(size_t count) {
    count = std::min(count, rest_.size());
    line_.code += rest_.substr(0, count);
    rest_.remove_prefix(count);
  }

  /// Answers the inside of the group, if one starts here and ends on this line.
  std::string_view keep_group(char open, char close) {
    const size_t end = rest_.starts_with(open) ? rest_.find(close) : rest_.npos;
    if (end == rest_.npos) return {};
    const std::string_view inside = rest_.substr(1, end - 1);
    keep(end + 1);
    return inside;
  }

  // Blanks rather than nothing, so that offsets stay true. A line end that is read verbatim turns
  // into a blank as well.
  void skip(size_t count) {
    line_.code.append(count, ' ');
    rest_.remove_prefix(count);
  }

  /// Without `end` in it, the rest of the line is skipped.
  bool skip_through(std::string_view end) {
    const size_t at = rest_.find(end);
    skip(at == rest_.npos ? rest_.size() : at + end.size());
    return at != rest_.npos;
  }

  /// Where no delimited text follows, the command is only being named, as in a definition.
  void skip_delimited() {
    if (rest_.empty() || contains(" }\\", rest_.substr(0, 1))) return;
    if (const size_t end = rest_.find(rest_[0], 1); end != rest_.npos) skip(end + 1);
  }

  // Counts nested braces, so `{a{b}c}` is skipped as one. If the group doesn't close on this line,
  // nothing is skipped.
  void skip_braced() {
    int depth = 0;
    for (size_t i = 0; i < rest_.size(); ++i) {
      if (rest_[i] == '{') ++depth;
      if (rest_[i] == '}' && --depth == 0) return skip(i + 1);
    }
  }

  const Names defined_;
  SourceLine line_;
  std::string_view rest_;
  /// What closes the verbatim environment that is open.
  std::string environment_end_;
};

}  // namespace

std::vector<SourceLine> read_source_lines(std::string_view text) {
  LineReader reader(verbatim_environments_defined_in(text));
  std::vector<SourceLine> lines;
  while (!text.empty()) {
    // Without a line end `find` answers `npos`, and the minimum then gives the whole rest: "b" has
    // length min(npos, 0) + 1 = 1.
    const size_t length = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back(reader.read(text.substr(0, length)));
    text.remove_prefix(length);
  }
  return lines;
}

std::string source_code(std::string_view text) {
  std::string code;
  for (const SourceLine& line : read_source_lines(text)) code += line.code;
  return code;
}

std::vector<size_t> comment_environment_lines(std::string_view text) {
  std::vector<size_t> lines;
  const std::vector<SourceLine> source = read_source_lines(text);
  for (size_t at = 0; at < source.size(); ++at) {
    // Code holds no comment and blanks what is read verbatim, so each begin here is one.
    std::string_view code = source[at].code;
    for (size_t found; (found = code.find("\\begin{comment}")) != code.npos;) {
      lines.push_back(at + 1);
      // Drops only up to the backslash just found, which is enough to find the next one on the
      // same line.
      code.remove_prefix(found + 1);
    }
  }
  return lines;
}

std::string strip_package_comments(std::string_view text) {
  std::string stripped;
  for (const SourceLine& line : read_source_lines(text)) {
    const std::string_view kept = line.text.substr(0, line.comment.value_or(line.text.npos));
    // A line that holds only a comment goes entirely, along with its line end. Keeping an empty
    // line would start a new paragraph in TeX.
    if (line.comment && is_blank(kept)) continue;
    stripped += kept;
    // The bare "%" goes on swallowing the line end.
    if (line.comment) stripped += "%\n";
  }
  return stripped;
}

}  // namespace orvu
