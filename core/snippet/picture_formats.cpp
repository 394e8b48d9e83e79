/*
 * Makes precompiled preambles on demand and answers their names, with one lock per name so that
 * unrelated pictures don't wait for each other.
 */
#include "snippet/picture_formats.h"

#include "compile/formats.h"
#include "compile/preamble.h"
#include "platform/files.h"
#include "snippet/cache.h"

namespace orvu {
namespace {

constexpr size_t max_formats = 6;

}  // namespace

std::optional<std::string> PictureFormats::ensure(const TexEnvironment& tex,
                                                  const std::string& preamble, bool dvi,
                                                  const Supervision& supervision) {
  // The route is part of the name, as a DVI format can't serve a PDF run.
  const std::string identity = (dvi ? "svg:" : "pdf:") + pdflatex_fingerprint(tex.bin);
  const std::string name = preamble_fingerprint(identity, preamble, tex.search_folders);
  State& state = state_of(name);
  const std::lock_guard lock(state.making);
  // Checked under the lock, so a picture that waited finds the file just made.
  if (is_file(format_file(tex, name))) return name;
  if (state.failed) return std::nullopt;
  if (!dump_format(tex, {name, preamble, dvi}, supervision)) {
    // A cancelled run proves nothing about the preamble, so it may be tried again.
    state.failed = !supervision.stop.stop_requested();
    return std::nullopt;
  }
  keep_newest_files(tex.formats_folder, ".fmt", max_formats);
  return name;
}

PictureFormats::State& PictureFormats::state_of(const std::string& name) {
  const std::lock_guard lock(mutex_);
  // References into a map survive later insertions, so this one outlasts the lock.
  return states_[name];
}

}  // namespace orvu
