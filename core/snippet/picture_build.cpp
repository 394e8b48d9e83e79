/*
 * Makes one attempt at drawing a picture: writes a TeX document into a scratch folder, runs the
 * engine, and on the SVG route passes the DVI to dvisvgm. The outcome's kind tells the caller
 * whether another attempt is worthwhile. Failures are read from TeX's log, and problems with the
 * build's files come back as an outcome to retry instead of an exception.
 */
#include "snippet/picture_build.h"

#include <algorithm>

#include "compile/build_paths.h"
#include "platform/scratch_folder.h"
#include "snippet/cache.h"
#include "snippet/picture_document.h"
#include "snippet/problem.h"

namespace orvu {
namespace {

// Drops what precedes the root element, such as the XML declaration. Text without an "<svg" passes
// unchanged.
std::string cut_to_svg(const std::string& text) {
  const size_t start = text.find("<svg");
  return start == text.npos ? text : text.substr(start);
}

// The engine's numeric value is the index, so the options must stay in the order of `Engine`.
// XeTeX's is "-no-pdf", which makes it stop at its .xdv file.
const char* dvi_option(Engine engine) {
  constexpr std::array options = {"-output-format=dvi", "-no-pdf", "--output-format=dvi"};
  return options[static_cast<size_t>(engine)];
}

// Holds a reference to the job, which must outlive it. The work folder belongs to the object, so
// everything the outcome needs is read into memory before the object goes.
class PictureBuild {
 public:
  /// Throws `FileError` when the build's files can't be written.
  PictureBuild(const PictureJob& job, RenderAttempt attempt)
      : job_(job),
        attempt_(attempt),
        preamble_(picture_preamble(job.preamble, attempt)),
        supervision_{.time_limit = job.time_limit, .stop = job.overtaken},
        work_(snippets_folder(job.request.project) / "work") {
    create_file(work_ / "snippet.tex", picture_document(preamble_, job.request.body));
  }

  BuildOutcome finish(PictureFormats& formats) const {
    const RunResult typeset = run(tex_command(formats));
    const std::string log = read_tex_text(work_ / "snippet.log");
    // Success takes both a good exit and an output file, since a run can end well without having
    // made a page.
    if (!typeset.succeeded() || !is_file(work_ / output_name())) return failure(typeset, log);

    SnippetResult result{.status = SnippetStatus::Rendered, .marks = read_marks(log)};
    if (attempt_.pdf_route)
      return {BuildOutcome::Rendered, result, read_file(work_ / output_name())};
    result.svg = convert_to_svg();
    if (result.svg) return {BuildOutcome::Rendered, result};
    // The text did typeset, so the fault may lie in the conversion alone and another attempt is
    // allowed.
    return {BuildOutcome::Retry, failed_result("dvisvgm couldn't convert the picture.")};
  }

 private:
  const char* output_name() const {
    if (attempt_.pdf_route) return "snippet.pdf";
    return job_.request.engine == Engine::Xelatex ? "snippet.xdv" : "snippet.dvi";
  }

  /// A program that can't be started counts as one that failed without a word.
  RunResult run(const Launch& launch) const {
    RunResult result;
    // If starting the program throws, the default result stays and reads as a failure.
    attempt([&] { result = run_process(launch, supervision_); });
    return result;
  }

  Launch tex_command(PictureFormats& formats) const {
    const Engine engine = job_.request.engine;
    std::vector<std::string> args;
    if (!attempt_.pdf_route) args.push_back(dvi_option(engine));
    args.insert(args.end(), {"-interaction=nonstopmode", "-halt-on-error", "-file-line-error"});
    // Only pdfLaTeX uses a precompiled preamble. If none can be had, the run goes ahead without
    // it, as snippet.tex holds the whole preamble anyway.
    if (engine == Engine::Pdflatex) {
      const auto format = formats.ensure(job_.tex, preamble_, !attempt_.pdf_route, supervision_);
      if (format) args.push_back("-fmt=" + *format);
    }
    args.insert(args.end(), {"-output-directory=" + job_.tex.name_of(work_.path()),
                             "-jobname=snippet", job_.tex.name_of(work_ / "snippet.tex")});
    return job_.tex.launch(name_of(engine), std::move(args));
  }

  std::optional<std::string> convert_to_svg() const {
    // A changed copy, so that the job's own environment keeps its folder. Running in the work
    // folder lets the bare input name and "%f.svg", which becomes "snippet.svg", resolve there.
    TexEnvironment in_work_folder = job_.tex;
    in_work_folder.working_folder = work_.path();
    const RunResult converted =
        run(in_work_folder.launch("dvisvgm", {"--no-fonts", "--bbox=papersize", "--precision=3",
                                              "--output=%f.svg", output_name()}));
    // Invalid UTF-8 counts as a failed conversion, even when dvisvgm reports success.
    const auto svg = try_read_file(work_ / "snippet.svg");
    if (!converted.succeeded() || !svg || !is_valid_utf8(*svg)) return std::nullopt;
    return cut_to_svg(*svg);
  }

  BuildOutcome failure(const RunResult& run, const std::string& log) const {
    if (run.timed_out) {
      // What the log holds then is where TeX was stopped, which says nothing of the fault.
      const std::string said = fmt::format(
          "The picture ran out of time after {} s, so Orvu stopped TeX. A macro that calls "
          "itself, or a loop without an end, keeps TeX going.",
          job_.time_limit.count());
      return {BuildOutcome::TimedOut,
              {.status = SnippetStatus::Failed, .errors = {{.message = said}}, .timed_out = true}};
    }
    // Without a log, what the program printed is all there is to go by. It is made valid UTF-8
    // first.
    const SnippetProblem problem = read_problem(
        log.empty() ? lossy_utf8(run.output + run.errors) : log, first_body_line(preamble_));
    // Classes and page styles that put anything on the page fail at its end on the SVG route only.
    const uint64_t body_lines = std::ranges::count(job_.request.body, '\n') + 1;
    const bool past_body = !attempt_.pdf_route && problem.line > body_lines;
    // Only a fault within the body is final. With no log, or with a fault in the preamble, a
    // different class or route may still succeed.
    const auto kind =
        log.empty() || problem.preamble || past_body ? BuildOutcome::Retry : BuildOutcome::Final;
    return {kind, {.status = SnippetStatus::Failed, .errors = {problem}}};
  }

  const PictureJob& job_;
  RenderAttempt attempt_;
  std::string preamble_;
  Supervision supervision_;
  ScratchFolder work_;
};

}  // namespace

BuildOutcome build_snippet(const PictureJob& job, RenderAttempt attempt, PictureFormats& formats) {
  try {
    BuildOutcome outcome = PictureBuild(job, attempt).finish(formats);
    // A stopped run looks like an ordinary failure, so the stop is checked last and overrides
    // whatever the build answered.
    return job.overtaken.stop_requested() ? BuildOutcome{BuildOutcome::Cancelled} : outcome;
  } catch (const FileError&) {
    return {BuildOutcome::Retry, failed_result(cannot_write_picture_files)};
  }
}

}  // namespace orvu
