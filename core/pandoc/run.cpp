/*
 * Runs Pandoc once and turns a failure into a `ConvertError` worded for the user. `run_pandoc`
 * passes the time limit and stop token on to the process, then sorts the outcome into success,
 * cancelled, out of time or failed. For the last, `failure_text` condenses standard error into one
 * sentence.
 */
#include "pandoc/run.h"

#include "base/text.h"
#include "pandoc/phrases.h"
#include "platform/process.h"

namespace orvu {
namespace {

constexpr size_t max_failure_characters = 400;

std::string failure_text(std::string_view log, int code) {
  std::vector<std::string_view> complaints;
  for (const std::string_view raw_line : split_lines(log)) {
    const std::string_view line = trim(raw_line);
    // Notes and warnings also appear in runs that succeed, so they don't explain a failure.
    if (line.empty() || line.starts_with("[INFO]") || line.starts_with("[WARNING]")) continue;
    complaints.push_back(line);
  }

  const std::string joined = join(complaints, " ");
  std::string_view text = joined;
  // Only the very first prefix goes: "pandoc: one" and "pandoc: two" become "one pandoc: two."
  consume_prefix(text, "pandoc: ");
  text = trim(text);

  if (text.empty()) return fmt::format("it stopped with exit code {}.", code);
  // Counts code points, not bytes, so a letter such as "é" is never cut in half. A text of exactly
  // 400 is kept whole.
  const std::string_view start = first_code_points(text, max_failure_characters);
  return start == text ? with_full_stop(text) : fmt::format("{}...", start);
}

RunResult supervise(const PandocRun& run, const Launch& launch) {
  Supervision supervision;
  supervision.time_limit = run.timeout;
  supervision.stop = run.cancel;
  try {
    return run_process(launch, supervision);
  } catch (const FileError& error) {
    throw ConvertError::start(error);
  }
}

}  // namespace

ConvertError ConvertError::start(const FileError& cause) {
  return {Start, fmt::format("Orvu couldn't start Pandoc: {}. Remove Pandoc in Settings, under "
                             "Building, and download it again.",
                             cause.reason())};
}

ConvertError ConvertError::timed_out(std::chrono::milliseconds limit) {
  using std::chrono::seconds;
  // Rounds down but shows at least 1: a limit of 2500 ms reads as 2 seconds, one of 1 ms as 1.
  const seconds shown = std::max(std::chrono::floor<seconds>(limit), seconds(1));
  return {TimedOut, fmt::format("Pandoc didn't finish within {} seconds, so Orvu stopped it. Try "
                                "again, or split the document into smaller files.",
                                shown.count())};
}

ConvertError ConvertError::cancelled() {
  return {Cancelled, "The conversion was cancelled."};
}

ConvertError ConvertError::failed(std::string_view reason) {
  return {Failed, fmt::format("Pandoc couldn't convert the document: {}", reason)};
}

PandocOutput run_pandoc(const PandocRun& run, std::vector<std::string> args, const Path& folder) {
  // `LANG` asks for UTF-8 whatever the user's own language setting is.
  RunResult result = supervise(run, {run.program, std::move(args), folder, {{"LANG", "C.UTF-8"}}});
  std::string log = lossy_utf8(result.errors);
  if (result.succeeded()) return {std::move(result.output), std::move(log)};
  // A run that Orvu ended itself hasn't succeeded either, so these two cases must come before the
  // general failure.
  if (result.stopped) throw ConvertError::cancelled();
  if (result.timed_out) throw ConvertError::timed_out(run.timeout);
  // A run killed by a signal has no exit code. It gets the shell's number instead, 128 + 9 = 137
  // for signal 9.
  throw ConvertError::failed(failure_text(log, result.code.value_or(128 + result.signal)));
}

}  // namespace orvu
