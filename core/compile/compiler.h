#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "compile/build.h"

namespace orvu {

/// Runs builds one at a time; of those that wait, only the newest is built. Nothing is written
/// outside the project's hidden folder. May be used from any thread.
class Compiler {
 public:
  explicit Compiler(std::unique_ptr<BuildBackend> backend) : backend_(std::move(backend)) {}

  Backend backend() const { return backend_->kind(); }

  /// Builds the request, whose `project` is canonical. An error in the document is an outcome;
  /// a bad path or a failing disk is an `Error`.
  CompileOutcome compile_project(const CompileRequest& request, bool refresh,
                                 const std::function<void()>& announce_references);

  /// Ends every TeX program and waits for it. All later builds are cancelled.
  void stop();

 private:
  struct Ticket {
    uint64_t generation;
    std::stop_token overtaken;
  };

  /// Makes the caller's build the newest.
  Ticket overtake();
  void run(const Build& build, CompileOutcome& outcome);

  std::unique_ptr<BuildBackend> backend_;
  std::stop_source abandoned_;
  /// Held for the whole of a build, and so guards the backend.
  std::mutex build_lock_;

  std::mutex newest_lock_;
  uint64_t build_counter_ = 0;
  std::stop_source newest_;
};

}  // namespace orvu
