#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace orvu {

/// Why a run of Pandoc gave no result, in the words that the user sees. The other failures of a
/// conversion are `FileError`s and plain `Error`s.
class ConvertError : public Error {
 public:
  enum Kind { Start, TimedOut, Cancelled, Failed };

  static ConvertError start(const FileError& cause);
  static ConvertError timed_out(std::chrono::milliseconds limit);
  static ConvertError cancelled();
  /// `reason` ends the sentence "Pandoc couldn't convert the document: ".
  static ConvertError failed(std::string_view reason);

  Kind kind() const { return kind_; }

 private:
  ConvertError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

  Kind kind_;
};

/// What one conversion lends to each of its runs.
struct PandocRun {
  Path program;
  std::stop_token cancel;
  /// For each run, not for all of them together.
  std::chrono::milliseconds timeout;
};

struct PandocOutput {
  /// The bytes of standard output.
  std::string output;
  /// Standard error as valid UTF-8: the "[INFO]" and "[WARNING]" lines.
  std::string log;
};

/// Runs Pandoc in `folder` and waits for it. Throws `ConvertError` unless it succeeds.
PandocOutput run_pandoc(const PandocRun& run, std::vector<std::string> args, const Path& folder);

}  // namespace orvu
