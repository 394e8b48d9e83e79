/*
 * Runs Tectonic once and, if that succeeds, the references haven't settled and this is still the
 * newest build, announces the references and runs it again with up to two reruns.
 */
#include "compile/tectonic_backend.h"

namespace orvu {

BackendResult TectonicBackend::run(const Build& build) {
  const TexRun first = run_tectonic(build, false);
  if (!first.succeeded()) return {first};
  const auto unsettled = references_.check_references(build.paths);
  if (!unsettled || !build.is_newest()) return {first};
  build.announce_references();
  const TexRun second = run_tectonic(build, true);
  // Stores what was seen between the two runs, whether or not the second one succeeds.
  references_.remember_references(build.paths, unsettled);
  return {second};
}

TexRun TectonicBackend::run_tectonic(const Build& build, bool rerun) const {
  const BuildPaths& paths = build.paths;
  std::vector<std::string> args = {
      "-X",        "compile",   paths.shadow_main(), "--outdir",
      paths.build, "--synctex", "--keep-logs",       "--keep-intermediates"};
  for (const Path& folder : paths.search_folders()) {
    args.insert(args.end(), {"-Z", "search-path=" + folder.native()});
  }
  if (rerun) args.insert(args.end(), {"--reruns", "2"});
  return build.spawn_tex({program_, args, paths.working_folder()}, WhenOvertaken::Kill);
}

}  // namespace orvu
