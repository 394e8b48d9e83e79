/*
 * Rewrites LaTeX as plain text, in passes that `tidy_imported_latex` chains: first the two kinds
 * of wrapper go, then the `\tightlist` lines, and last each item is joined with its text. No pass
 * parses LaTeX in full. What doesn't match the expected shape is copied through unchanged.
 */
#include "convert/import/latex_tidy.h"

#include "base/tex_group.h"
#include "base/text.h"

namespace orvu {
namespace {

/// `\pandocbounded` keeps a picture inside the page; the width of the line stands in for it.
std::string unwrap_pandoc_bounded(std::string_view latex) {
  constexpr std::string_view wrapper = "\\pandocbounded";
  std::string result;
  while (const auto halves = split_once(latex, wrapper)) {
    result += halves->first;
    auto group = read_braced_argument(halves->second);
    // Without a complete group the command stays as text. The search goes on behind it, so the
    // loop still moves forward.
    if (!group) {
      result += wrapper;
      latex = halves->second;
      continue;
    }
    // The prefix is cut off the content, so the remaining options, such as `,alt={a}]{x}`, follow
    // the new start.
    if (consume_prefix(group->content, "\\includegraphics[keepaspectratio")) {
      result += "\\includegraphics[width=\\linewidth,keepaspectratio";
    }
    result += group->content;
    latex = group->rest;
  }
  return result.append(latex);
}

/// The group around a table without a caption names a counter that LaTeX doesn't have.
std::string unwrap_uncounted_longtables(std::string_view latex) {
  std::string result;
  while (const auto opened =
             split_once(latex, "{\\def\\LTcaptype{none} % do not increment counter\n")) {
    const auto closed = split_once(opened->second, "\\end{longtable}\n}");
    // `latex` still begins before the opening here, so the final append keeps an unclosed group
    // whole.
    if (!closed) break;
    result.append(opened->first).append(closed->first).append("\\end{longtable}");
    latex = closed->second;
  }
  return result.append(latex);
}

// Accepts `\item` and `\item[Term]`. A label with another bracket in it, such as `\item[a[1]]`, is
// refused.
bool is_bare_item(std::string_view line) {
  line = trim(line);
  if (line == "\\item") return true;
  return consume_prefix(line, "\\item[") && line.ends_with(']') && !contains(line, "[");
}

// The text must be indented, since only then does trimming make it shorter than its line.
bool is_item_text(std::string_view line) {
  const std::string_view text = trim_start(line);
  return text.size() < line.size() && !text.empty() && !text.starts_with("\\begin") &&
         !text.starts_with("\\end") && !text.starts_with("\\item") && !text.starts_with('%');
}

std::string join_item_lines(std::string_view latex) {
  const std::vector<std::string_view> lines = split(latex, "\n");
  std::string result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result += '\n';
    if (i + 1 < lines.size() && is_bare_item(lines[i]) && is_item_text(lines[i + 1])) {
      result.append(trim_end(lines[i])).append(" ").append(trim_start(lines[i + 1]));
      // The next line is already written, so it's skipped.
      ++i;
    } else {
      result += lines[i];
    }
  }
  return result;
}

}  // namespace

std::string tidy_imported_latex(std::string_view latex) {
  const std::string unwrapped = unwrap_uncounted_longtables(unwrap_pandoc_bounded(latex));
  return join_item_lines(replace_all(unwrapped, "\\tightlist\n", ""));
}

}  // namespace orvu
