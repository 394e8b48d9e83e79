/*
 * Turns the names of files that TeX missed into the packages to install and a way to install them.
 * `plan_missing_packages` filters the names, picks a package database, looks up each file in an
 * index made from it and then chooses between MiKTeX, tlmgr and apt. The index lives in the
 * caller's `index_cache` under the database's path, so the database is not parsed for every plan.
 */
#include "tex/missing_packages.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "platform/files.h"
#include "tex/apt.h"
#include "tex/distribution.h"
#include "tex/tlpdb.h"

namespace orvu {
namespace {

using Names = std::vector<std::string>;

Names safe_package_names(Names names) {
  // The names end up as arguments of an installer, where a leading "-" would read as an option.
  // Spaces, slashes and shell characters fall out too: "tikz.sty" stays, "a b.sty" goes.
  const auto is_safe = [](char c) { return is_ascii_alphanumeric(c) || contains("-._", {&c, 1}); };
  std::erase_if(names, [&](const std::string& name) {
    return name.empty() || name.starts_with('-') || !std::ranges::all_of(name, is_safe);
  });
  return names;
}

/// The database of a TeX Live that tlmgr looks after.
std::optional<Path> choose_database(const Path& bin) {
  // The distribution's own database goes before the shared ones of the system.
  if (auto database = find_tlpdb(bin)) return database;
  for (const char* shared :
       {"/usr/share/tlpkg/texlive.tlpdb", "/usr/share/texlive/tlpkg/texlive.tlpdb"}) {
    if (is_file(shared)) return shared;
  }
  return std::nullopt;
}

FileIndex index_files(const Path& database) {
  FileIndex index;
  for (const TlpdbRecord& record : read_tlpdb(database)) {
    // `emplace` keeps the first entry, so a file listed by two packages belongs to the one that
    // comes first in the database.
    for (const std::string& file : record.run_files) index.emplace(file, record.name);
  }
  return index;
}

/// A file that the index lacks is taken to be named after its package.
MissingPackages name_packages(const Names& files, const FileIndex& index) {
  // A set, so two files of one package lead to one installation.
  std::set<std::string> packages;
  bool unknown = false;
  for (const std::string& file : files) {
    const auto found = index.find(file);
    // An empty index knows nothing of any file, so a miss there proves nothing. The name is then
    // guessed, "foo.sty" giving "foo", and the plan goes on.
    unknown |= found == index.end() && !index.empty();
    packages.insert(found == index.end() ? file.substr(0, file.rfind('.')) : found->second);
  }
  return {.packages = {packages.begin(), packages.end()}, .unknown = unknown};
}

InstallStep install_step(const Path& program, Names args, const Names& packages) {
  args.insert(args.end(), packages.begin(), packages.end());
  return {program, std::move(args)};
}

InstallRoute miktex_route(const Path& bin, const Names& packages) {
  // The text shows the installation alone, while the installer first updates the package database
  // and installs once that has succeeded.
  return {"miktex packages install " + join(packages, " "),
          InstallStep{bin / "miktex",
                      {"packages", "update-package-database"},
                      {install_step(bin / "miktex", {"packages", "install"}, packages)}}};
}

InstallRoute tlmgr_route(const Path& bin, const Path& database, const Names& packages) {
  const InstallStep step = install_step(bin / "tlmgr", {"install"}, packages);
  // Whether the database's folder is writable decides if the user can install unaided. If not, and
  // there is no pkexec, the route has no installer but still shows its command.
  return {"tlmgr install " + join(packages, " "),
          is_writable(database.parent_path()) ? step : with_privileges(step)};
}

/// Debian's TeX Live has no database, and its tlmgr can't install.
InstallRoute debian_route(const Names& packages) {
  const auto holders = apt_tex_packages();
  std::set<std::string> needed;
  for (const std::string& package : packages) {
    // Packages that apt's list doesn't cover are passed over; if that leaves none, the route is
    // empty.
    if (const auto found = holders.find(package); found != holders.end()) {
      needed.insert(found->second);
    }
  }
  return needed.empty() ? InstallRoute() : apt_install_route({needed.begin(), needed.end()});
}

}  // namespace

std::optional<MissingPackages> plan_missing_packages(const Path& bin, const Names& files,
                                                     Remembered<FileIndex>& index_cache) {
  const Names names = safe_package_names(files);
  if (names.empty()) return std::nullopt;
  const auto database = choose_database(bin);
  const auto index = index_cache.get(
      database.value_or(""), [&] { return database ? index_files(*database) : FileIndex(); });

  MissingPackages plan = name_packages(names, *index);
  // Returns the package names without a command or an installer.
  if (plan.unknown) return plan;
  // MiKTeX is asked about first because `choose_database` may have found a shared TeX Live on the
  // same system, which would lead to tlmgr.
  InstallRoute route = is_miktex_bin(bin) ? miktex_route(bin, plan.packages)
                       : database         ? tlmgr_route(bin, *database, plan.packages)
                                          : debian_route(plan.packages);
  plan.command = std::move(route.command);
  plan.installer = std::move(route.installer);
  return plan;
}

}  // namespace orvu
