/*
 * Hands out one shared compiler and replaces it under a lock when a better one turns up or a
 * caller stops it.
 */
#include "compile/compiler_slot.h"

#include "compile/build_folders.h"
#include "compile/latex_backend.h"
#include "compile/tectonic_backend.h"

namespace orvu {

std::shared_ptr<Compiler> CompilerSlot::compiler(TexLocator& locator) {
  const std::lock_guard lock(mutex_);
  // Once a compiler for a distribution is there, the locator isn't asked again.
  if (compiler_ && compiler_->backend() == Backend::Latexmk) return compiler_;
  if (const auto tex = locator.detect_tex()) {
    retire();
    compiler_ = std::make_shared<Compiler>(std::make_unique<LatexBackend>(tex->bin_dir));
  } else if (!compiler_) {
    const auto tectonic = find_tectonic();
    if (!tectonic) throw Error("TeX Live wasn't found on this computer.");
    compiler_ = std::make_shared<Compiler>(std::make_unique<TectonicBackend>(*tectonic));
  }
  return compiler_;
}

void CompilerSlot::stop_compiler() {
  const std::lock_guard lock(mutex_);
  retire();
}

uint64_t CompilerSlot::clean_build(const Path& project) {
  const std::lock_guard lock(mutex_);
  // The lock is held until the folders are gone, so no new compiler can be handed out in between.
  retire();
  return remove_build_folders(project);
}

void CompilerSlot::retire() {
  // The slot is emptied first, and the old compiler lives on until stop has returned.
  if (const auto retired = std::exchange(compiler_, nullptr)) retired->stop();
}

}  // namespace orvu
