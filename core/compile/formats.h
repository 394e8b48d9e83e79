#pragma once

#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "tex/environment.h"

// Precompiled preambles, which spare pdflatex the loading of packages.

namespace orvu {

struct FormatPlan {
  /// Names the format: see `preamble_fingerprint`.
  std::string key;
  std::string preamble;
  /// For runs that write DVI instead of PDF.
  bool dvi = false;
};

Path format_file(const TexEnvironment& tex, std::string_view key);

/// Precompiles the plan's preamble into its `format_file`, and tells whether that worked.
bool dump_format(const TexEnvironment& tex, const FormatPlan& plan, const Supervision& supervision);

/// Whether this output of a TeX run says that it couldn't load its format.
bool reports_bad_format(std::string_view output);

/// Makes formats in the background, and remembers which preambles can't have one.
class FormatRegistry {
 public:
  ~FormatRegistry() { stop(); }

  bool is_ready(const TexEnvironment& tex, const std::string& key);
  /// Starts on the format unless it exists, is being made or has failed. It replaces all others.
  void schedule_format_build(const TexEnvironment& tex, const FormatPlan& plan);
  /// Marks a format that TeX refused to load.
  void reject(const std::string& key);
  /// Ends the running builds and waits for them.
  void stop();

 private:
  void build_format(const TexEnvironment& tex, const FormatPlan& plan, std::stop_token stop);

  std::mutex mutex_;
  std::set<std::string> building_;
  std::set<std::string> failed_;
  std::map<std::string, std::jthread> builders_;
};

}  // namespace orvu
