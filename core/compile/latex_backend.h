#pragma once

#include <string_view>

#include "compile/build.h"
#include "compile/formats.h"
#include "compile/references.h"
#include "compile/warm_pool.h"

namespace orvu {

/// Builds with a TeX distribution: one direct pass where that is enough, latexmk where it isn't.
class LatexBackend : public BuildBackend {
 public:
  explicit LatexBackend(Path bin) : bin_(std::move(bin)) {}

  Backend kind() const override { return Backend::Latexmk; }
  std::chrono::seconds time_limit() const override { return std::chrono::seconds(180); }
  BackendResult run(const Build& build) override;
  void prepare_next(const Build& build, const BackendResult& result) override;
  void stop() override;

 private:
  class Run;

  Path bin_;
  FormatRegistry formats_;
  WarmPool warm_pool_;
  ReferenceState references_{Backend::Latexmk};
};

/// Whether the log of a pass asks for another.
bool needs_rerun(std::string_view log, std::string_view job);

}  // namespace orvu
