/*
 * Runs builds one at a time and lets each new call overtake the one before it. compile_project
 * takes its ticket before it waits for the build lock, so a running TeX program hears of the newer
 * build at once. run turns the backend's result into an outcome and publishes a preview only after
 * a success.
 */
#include "compile/compiler.h"

#include "base/text.h"
#include "compile/build_folders.h"
#include "platform/files.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

/// A document without pages is no error to TeX, and leaves the previous PDF lying there.
bool made_pdf(const BuildPaths& paths, std::string_view log) {
  // The line break in front ties the phrase to the start of a line.
  return is_file(paths.job_file(".pdf")) && !contains(log, "\nNo pages of output.");
}

}  // namespace

CompileOutcome Compiler::compile_project(const CompileRequest& request, bool refresh,
                                         const std::function<void()>& announce_references) {
  const Ticket ticket = overtake();
  const std::lock_guard lock(build_lock_);
  const BuildPaths paths(request.project, request.root);
  CompileOutcome outcome{.build = ticket.generation,
                         .job = paths.job,
                         .shadow_dir = paths.shadow,
                         .build_dir = paths.build,
                         .backend = backend()};
  // A build that was overtaken while it waited leaves before it touches a file.
  if (ticket.overtaken.stop_requested() || abandoned_.stop_requested()) return outcome;

  // The clock starts once the lock is held: waiting for earlier builds uses up none of the time
  // limit, but staging does.
  const auto start = Clock::now();
  run({.request = request,
       .paths = paths,
       .main_text = stage_sources(paths, request.overlays),
       .refresh = refresh,
       .announce_references = announce_references,
       .deadline = start + backend_->time_limit(),
       .overtaken = ticket.overtaken,
       .abandoned = abandoned_.get_token()},
      outcome);
  outcome.duration_ms = std::chrono::floor<std::chrono::milliseconds>(Clock::now() - start).count();
  return outcome;
}

void Compiler::stop() {
  // Overtaking alone may let a short pass run on for a while, whereas abandoning kills it at once.
  // Taking the lock then waits until the build has left the backend.
  abandoned_.request_stop();
  overtake();
  const std::lock_guard lock(build_lock_);
  backend_->stop();
}

Compiler::Ticket Compiler::overtake() {
  const std::lock_guard lock(newest_lock_);
  // request_stop runs the stop callbacks in this thread while newest_lock_ is held, so none of
  // them may call overtake.
  std::exchange(newest_, {}).request_stop();
  return {++build_counter_, newest_.get_token()};
}

void Compiler::run(const Build& build, CompileOutcome& outcome) {
  std::optional<BackendResult> result;
  try {
    result = backend_->run(build);
  } catch (const BuildCancelled&) {
    outcome.status = BuildStatus::Cancelled;
  }
  outcome.log = build.paths.read_job_file(".log");
  if (!result) return;

  outcome.status = BuildStatus::Failure;
  outcome.console = result->last_run.console;
  outcome.aliases = result->aliases;
  outcome.preamble_cached = result->format.has_value();
  outcome.warm = result->warm;
  // A zero exit code isn't enough, as a document without pages has one too.
  if (!result->last_run.succeeded() || !made_pdf(build.paths, outcome.log)) return;

  outcome.status = BuildStatus::Success;
  outcome.pdf = publish_output(build.paths, ".pdf");
  // Without SyncTeX the preview is still worth showing.
  attempt([&] { outcome.synctex = publish_output(build.paths, ".synctex.gz"); });
  backend_->prepare_next(build, *result);
}

}  // namespace orvu
