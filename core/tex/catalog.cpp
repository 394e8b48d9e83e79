/*
 * Puts together the list of LaTeX packages from up to three sources. The installed TeX Live
 * database comes first, then tlmgr's newest copy of the repository's database, then a table built
 * into the program. Earlier sources win over later ones, and without a usable installed database
 * the table stands alone.
 */
#include "tex/catalog.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/embedded.h"
#include "base/text.h"
#include "platform/folders.h"
#include "tex/tlpdb.h"

namespace orvu {

std::span<const EmbeddedFile> tex_data();

namespace {

using PackagesByName = std::map<std::string, PackageInfo>;

std::vector<PackageInfo> builtin_packages() {
  std::vector<PackageInfo> packages;
  for (const std::string_view row : split_lines(embedded_file(tex_data(), "packages.tsv"))) {
    // Every row needs a tab, since `value` throws without one. The table names no style files, so
    // each package counts as holding one of its own name.
    const auto [name, description] = split_once(row, "\t").value();
    packages.push_back({std::string(name), std::string(description), {std::string(name)}});
  }
  return packages;
}

PackagesByName read_packages(const Path& database, bool installed) {
  PackagesByName packages;
  for (const TlpdbRecord& record : read_tlpdb(database)) {
    if (record.category != "Package") continue;
    PackageInfo package{record.name, record.description, {}, installed};
    for (std::string_view file : record.run_files) {
      // Only style files are kept, without their suffix: "booktabs.sty" becomes "booktabs". A name
      // that occurs twice in a package is listed once.
      if (consume_suffix(file, ".sty") && std::ranges::count(package.files, file) == 0) {
        package.files.emplace_back(file);
      }
    }
    packages[record.name] = std::move(package);
  }
  return packages;
}

/// The newest of the copies that tlmgr keeps of the repository's database.
std::optional<Path> find_repository_copy(const Path& folder) {
  std::optional<Path> newest;
  // Starting from the earliest time lets the first readable copy win. Of two copies with equal
  // times, the one listed later is taken.
  SystemTime newest_time = SystemTime::min();
  for (const FolderEntry& entry : try_list_folder(folder)) {
    if (!entry.name.starts_with("texlive.tlpdb.main.")) continue;
    const auto file = file_info(folder / entry.name);
    if (!file || file->modified < newest_time) continue;
    newest = folder / entry.name;
    newest_time = file->modified;
  }
  return newest;
}

}  // namespace

PackageCatalog build_package_catalog(const std::optional<Path>& bin) {
  const auto database = bin ? find_tlpdb(*bin) : std::nullopt;
  PackagesByName known = database ? read_packages(*database, true) : PackagesByName();
  if (known.empty()) return {CatalogSource::Builtin, builtin_packages()};
  if (const auto copy = find_repository_copy(database->parent_path())) {
    // `merge` leaves out names that `known` already has, so an installed package keeps its entry
    // and its installed mark.
    known.merge(read_packages(*copy, false));
  }

  PackageCatalog catalog{CatalogSource::TexLive};
  std::set<std::string> covered;
  for (auto& [name, package] : known) {
    covered.insert(name);
    // Style names count as covered too: when `graphics` holds "graphicx.sty", a built-in row
    // `graphicx` would be a duplicate. This has to come before the move below, which empties
    // `package`.
    covered.insert(package.files.begin(), package.files.end());
    catalog.packages.push_back(std::move(package));
  }
  for (PackageInfo& package : builtin_packages()) {
    if (!covered.contains(package.name)) catalog.packages.push_back(std::move(package));
  }
  return catalog;
}

}  // namespace orvu
