/*
 * Finds the first error in a TeX log and turns it into a message, a piece of context and a line of
 * the picture's body. Message and context come from the first error, while the line may come from
 * a later one that names its place.
 */
#include "snippet/problem.h"

#include <algorithm>
#include <span>

#include "base/text.h"
#include "tex/log_error.h"

namespace orvu {
namespace {

using Lines = std::span<const std::string_view>;

constexpr size_t max_continuation_lines = 3;
constexpr size_t max_lines_to_context = 11;

Lines first_lines(Lines lines, size_t count) {
  return lines.first(std::min(count, lines.size()));
}

bool is_context_line(std::string_view line) {
  return line.starts_with("l.");
}

// TeX can spread a message over several lines. Up to three more are joined on, ending early at an
// empty line, at the "l." line or once the text ends in a full stop.
std::string read_message(std::string_view start, Lines following) {
  std::string message(trim(start));
  for (const std::string_view line : first_lines(following, max_continuation_lines)) {
    if (line.empty() || is_context_line(line) || message.ends_with('.')) break;
    message.append(" ").append(trim(line));
  }
  for (const char* advice : {"See the LaTeX manual or LaTeX Companion for explanation.",
                             "Type  H <return>  for immediate help."}) {
    message = replace_all(message, advice, "");
  }
  std::string_view text = message;
  // The prefix can occur more than once, so it is cut until none is left at the front.
  while (consume_prefix(text, "LaTeX Error: ")) {
  }
  return std::string(trim(text));
}

/// The number and the text of the line "l.12 \foo" that follows an error.
std::optional<std::pair<std::string_view, std::string_view>> find_context(Lines following) {
  // The short window keeps an error without context from borrowing that of a much later one.
  const Lines near = first_lines(following, max_lines_to_context);
  const auto line = std::ranges::find_if(near, is_context_line);
  return line == near.end() ? std::nullopt : split_once(line->substr(2), " ");
}

}  // namespace

SnippetProblem read_problem(std::string_view log, uint64_t first_body_line) {
  const auto lines = split_lines(log);
  const auto first = std::ranges::find_if(lines, is_error_line);
  if (first == lines.end()) return {.message = picture_did_not_build};

  const Lines following(first + 1, lines.end());
  const auto placed = parse_log_error(*first);
  const auto context = find_context(following);
  // An error without a place starts with "! ", which `substr` drops.
  SnippetProblem problem{.message =
                             read_message(placed ? placed->message : first->substr(2), following)};
  if (context && !is_blank(context->second)) problem.context = trim(context->second);

  // An error without a place of its own, such as a missing file, ends the run with one that has.
  const auto stop = std::find_if(first, lines.end(), parse_log_error);
  const auto place = stop == lines.end() ? std::nullopt : parse_log_error(*stop);
  const auto line = place     ? place->line
                    : context ? parse_number<uint64_t>(context->first)
                              : std::nullopt;
  if (!line) return problem;
  // An error in any file but snippet.tex counts as the preamble's, whatever its line number.
  problem.preamble = *line < first_body_line || (place && !place->file.ends_with("/snippet.tex"));
  if (!problem.preamble) problem.line = *line - first_body_line + 1;
  return problem;
}

}  // namespace orvu
