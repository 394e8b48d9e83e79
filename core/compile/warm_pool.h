#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "compile/build.h"
#include "compile/tex_job.h"
#include "platform/scratch_folder.h"

// A warm process is a pdflatex that has loaded the preamble's format, begun the document, and now
// waits for the body on its input. That is most of a short document's build, done ahead of time.

namespace orvu {

/// The name under which a warm process reads the body.
inline constexpr std::string_view warm_input_name = "/dev/stdin";

/// What a warm process is fed: the text after `\begin{document}`, on the lines it has in the main
/// file. Nothing for a document that can't be built that way.
std::optional<std::string> warm_body(std::string_view main_text);

class WarmProcess {
 public:
  /// Starts on a private copy of the job's intermediate files. Throws `FileError`.
  WarmProcess(const TexJob& job, std::string fingerprint);

  /// Whether it still waits, and has read what a pass started now would read.
  bool serves(const TexJob& job, std::string_view fingerprint) const;

  /// Typesets `body` and moves the outputs into the build folder. A failed run hands over only its
  /// log, so that a typo doesn't cost the intermediate files. Throws `BuildCancelled`.
  TexRun run(const Build& build, std::string_view body);

 private:
  Path outputs() const { return folder_ / "out"; }
  Launch prepare() const;

  TexJob job_;
  std::string fingerprint_;
  /// Goes only after the process, which writes into it.
  ScratchFolder folder_;
  Process process_;
};

/// Keeps up to two warm processes for the latest job.
class WarmPool {
 public:
  /// A pass of `job` by a warm process, while its successor starts. Nothing when none is ready.
  std::optional<TexRun> run(const Build& build, const TexJob& job);

  /// Discards the processes that don't serve `job`, and starts one that does if there is room.
  void keep_warm(const TexJob& job);

  void stop_warm_processes() { waiting_.clear(); }

 private:
  /// Answers the fingerprint of the job's files.
  std::string discard_stale(const TexJob& job);
  void top_up(const TexJob& job, const std::string& fingerprint, size_t limit);

  std::list<WarmProcess> waiting_;
};

}  // namespace orvu
