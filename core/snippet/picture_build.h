#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "snippet/picture_formats.h"
#include "snippet/records.h"

namespace orvu {

/// What all attempts at one picture share.
/// How long one TeX or dvisvgm run of a picture may take.
inline constexpr std::chrono::seconds picture_time_limit(40);

struct PictureJob {
  const SnippetRequest& request;
  std::string preamble;
  TexEnvironment tex;
  std::stop_token overtaken;
  std::chrono::seconds time_limit = picture_time_limit;
};

struct BuildOutcome {
  enum Kind {
    Rendered,
    /// The picture's own text is at fault, so no other attempt would do better.
    Final,
    /// Like `Final`, but a less busy computer might get through.
    TimedOut,
    /// Another attempt may avoid this failure.
    Retry,
    Cancelled,
  };

  Kind kind;
  SnippetResult result;
  /// The picture's bytes, on the PDF route.
  std::optional<std::string> pdf;
};

inline constexpr const char* cannot_write_picture_files =
    "Orvu couldn't write the picture's build files.";

/// Draws the picture in one way, in a work folder that is gone afterwards.
BuildOutcome build_snippet(const PictureJob& job, RenderAttempt attempt, PictureFormats& formats);

}  // namespace orvu
