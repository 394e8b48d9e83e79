#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/handle.h"

// The one way to run another program. A child gets an argument list and no shell, has no terminal,
// and leads a process group that ends with it.

namespace orvu {

/// Variables to set on top of Orvu's own; one without a value is removed.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct Launch {
  /// A path, or a bare name to look up on Orvu's PATH.
  Path program;
  std::vector<std::string> args;
  /// The working folder; empty for Orvu's own.
  Path folder;
  EnvironmentChanges environment;
};

enum class OutputStream { Output, Errors };

/// How a child is looked after while it runs. The callbacks run on the waiting thread.
struct Supervision {
  /// Written to the child, whose input is then closed.
  std::string_view input;
  /// Leaves the input to `Process::send`, for a conversation.
  bool keep_input_open = false;
  std::optional<std::chrono::milliseconds> time_limit;
  std::stop_token stop;
  /// How long the child's group may clean up after being asked to end; zero kills it at once.
  std::chrono::milliseconds grace{0};
  /// Takes the output as it arrives, in place of the result.
  std::function<void(OutputStream, std::string_view bytes)> on_output;
  /// Sees each line as it is completed, without its line break; the result keeps it too.
  std::function<void(OutputStream, std::string_view line)> on_line;
};

struct RunResult {
  /// Nothing when a signal ended the child.
  std::optional<int> code;
  /// The signal that ended it, else 0.
  int signal = 0;
  /// Whether we set out to end it, and why. It may have finished by itself all the same.
  bool timed_out = false;
  bool stopped = false;
  /// Raw bytes: see `lossy_utf8` and `is_valid_utf8`.
  std::string output;
  std::string errors;

  bool succeeded() const { return code == 0; }
};

/// A running child. Dropping it kills its group and waits for it.
class Process {
 public:
  /// Throws `FileError` when the program can't be started.
  explicit Process(const Launch& launch);
  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  ~Process();

  /// Feeds and drains the child until it has ended. Call it once.
  RunResult finish(const Supervision& supervision = {});

  /// Writes to the child's input, waiting while the pipe is full; false once the child is gone.
  /// One other thread may do this while `finish` runs with `keep_input_open`.
  bool send(std::string_view bytes);

  bool has_ended() const;

 private:
  /// Kills what is left of the group and answers the leader's wait status.
  int reap();

  int id_ = 0;
  Handle exit_, input_, output_, errors_;
};

/// Starts a child and waits for its end. Throws `FileError` when it can't be started.
RunResult run_process(const Launch& launch, const Supervision& supervision = {});

/// Sees to it that children also end when Orvu crashes or is killed. Call it first thing in `main`.
void guard_children();

/// Kills every child, waits briefly until they are gone, and refuses to start another.
void end_all_children();

}  // namespace orvu
