/*
 * Finds progress in the raw bytes of Git's error output and thins it out by time. Bytes gather in
 * a buffer until a line break, the line is parsed, and what counts as progress goes to the sink
 * unless a report was made just before.
 */
#include "git/progress.h"

#include "base/text.h"

namespace orvu::git {
namespace {

constexpr size_t longest_phase = 40;
constexpr std::chrono::milliseconds report_interval{100};

bool is_phase(std::string_view label) {
  return !label.empty() && label.size() <= longest_phase &&
         std::ranges::all_of(label, [](char c) { return c == ' ' || is_ascii_letter(c); });
}

std::optional<uint32_t> percent_in(std::string_view detail) {
  const auto halves = split_once(detail, "%");
  if (!halves) return std::nullopt;
  std::string_view number = trim(halves->first);
  consume_prefix(number, "+");
  return parse_number<uint32_t>(number);
}

}  // namespace

std::optional<GitProgress> parse_git_progress(std::string_view line) {
  constexpr std::string_view relayed = "remote: ";
  line = trim(line);
  while (line.starts_with(relayed)) line.remove_prefix(relayed.size());
  const auto halves = split_once(line, ":");
  if (!halves) return std::nullopt;
  const std::string_view phase = trim(halves->first);
  if (!is_phase(phase)) return std::nullopt;
  return GitProgress{std::string(phase), percent_in(halves->second)};
}

void ProgressReader::read(std::string_view bytes, Clock::time_point now) {
  for (const char byte : bytes) {
    // Git rewrites a line of progress by ending it with a carriage return.
    if (byte != '\r' && byte != '\n') {
      // A line may arrive in pieces, so its start is kept for the next call.
      line_ += byte;
    } else if (const auto progress = parse_git_progress(std::exchange(line_, {}))) {
      report(*progress, now);
    }
  }
}

void ProgressReader::report(const GitProgress& progress, Clock::time_point now) {
  // After a report at 0 ms, 7% at 50 ms is dropped for good, while 100% at 60 ms gets through and
  // starts a new quiet time.
  if (now < quiet_until_ && progress.percent != 100u) return;
  quiet_until_ = now + report_interval;
  sink_(progress);
}

}  // namespace orvu::git
