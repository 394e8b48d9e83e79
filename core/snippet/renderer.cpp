/*
 * Answers a picture request from the cheapest source that has it: the kept results of the project,
 * then the failures remembered in memory, and only then a run of TeX. A request first takes its
 * slot, which stops the slot's older holder, and the slot's stop token travels down to the build.
 * The build walks through a list of attempts until one gives a verdict, and what it learns about
 * the preamble decides which attempt goes first next time. `mutex_` guards the slots and both
 * maps, and it is not held while a picture is built.
 */
#include "snippet/renderer.h"

#include <algorithm>

#include "base/text.h"
#include "compile/build_folders.h"
#include "compile/fingerprint.h"
#include "compile/preamble.h"
#include "project/paths.h"
#include "snippet/cache.h"
#include "snippet/picture_document.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t max_recent_results = 200;

/// Classes that are known to work inside a picture, so that "article" would be no help.
bool is_plain_class(std::string_view name) {
  return is_one_of(name, {"book", "report", "amsart", "article", "scrbook", "amsproc", "amsbook",
                          "scrartcl", "scrreprt", "standalone"});
}

/// The SVG route can't show images.
bool needs_pdf_route(const SnippetRequest& request) {
  return contains(request.body, "\\includegraphics");
}

// Text that came with the request may lack \begin{document}; then the whole of it counts as the
// preamble. A file read from the disk gets no such leniency: `request.preamble` is empty in that
// case, so the caller sees no value and reports the failure.
std::optional<std::string> find_preamble(const SnippetRequest& request, const Path& main_file) {
  const std::string text = request.preamble ? *request.preamble : read_tex_text(main_file);
  const auto preamble = split_preamble(text);
  return preamble ? std::string(*preamble) : request.preamble;
}

// Holds one permit for the length of a scope, so an early return or an exception in the build
// gives it back too. A copy would release the same permit twice and let more builds run than the
// semaphore allows.
class Permit {
 public:
  explicit Permit(std::counting_semaphore<>& permits) : permits_(permits) { permits_.acquire(); }
  Permit(const Permit&) = delete;
  ~Permit() { permits_.release(); }

 private:
  std::counting_semaphore<>& permits_;
};

}  // namespace

SnippetResult SnippetRenderer::render_snippet(const SnippetRequest& request, std::stop_token stop) {
  const auto start = Clock::now();
  std::stop_source slot = take_slot(request.slot);
  // Links the caller's stop to the slot, so the build has just one token to watch. If `stop` was
  // requested before this line, the callback runs right here.
  const std::stop_callback on_stop(stop, [&] { slot.request_stop(); });
  SnippetResult result = render(request, slot.get_token());
  leave_slot(request.slot, slot);
  // Includes the time spent waiting for a build permit.
  result.millis = std::chrono::floor<std::chrono::milliseconds>(Clock::now() - start).count();
  return result;
}

std::stop_source SnippetRenderer::take_slot(const std::string& slot) {
  const std::lock_guard lock(mutex_);
  // Puts a fresh source into the slot and stops the one that was there. For a new slot,
  // `slots_[slot]` first creates a source that nobody listens to, so stopping it does no harm. The
  // copy returned below shares its stop state with the one in the map, which is how a later
  // request reaches this one.
  std::exchange(slots_[slot], {}).request_stop();
  return slots_[slot];
}

void SnippetRenderer::leave_slot(const std::string& slot, const std::stop_source& held) {
  const std::lock_guard lock(mutex_);
  const auto found = slots_.find(slot);
  // Sources are equal when they share a stop state. If a newer request has taken the slot
  // meanwhile, the entry is that request's and must stay, or the next one couldn't stop it.
  if (found != slots_.end() && found->second == held) slots_.erase(found);
}

SnippetResult SnippetRenderer::render(const SnippetRequest& request, std::stop_token overtaken) {
  const auto root = try_normalize_relative_path(request.root);
  if (!root) return failed_result("The main file is outside the project.");
  const Path main_file = request.project / *root;
  const auto preamble = find_preamble(request, main_file);
  if (!preamble) {
    return failed_result(
        "The main file has no \\begin{document}, so there's no preamble to build the picture "
        "with.");
  }

  const PictureJob job{request,
                       *preamble,
                       {.bin = bin_dir_,
                        .working_folder = main_file.parent_path(),
                        .search_folders = {main_file.parent_path(), request.project},
                        .formats_folder = snippets_folder(request.project) / "formats",
                        .relative_paths = true},
                       overtaken,
                       time_limit_};
  // The presence of dvisvgm is part of the key, so once it is installed, a PDF kept from the time
  // without it is no longer the answer.
  const std::string toolchain = fmt::format("{}{}", name_of(request.engine), has_dvisvgm());
  Keys keys{.format = preamble_fingerprint(toolchain, *preamble, job.tex.search_folders)};
  keys.cache = Fingerprint().add(keys.format).add(request.body).hex();

  if (auto kept = read_cache_entry(request.project, keys.cache)) return std::move(*kept);
  if (auto failure = recall_failure(keys.cache)) return std::move(*failure);
  try {
    return build(job, keys);
  } catch (const Error&) {
    return failed_result(cannot_write_picture_files);
  }
}

