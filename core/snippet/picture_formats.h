#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tex/environment.h"

namespace orvu {

/// The precompiled preambles of pictures. May be used from any thread.
class PictureFormats {
 public:
  /// The name of the format for this picture preamble, which is made first if it isn't there.
  /// Nothing when it can't be made; that is only tried once.
  std::optional<std::string> ensure(const TexEnvironment& tex, const std::string& preamble,
                                    bool dvi, const Supervision& supervision);

 private:
  struct State {
    /// Held while the format is made, so that other pictures wait for it.
    std::mutex making;
    bool failed = false;
  };

  State& state_of(const std::string& name);

  std::mutex mutex_;
  std::map<std::string, State> states_;
};

}  // namespace orvu
