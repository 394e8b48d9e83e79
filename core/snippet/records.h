#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "tex/engine.h"

namespace orvu {

struct SnippetRequest {
  Path project;
  /// The main file.
  std::string root;
  Engine engine = Engine::Pdflatex;
  /// The picture's place in the editor; a newer request for it cancels an older one.
  std::string slot;
  /// The main file's text, when it is not to be read from the disk.
  std::optional<std::string> preamble;
  std::string body;

  static constexpr auto record() {
    using Self = SnippetRequest;
    return Record{"SnippetRequest",           Field{"project", &Self::project},
                  Field{"root", &Self::root}, Field{"engine", &Self::engine},
                  Field{"slot", &Self::slot}, Field{"preamble", &Self::preamble},
                  Field{"body", &Self::body}};
  }
};

enum class SnippetStatus { Rendered, Failed, Cancelled, Unavailable };
constexpr auto enum_names(SnippetStatus) {
  return std::array{"rendered", "failed", "cancelled", "unavailable"};
}

struct SnippetProblem {
  /// In the picture's body, counted from 1.
  std::optional<uint64_t> line;
  std::string message;
  /// The source text that TeX points at.
  std::optional<std::string> context;
  /// The problem lies outside the picture's own text.
  bool preamble = false;

  static constexpr auto record() {
    using Self = SnippetProblem;
    return Record{"SnippetProblem", Field{"line", &Self::line}, Field{"message", &Self::message},
                  Field{"context", &Self::context}, Field{"preamble", &Self::preamble}};
  }
};

struct SnippetResult {
  SnippetStatus status = SnippetStatus::Cancelled;
  /// A rendered picture is one of these: SVG text, or a PDF file below the build folder.
  std::optional<std::string> svg;
  std::optional<std::string> pdf;
  /// The positions that the picture reported, such as "o:0,0".
  std::vector<std::string> marks;
  std::vector<SnippetProblem> errors;
  bool cached = false;
  uint64_t millis = 0;
  /// TeX was stopped at its time limit, as a picture that loops is.
  bool timed_out = false;

  static constexpr auto record() {
    using Self = SnippetResult;
    return Record{"SnippetResult",
                  Field{"status", &Self::status},
                  Field{"svg", &Self::svg},
                  Field{"pdf", &Self::pdf},
                  Field{"marks", &Self::marks},
                  Field{"errors", &Self::errors},
                  Field{"cached", &Self::cached},
                  Field{"millis", &Self::millis},
                  Field{"timedOut", &Self::timed_out}};
  }
};

/// A failure that is not the fault of the picture's own text.
inline SnippetResult failed_result(std::string message) {
  return {.status = SnippetStatus::Failed,
          .errors = {{.message = std::move(message), .preamble = true}}};
}

/// One way of building a picture.
struct RenderAttempt {
  /// Inside the class "article", in place of the document's own.
  bool article = false;
  /// TeX writes PDF, in place of DVI that becomes SVG.
  bool pdf_route = false;

  bool operator==(const RenderAttempt&) const = default;
};

}  // namespace orvu
