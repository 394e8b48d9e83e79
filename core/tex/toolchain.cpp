/*
 * Reports what the computer has of TeX and runs the installers for what it lacks. The queries ask
 * the locator for the distribution on each call, while the biber probe and the catalogue are
 * remembered under its bin folder. Both installing calls end in install(), which drops those two
 * memories once the installer has run, so the next query looks again.
 */
#include "tex/toolchain.h"

#include "base/text.h"
#include "platform/process.h"
#include "tex/apt.h"

namespace orvu {
namespace {

InstallHint tex_install_plan() {
  InstallRoute route =
      apt_install_route({"latexmk", "texlive-latex-extra", "texlive-fonts-recommended",
                         "texlive-xetex", "texlive-luatex", "biber", "dvisvgm"});
  return {.distribution = "TeX Live",
          .command = std::move(route.command),
          .url = "https://www.tug.org/texlive/",
          .installer = std::move(route.installer)};
}

// kpsewhich must both succeed and print something: a path printed with a failing exit code counts
// as no, and so does blank output.
bool can_precompile(const TexInstall& tex) {
  if (!tex.pdflatex || is_miktex_bin(tex.bin_dir)) return false;
  RunResult lookup;
  attempt([&] {
    lookup = run_process({tex.bin_dir / "kpsewhich", {"mylatexformat.ltx"}},
                         {.time_limit = std::chrono::seconds(20)});
  });
  return lookup.succeeded() && !is_blank(lookup.output);
}

}  // namespace

Toolchain TexTools::describe() {
  Toolchain toolchain{.tex_live = locator_.detect_tex(),
                      .tectonic = find_tectonic().has_value(),
                      .hint = tex_install_plan()};
  // Without a distribution there is no bin folder to probe, so biber and fast_builds keep their
  // default of false.
  if (!toolchain.tex_live) return toolchain;
  const Path& bin = toolchain.tex_live->bin_dir;
  if (const auto biber = find_biber(bin)) {
    // find_biber only shows that the program is there; the probe runs it, and its answer is kept
    // so that later calls don't start biber again.
    toolchain.biber = *biber_runs_.get(bin, [&] { return probe_version(*biber); });
  }
  toolchain.fast_builds = can_precompile(*toolchain.tex_live);
  return toolchain;
}

PackageCatalog TexTools::package_catalog() {
  const auto bin = bin_folder();
  return *catalog_.get(bin.value_or(""), [&] { return build_package_catalog(bin); });
}

std::optional<MissingPackages> TexTools::missing_packages(const std::vector<std::string>& files) {
  const auto bin = bin_folder();
  return bin ? plan_missing_packages(*bin, files, file_index_) : std::nullopt;
}

void TexTools::install_tex(const InstallOutput& on_line) {
  const auto installer = tex_install_plan().installer;
  if (!installer) {
    throw Error("Orvu can't install TeX on this system by itself. Run the command shown instead.");
  }
  install(*installer, on_line);
}

void TexTools::install_missing(const std::vector<std::string>& files,
                               const InstallOutput& on_line) {
  // The plan is made anew, so it fits the distribution that is there now. It may exist without an
  // installer, when only names or a command can be given.
  const auto plan = missing_packages(files);
  if (!plan || !plan->installer) {
    throw Error("Orvu can't install these packages by itself. Run the command shown instead.");
  }
  install(*plan->installer, on_line);
}

std::optional<Path> TexTools::bin_folder() {
  const auto tex = locator_.detect_tex();
  return tex ? std::optional(tex->bin_dir) : std::nullopt;
}

void TexTools::install(const InstallStep& plan, const InstallOutput& on_line) {
  // Even an installation that fails may have changed what is there.
  const auto forget = [&] {
    biber_runs_.forget();
    catalog_.forget();
  };
  try {
    // Forgetting comes after the run: done before it, another thread could fill the memories again
    // while the installer is still changing the folder.
    run_install_plan(plan, on_line);
  } catch (const Error&) {
    forget();
    throw;
  }
  forget();
}

}  // namespace orvu
