#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "compile/compiler_slot.h"
#include "testing/temp_folder.h"

namespace orvu {

/// A whole article with `body` after `preamble`. The body starts on line 4.
std::string article(std::string_view body, std::string_view preamble = "");

/// A project that is built by the computer's real TeX.
class Paper {
 public:
  explicit Paper(std::string name = "paper") : name_(std::move(name)) { home_.folder(name_); }

  Path folder() const { return home_ / name_; }
  const TempFolder& home() const { return home_; }
  void write(const Path& path, std::string_view text) const { home_.write(name_ / path, text); }

  CompileOutcome build(std::vector<Overlay> overlays = {});
  /// Builds, expects success, and answers the words of the preview.
  std::string typeset(std::vector<Overlay> overlays = {});
  /// Builds until a warm process does the work.
  [[nodiscard]] bool warm_up();
  std::string preview_text() const;
  /// The ids of the processes that run in the project's folder.
  std::vector<int> processes() const;

 private:
  TempFolder home_;
  std::string name_;

 public:
  std::string root = "main.tex";
  Engine engine = Engine::Pdflatex;
  std::atomic<int> reference_phases = 0;
  TexLocator locator;
  CompilerSlot slot;
};

}  // namespace orvu
