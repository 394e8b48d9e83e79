/*
 * Decides for each build between a single direct TeX pass and latexmk, and cleans up after either.
 * A `Run` picks a ready format when constructed; `finish` then drops an outdated bibliography,
 * typesets, retries once if old intermediates caused the failure, and finally trusts the
 * intermediates or restores the last trusted ones. The format registry, warm pool and reference
 * state belong to the backend and outlive each `Run`, so one build can profit from what an earlier
 * one prepared.
 */
#include "compile/latex_backend.h"

#include <algorithm>

#include "base/text.h"
#include "compile/preamble.h"
#include "compile/stale_outputs.h"
#include "platform/files.h"
#include "project/paths.h"

namespace orvu {
namespace {

/// A document read with a format is read again from the start of the line that holds
/// `\begin{document}`: whatever comes before it on that line would run a second time.
bool begins_body_on_own_line(std::string_view preamble) {
  const size_t line_start = preamble.find_last_of('\n');
  return trim(preamble.substr(line_start == preamble.npos ? 0 : line_start + 1)).empty();
}

std::optional<FormatPlan> plan_format(const Build& build, const TexJob& job) {
  const auto preamble = split_preamble(build.main_text);
  if (job.engine != Engine::Pdflatex || !preamble || !begins_body_on_own_line(*preamble)) {
    return std::nullopt;
  }
  // A format would fix `\jobname` as that of its own dump, and can open only ASCII names.
  const auto is_ascii = [](unsigned char c) { return c < 0x80; };
  if (contains(*preamble, "\\jobname") ||
      !std::ranges::all_of(job.tex.name_of(job.paths.shadow_main()), is_ascii)) {
    return std::nullopt;
  }
  return FormatPlan{
      preamble_fingerprint(pdflatex_fingerprint(job.tex.bin), *preamble, job.tex.search_folders),
      std::string(*preamble)};
}

/// With relative paths, the log names the shadow copies in a way that only we can trace back.
std::vector<Alias> shadow_aliases(const Build& build, const TexJob& job) {
  if (!job.tex.relative_paths) return {};
  // The set lists a file once, even if overlays repeat it or include the main file.
  std::set<Path> files = {job.paths.main};
  for (const Overlay& overlay : build.request.overlays) {
    files.insert(normalize_relative_path(overlay.path));
  }
  std::vector<Alias> aliases;
  for (const Path& file : files) {
    aliases.push_back({job.tex.name_of(job.paths.shadow / file), file.native()});
  }
  return aliases;
}

}  // namespace

/// The decisions of one build.
class LatexBackend::Run {
 public:
  Run(LatexBackend& backend, const Build& build)
      : formats_(backend.formats_),
        warm_pool_(backend.warm_pool_),
        references_(backend.references_),
        build_(build),
        paths_(build.paths),
        job_(backend.bin_, build.paths, build.request.engine),
        plan_(plan_format(build, job_)) {
    // The choice is made once: a format that becomes ready during this build serves the next one.
    if (plan_ && formats_.is_ready(job_.tex, plan_->key)) job_.format = plan_->key;
  }

  BackendResult finish() {
    // Must be read before the run, which writes an .aux itself. A first build has no leftovers to
    // blame for its failure.
    const bool had_intermediates = has_output(".aux");
    const bool bibliography_changed = drop_outdated_bibliography(paths_);
    // A direct pass runs neither BibTeX nor Biber, so a changed bibliography needs the full run.
    TexRun last = !bibliography_changed && allows_fast_pass() ? fast_pass() : full_run();
    if (!last.succeeded() && had_intermediates && build_.is_newest() &&
        failed_in_intermediate(paths_)) {
      remove_intermediates(paths_);
      last = settled_latexmk(false);
    }
    if (last.succeeded()) {
      trust_intermediates(paths_);
      schedule_format();
    } else {
      restore_trusted_intermediates(paths_);
    }
    std::vector<Alias> aliases = shadow_aliases(build_, job_);
    // A warm process reads the document under another name, which has to lead back to the main
    // file.
    if (warm_) aliases.push_back({warm_input_name, paths_.main.native()});
    return {std::move(last), std::move(aliases), job_.format, warm_};
  }

 private:
  bool has_output(std::string_view suffix) const { return entry_exists(paths_.job_file(suffix)); }

  // A direct pass builds on the results of an earlier complete run, so all three files must exist.
  // An unsaved .bib needs latexmk, as does a requested refresh.
  bool allows_fast_pass() const {
    const auto is_bibliography = [](const Overlay& file) { return file.path.ends_with(".bib"); };
    return !build_.refresh && has_output(".fdb_latexmk") && has_output(".aux") &&
           has_output(".pdf") && std::ranges::none_of(build_.request.overlays, is_bibliography);
  }

  void schedule_format() {
    if (plan_ && !job_.format) formats_.schedule_format_build(job_.tex, *plan_);
  }

