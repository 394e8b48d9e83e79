#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

struct PackageInfo {
  std::string name;
  std::string description;
  /// The names that `\usepackage` takes.
  std::vector<std::string> files;
  bool installed = false;

  static constexpr auto record() {
    return Record{"PackageInfo", Field{"name", &PackageInfo::name},
                  Field{"description", &PackageInfo::description},
                  Field{"files", &PackageInfo::files}, Field{"installed", &PackageInfo::installed}};
  }
};

/// Only TeX Live's database knows what is installed.
enum class CatalogSource { TexLive, Builtin };
constexpr auto enum_names(CatalogSource) {
  return std::array{"texLive", "builtin"};
}

struct PackageCatalog {
  CatalogSource source = CatalogSource::Builtin;
  std::vector<PackageInfo> packages;

  static constexpr auto record() {
    return Record{"PackageCatalog", Field{"source", &PackageCatalog::source},
                  Field{"packages", &PackageCatalog::packages}};
  }
};

/// The packages to suggest: those of the distribution in `bin`, if it has a database, and then the
/// common ones that are not among them.
PackageCatalog build_package_catalog(const std::optional<Path>& bin);

}  // namespace orvu
