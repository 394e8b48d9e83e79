/*
 * Offers TeX Live packages through apt: one function builds the command and the step that install
 * them, the other asks apt which Debian package holds which TeX package.
 */
#include "tex/apt.h"

#include "base/text.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace orvu {

InstallRoute apt_install_route(const std::vector<std::string>& packages) {
  const auto apt_get = find_program("apt-get");
  if (!apt_get) return {};
  InstallStep step{.program = *apt_get, .args = {"install", "-y"}};
  step.args.insert(step.args.end(), packages.begin(), packages.end());
  return {"sudo apt-get install " + join(packages, " "), with_privileges(std::move(step))};
}

std::map<std::string, std::string> apt_tex_packages() {
  std::string descriptions;
  // If the search yields nothing, the text stays empty, and so does the map.
  attempt([&] {
    const Launch search{.program = "apt-cache",
                        .args = {"search", "--full", "--names-only", "^texlive-"},
                        .environment = {{"LC_ALL", "C"}}};
    descriptions = run_process(search, {.time_limit = std::chrono::seconds(60)}).output;
  });

  std::map<std::string, std::string> holders;
  std::string_view holder;
  for (std::string_view line : split_lines(descriptions)) {
    // After "Package: texlive-science" the holder is "texlive-science" for all lines up to the
    // next such heading.
    if (consume_prefix(line, "Package: ")) holder = line;
    const auto listed = line.starts_with(' ') ? split_once(line, " -- ") : std::nullopt;
    // A line such as " siunitx -- A comprehensive units package" gives the key "siunitx".
    // `emplace` keeps the first holder when several list the same name.
    if (listed && !holder.ends_with("-doc")) holders.emplace(trim(listed->first), holder);
  }
  return holders;
}

}  // namespace orvu
