#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tex/installer.h"

// TeX Live as Debian and its relatives package it.

namespace orvu {

/// How to install something: by hand, and by Orvu. Either may be impossible on this computer.
struct InstallRoute {
  std::optional<std::string> command;
  std::optional<InstallStep> installer;
};

InstallRoute apt_install_route(const std::vector<std::string>& packages);

/// For each TeX package, the Debian package that holds it, as apt's descriptions list them.
/// Empty without apt, or when it has only the short descriptions.
std::map<std::string, std::string> apt_tex_packages();

}  // namespace orvu