  // False without a format, which is what lets `drop_format` dereference it.
  bool format_was_refused(const TexRun& run) const {
    return job_.format && !run.succeeded() &&
           (reports_bad_format(run.console) || reports_bad_format(paths_.read_job_file(".log")));
  }

  void drop_format() {
    // Rejecting keeps later builds off this format, while the reset below removes it from this
    // build's commands and result.
    formats_.reject(*job_.format);
    job_.format.reset();
  }

  TexRun single_pass() {
    auto pass = warm_pool_.run(build_, job_);
    warm_ = pass.has_value();
    if (pass) return *pass;
    return build_.spawn_tex(job_.engine_command(paths_.shadow_main(), paths_.build),
                            WhenOvertaken::LetFinish);
  }

  TexRun fast_pass() {
    // Scheduled before the pass, so that the dump runs alongside it.
    schedule_format();
    const TexRun pass = single_pass();
    // The format is still set here; `run_latexmk` drops it when TeX refuses it again.
    if (format_was_refused(pass)) return settled_latexmk(true);
    if (!pass.succeeded() || !build_.is_newest()) return pass;
    if (needs_rerun(paths_.read_job_file(".log"), paths_.job)) return settled_latexmk(false);
    const auto unsettled = references_.check_references(paths_);
    return unsettled ? rerun_for_references(unsettled) : pass;
  }

  TexRun full_run() {
    warm_pool_.stop_warm_processes();
    if (build_.refresh) return rerun_for_references(std::nullopt);
    // Without its notes latexmk would still read the log of a halted run, and run biber first on a
    // .bcf that is no longer there.
    if (!has_output(".fdb_latexmk")) remove_file(paths_.job_file(".log"));
    // latexmk only watches the files it read last time, so it would miss a new unsaved copy.
    return settled_latexmk(has_output(".fdb_latexmk"));
  }

  /// A latexmk run, and one more if that was not enough.
  TexRun settled_latexmk(bool force) {
    TexRun run = run_latexmk(force);
    // latexmk won't repeat a step that failed last time while its inputs are unchanged, unless it
    // is forced to.
    if (!run.succeeded() && contains(run.console, "in previous invocation of latexmk") &&
        build_.is_newest()) {
      build_.announce_references();
      run = run_latexmk(true);
    }
    if (!run.succeeded() || !build_.is_newest()) return run;
    const auto unsettled = references_.check_references(paths_);
    return unsettled ? rerun_for_references(unsettled) : run;
  }

  // The result isn't checked again, so a reference that can't be resolved leads to one rerun and
  // not to a loop.
  TexRun rerun_for_references(const std::optional<std::string>& unsettled) {
    build_.announce_references();
    TexRun run = run_latexmk(true);
    references_.remember_references(paths_, unsettled);
    return run;
  }

  TexRun run_latexmk(bool force) {
    // This run replaces any warm pass before it, whose alias would no longer fit the log.
    warm_ = false;
    TexRun run = build_.spawn_tex(job_.latexmk_command(force), WhenOvertaken::Kill);
    if (format_was_refused(run)) {
      drop_format();
      run = build_.spawn_tex(job_.latexmk_command(true), WhenOvertaken::Kill);
    }
    note_first_bibliography(paths_);
    return run;
  }

  FormatRegistry& formats_;
  WarmPool& warm_pool_;
  ReferenceState& references_;
  const Build& build_;
  const BuildPaths& paths_;
  // Must stay declared before `plan_`: members are initialized in this order, and `plan_format`
  // reads the job.
  TexJob job_;
  std::optional<FormatPlan> plan_;
  /// The last run was that of a warm process.
  bool warm_ = false;
};

BackendResult LatexBackend::run(const Build& build) {
  refuse_unsafe_names(build.paths);
  try {
    return Run(*this, build).finish();
  } catch (const BuildCancelled&) {
    // The exception skips the clean-up at the end of `finish`, so a cancelled build restores the
    // intermediates here.
    restore_trusted_intermediates(build.paths);
    throw;
  }
}

void LatexBackend::prepare_next(const Build& build, const BackendResult& result) {
  // The result has no format if this build dropped it, so no process is warmed up with a refused
  // one.
  if (!result.format || !warm_body(build.main_text)) return;
  TexJob job(bin_, build.paths, build.request.engine);
  job.format = result.format;
  warm_pool_.keep_warm(job);
}

void LatexBackend::stop() {
  warm_pool_.stop_warm_processes();
  formats_.stop();
}

bool needs_rerun(std::string_view log, std::string_view job) {
  // For the job "main" this is "No file main.bbl", which LaTeX logs when the bibliography hasn't
  // been made yet.
  const std::string missing_bibliography = fmt::format("No file {}.bbl", job);
  const std::string_view requests[] = {"Rerun to get",         "Label(s) may have changed",
                                       "Please (re)run Biber", "Please rerun LaTeX",
                                       "run BibTeX",           "Package rerunfilecheck Warning",
                                       missing_bibliography};
  return std::ranges::any_of(requests, [&](std::string_view text) { return contains(log, text); });
}

}  // namespace orvu