SnippetResult SnippetRenderer::build(const PictureJob& job, const Keys& keys) {
  const Permit permit(build_permits_);
  // Asked only after the wait for a permit, since a newer request may have come during it. A
  // picture that is no longer wanted then touches no folder and starts no TeX.
  if (job.overtaken.stop_requested()) return {.status = SnippetStatus::Cancelled};
  prepare_build_folder(job.request.project);
  // The plan holds at least the PDF attempt with the document's own class, so this value is always
  // replaced. If the last attempt ends in Retry as well, its result is what the caller gets.
  BuildOutcome outcome{BuildOutcome::Retry};
  for (const RenderAttempt attempt : plan_attempts(job, keys)) {
    outcome = build_snippet(job, attempt, formats_);
    remember(job, keys, attempt, outcome);
    if (outcome.kind != BuildOutcome::Retry) break;
  }
  if (outcome.kind != BuildOutcome::Rendered) return outcome.result;
  return write_cache_entry(job.request.project, keys.cache, outcome.result, outcome.pdf);
}

bool SnippetRenderer::has_dvisvgm() const {
  return is_file(bin_dir_ / "dvisvgm");
}

// With dvisvgm, a class such as "beamer" and no image, the order is own class as SVG, own class as
// PDF, article as SVG, article as PDF. For "book" the last two fall away, and with an image both
// SVG attempts do.
std::vector<RenderAttempt> SnippetRenderer::plan_attempts(const PictureJob& job, const Keys& keys) {
  std::vector<RenderAttempt> attempts;
  for (const bool article : {false, true}) {
    if (article && is_plain_class(preamble_class(job.preamble))) break;
    if (has_dvisvgm() && !needs_pdf_route(job.request)) attempts.push_back({article, false});
    attempts.push_back({article, true});
  }
  const std::lock_guard lock(mutex_);
  if (const auto known = format_attempts_.find(keys.format); known != format_attempts_.end()) {
    // Moves the attempt that worked before to the front and keeps the others in order as
    // fallbacks. If it isn't in this plan, nothing moves.
    std::stable_partition(attempts.begin(), attempts.end(),
                          [&](auto attempt) { return attempt == known->second; });
  }
  return attempts;
}

std::optional<SnippetResult> SnippetRenderer::recall_failure(const std::string& cache_key) {
  const std::lock_guard lock(mutex_);
  const auto found = recent_results_.find(cache_key);
  return found == recent_results_.end() ? std::nullopt : std::optional(found->second);
}

void SnippetRenderer::remember(const PictureJob& job, const Keys& keys, RenderAttempt attempt,
                               const BuildOutcome& outcome) {
  if (outcome.kind != BuildOutcome::Rendered && outcome.kind != BuildOutcome::Final) return;
  const std::lock_guard lock(mutex_);
  // With an image, the route says nothing about the preamble, and the image may yet turn up.
  if (needs_pdf_route(job.request)) return;
  format_attempts_[keys.format] = attempt;
  if (outcome.kind == BuildOutcome::Rendered) return;
  // Drops all entries at 200 in place of tracking their age; a forgotten failure costs one more
  // build. Only the stored copy is marked as cached, so the first reply still says that it was
  // built.
  if (recent_results_.size() >= max_recent_results) recent_results_.clear();
  (recent_results_[keys.cache] = outcome.result).cached = true;
}

SnippetResult SnippetState::render(TexLocator& locator, const SnippetRequest& request,
                                   std::stop_token stop) {
  const auto tex = locator.detect_tex();
  if (!tex) return {.status = SnippetStatus::Unavailable};
  // The lock in `renderer_for` is gone by now. Holding it through the build would keep a newer
  // request from getting in to stop this one.
  return renderer_for(tex->bin_dir)->render_snippet(request, std::move(stop));
}

std::shared_ptr<SnippetRenderer> SnippetState::renderer_for(const Path& bin_dir) {
  const std::lock_guard lock(mutex_);
  // Compares the former folder with the new one while storing the latter. A renderer that is
  // replaced lives on until the requests that hold its pointer are done.
  if (std::exchange(bin_dir_, bin_dir) != bin_dir) {
    renderer_ = std::make_shared<SnippetRenderer>(bin_dir);
  }
  return renderer_;
}

}  // namespace orvu
