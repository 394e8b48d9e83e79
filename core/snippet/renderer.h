#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stop_token>
#include <string>

#include "snippet/picture_build.h"
#include "tex/distribution.h"

namespace orvu {

/// Draws pictures with one TeX distribution: three at a time, from its caches where it can, and the
/// newest of each slot only. May be used from any thread.
class SnippetRenderer {
 public:
  explicit SnippetRenderer(Path bin_dir, std::chrono::seconds time_limit = picture_time_limit)
      : bin_dir_(std::move(bin_dir)), time_limit_(time_limit) {}

  /// The request's `project` is canonical. Whatever goes wrong is a result, not an exception.
  SnippetResult render_snippet(const SnippetRequest& request, std::stop_token stop = {});

 private:
  struct Keys {
    /// Stands for everything but the picture's body.
    std::string format;
    std::string cache;
  };

  std::stop_source take_slot(const std::string& slot);
  void leave_slot(const std::string& slot, const std::stop_source& held);
  SnippetResult render(const SnippetRequest& request, std::stop_token overtaken);
  SnippetResult build(const PictureJob& job, const Keys& keys);
  bool has_dvisvgm() const;
  std::vector<RenderAttempt> plan_attempts(const PictureJob& job, const Keys& keys);
  std::optional<SnippetResult> recall_failure(const std::string& cache_key);
  void remember(const PictureJob& job, const Keys& keys, RenderAttempt attempt,
                const BuildOutcome& outcome);

  const Path bin_dir_;
  const std::chrono::seconds time_limit_;
  PictureFormats formats_;
  std::counting_semaphore<> build_permits_{3};

  std::mutex mutex_;
  std::map<std::string, std::stop_source> slots_;
  /// By format key, the attempt that last got as far as the picture's body.
  std::map<std::string, RenderAttempt> format_attempts_;
  /// By cache key, the failures that would only come again.
  std::map<std::string, SnippetResult> recent_results_;
};

/// Holds the renderer for the distribution that was found last.
class SnippetState {
 public:
  SnippetResult render(TexLocator& locator, const SnippetRequest& request, std::stop_token stop);

 private:
  std::shared_ptr<SnippetRenderer> renderer_for(const Path& bin_dir);

  std::mutex mutex_;
  Path bin_dir_;
  std::shared_ptr<SnippetRenderer> renderer_;
};

}  // namespace orvu
