#pragma once

#include "compile/build.h"
#include "compile/references.h"

namespace orvu {

/// Builds with Tectonic, where there is no TeX distribution: one run, and one more for references.
class TectonicBackend : public BuildBackend {
 public:
  explicit TectonicBackend(Path program) : program_(std::move(program)) {}

  Backend kind() const override { return Backend::Tectonic; }
  /// Its first run downloads the packages.
  std::chrono::seconds time_limit() const override { return std::chrono::seconds(900); }
  BackendResult run(const Build& build) override;

 private:
  TexRun run_tectonic(const Build& build, bool rerun) const;

  Path program_;
  ReferenceState references_{Backend::Tectonic};
};

}  // namespace orvu
