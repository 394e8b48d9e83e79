#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "compile/build_paths.h"
#include "compile/records.h"
#include "platform/process.h"

namespace orvu {

/// A TeX program that ran to its end.
struct TexRun {
  int exit_code;
  /// Its output, then its errors.
  std::string console;

  bool succeeded() const { return exit_code == 0; }
};

/// What a backend made of a build.
struct BackendResult {
  TexRun last_run;
  std::vector<Alias> aliases;
  /// The key of the precompiled preamble that was loaded.
  std::optional<std::string> format;
  bool warm = false;
};

/// Leaves a backend when its TeX program was stopped or ran out of time.
struct BuildCancelled {};

/// What a newer build does to a running TeX program.
enum class WhenOvertaken {
  Kill,
  /// A short pass may finish, so that the preview keeps moving while the user types on.
  LetFinish,
};

/// One build, as the backends see it.
struct Build {
  const CompileRequest& request;
  const BuildPaths& paths;
  /// The bytes of the main file as it is being built.
  std::string main_text;
  /// Runs everything, whatever seems up to date.
  bool refresh;
  /// Tells the user that an extra pass for changed references begins.
  const std::function<void()>& announce_references;
  /// Shared by all programs of the build.
  std::chrono::steady_clock::time_point deadline;
  std::stop_token overtaken;
  /// The compiler is going away; `overtaken` fires too.
  std::stop_token abandoned;

  bool is_newest() const { return !overtaken.stop_requested(); }

  /// Feeds `input` to a TeX program and waits for it. Throws `BuildCancelled`.
  TexRun wait_tex(Process& process, WhenOvertaken policy, std::string_view input = {}) const;
  /// Starts a TeX program and waits for it. Throws `FileError` when it can't be started.
  TexRun spawn_tex(const Launch& launch, WhenOvertaken policy) const;
};

/// A way of turning a staged document into a PDF. It is given one build at a time.
class BuildBackend {
 public:
  virtual ~BuildBackend() = default;

  virtual Backend kind() const = 0;
  /// For all the programs of one build together.
  virtual std::chrono::seconds time_limit() const = 0;
  /// Throws `BuildCancelled`, or `Error` when TeX can't be run at all.
  virtual BackendResult run(const Build& build) = 0;
  /// After a successful build, starts whatever makes the next one faster.
  virtual void prepare_next(const Build&, const BackendResult&) {}
  /// Ends every program that runs in the background, and waits for it.
  virtual void stop() {}
};

}  // namespace orvu
