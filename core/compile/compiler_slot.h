#pragma once

#include <memory>
#include <mutex>

#include "compile/compiler.h"
#include "tex/distribution.h"

namespace orvu {

/// Holds the one `Compiler` that all builds share. May be used from any thread.
class CompilerSlot {
 public:
  /// The compiler, made on first use. One for Tectonic gives way as soon as there is a TeX
  /// distribution. Throws `Error` when there is neither.
  std::shared_ptr<Compiler> compiler(TexLocator& locator);

  /// Ends the compiler and all its programs; the next build gets a new one.
  void stop_compiler();

  /// Stops the compiler, removes what builds left in `project`, and answers the bytes freed.
  uint64_t clean_build(const Path& project);

 private:
  void retire();

  std::mutex mutex_;
  std::shared_ptr<Compiler> compiler_;
};

}  // namespace orvu
