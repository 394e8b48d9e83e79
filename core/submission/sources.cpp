/*
 * Finds the files that a package needs, from two sides. `read_recorder_inputs` reads the names
 * that the last build recorded, and `scan_sources` starts with such a set and adds what the
 * sources name. The scan works through a stack of files, beginning with the main text that it is
 * given; includes, styles and classes are read in turn, while images and bibliographies are only
 * listed. Names are resolved against the main file's folder, as TeX does, not against the file
 * that holds them.
 */
#include "submission/sources.h"

#include <algorithm>

#include "base/text.h"
#include "compile/warm_pool.h"
#include "platform/files.h"
#include "project/paths.h"
#include "submission/source_lines.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

using Names = std::vector<std::string_view>;

// Applies to recorded names only. A build reads back its own .aux and .toc files, which the next
// run makes again.
bool is_private_or_generated(std::string_view path) {
  return path.empty() || path.starts_with(".orvu") || path.starts_with(".git/") ||
         is_one_of(Path(path).extension().native(), {".aux", ".bbl", ".out", ".toc"});
}

/// The first file that is `name` below `base`, as it stands or with one of `extensions`.
std::optional<std::string> resolve_package_file(const BuildPaths& paths, const Path& base,
                                                std::string_view name, const Names& extensions) {
  const auto path = try_normalize_relative_path((base / name).native());
  if (!path) return std::nullopt;
  // The exact name wins over any extension, and the extensions are tried in the order given: `fig`
  // finds "fig.pdf" before "fig.png".
  if (is_file(paths.project / *path)) return *path;
  for (const std::string_view extension : extensions) {
    std::string candidate = path->native() + std::string(extension);
    if (is_file(paths.project / candidate)) return candidate;
  }
  return std::nullopt;
}

/// Looks where a build does: beside the main file, then at the top of the project.
std::optional<std::string> resolve_source(const BuildPaths& paths, std::string_view name,
                                          const Names& extensions) {
  const auto beside_main = resolve_package_file(paths, paths.main.parent_path(), name, extensions);
  return beside_main ? beside_main : resolve_package_file(paths, "", name, extensions);
}

// "url, listings," gives "url" and "listings". The items are views into the lists, so the scanned
// code has to outlive them.
Names list_items(const Names& lists) {
  Names items;
  for (const std::string_view list : lists) {
    for (const std::string_view item : split(list, ",")) {
      if (!is_blank(item)) items.push_back(trim(item));
    }
  }
  return items;
}

Names graphics_folders(std::string_view code) {
  // The empty entry stands for the main file's own folder, which is tried first. From
  // "{./figs/}{img/}" follow "./figs/" and "img/"; the empty piece after the last "}" has no "{"
  // and is dropped.
  Names folders = {""};
  for (const std::string_view groups : command_arguments(code, {"graphicspath"})) {
    for (const std::string_view group : split(groups, "}")) {
      const auto opened = split_once(group, "{");
      if (opened) folders.push_back(opened->second);
    }
  }
  return folders;
}

class SourceScanner {
 public:
  SourceScanner(const BuildPaths& paths, PackagePaths known)
      : paths_(paths), scan_{.files = std::move(known)} {}

  SourceScan run(std::string_view main_text) {
    scan_.files.insert(paths_.main);
    // Keeps files that include each other from being read forever, and the main file from being
    // read from disk in place of `main_text`.
    PackagePaths visited = {paths_.main};
    scan_file(paths_.main, main_text);
    while (!pending_.empty()) {
      const std::string path = std::move(pending_.back());
      pending_.pop_back();
      // A file that leads outside stays in `files` but isn't read, so the caller still has to
      // check each path.
      if (!visited.insert(path).second || !lies_in_project(paths_, path)) continue;
      // A file that can't be read counts as empty here and draws no warning.
      scan_file(path, try_read_file(paths_.project / path).value_or(""));
    }
    return std::move(scan_);
  }

 private:
  void scan_file(const std::string& path, std::string_view text) {
    file_ = path;
    // Comments are gone and verbatim text is blank, so an `\input` that is only shown or commented
    // out isn't followed. The views below point into this string.
    const std::string code = source_code(text);
    for (const auto name : command_arguments(code, {"input", "include", "subfile"})) {
      if (!follow(resolve_include(paths_, name))) {
        warn("{} includes {}, which isn't in the project.", name);
      }
    }
    const Names folders = graphics_folders(code);
    for (const auto name : command_arguments(code, {"includegraphics"})) add_image(name, folders);
    for (const auto name : command_arguments(code, {"lstinputlisting", "verbatiminput"})) {
      add(resolve_source(paths_, name, {}));
    }
    add_bibliography(code);
    add_styles(code);
  }

  void add_image(std::string_view name, const Names& folders) {
    // A colon at index 1 marks a drive letter, as in "C:/a.png".
    if (name.starts_with('/') || name.find(':') == 1) {
      return warn(
          "{} loads {} with an absolute path. Journals and arXiv can't see that file. "
          "Move it into the project.",
          name);
    }
    const Names extensions = {".pdf", ".png", ".jpg", ".jpeg", ".eps", ".ps", ".svg"};
    for (const std::string_view folder : folders) {
      // For "text/main.tex", the folder "./figs/" and the image "plot", this tries
      // "text/figs/plot" and then "text/figs/plot.pdf" and so on.
      const Path base = paths_.main.parent_path() / trim_characters(folder, "/");
      if (add(resolve_package_file(paths_, base, name, extensions))) return;
    }
    // The build may have found the image in a place that isn't searched here. If a known file has
    // the same stem, as "art/logo.pdf" has for `logo`, there is no warning.
    const auto has_same_stem = [&](const Path& file) { return file.stem() == Path(name).stem(); };
    if (std::ranges::none_of(scan_.files, has_same_stem)) {
      warn("{} loads the image {}, which isn't in the project.", name);
    }
  }

  void add_bibliography(std::string_view code) {
    for (const auto name :
         list_items(command_arguments(code, {"bibliography", "addbibresource"}))) {
      // Set even if no .bib file is found, so the caller learns that a bibliography is wanted.
      scan_.names_bibliography = true;
      add(resolve_source(paths_, name, {".bib"}));
    }
    for (const auto name : command_arguments(code, {"bibliographystyle"})) {
      add(resolve_source(paths_, std::string(name) + ".bst", {}));
    }
  }

  /// A precompiled preamble hides these from the recorder, so they are followed too.
  void add_styles(std::string_view code) {
    for (const auto name : list_items(command_arguments(code, {"usepackage", "RequirePackage"}))) {
      scan_.uses_biblatex |= name == "biblatex";
      // The extension is part of the name here, so a file called "url" isn't mistaken for
      // "url.sty". Most packages belong to the distribution and resolve to nothing, which is no
      // error.
      follow(resolve_source(paths_, std::string(name) + ".sty", {}));
    }
    for (const auto name :
         command_arguments(code, {"documentclass", "LoadClass", "LoadClassWithOptions"})) {
      follow(resolve_source(paths_, std::string(name) + ".cls", {}));
    }
  }

  bool add(const std::optional<std::string>& path) {
    if (path) scan_.files.insert(*path);
    return path.has_value();
  }

  // Unlike `add`, this also queues the file to be scanned. A file may be queued repeatedly; `run`
  // drops the repeats.
  bool follow(const std::optional<std::string>& path) {
    if (path) pending_.push_back(*path);
    return add(path);
  }

  /// Styles and classes name files of the distribution, and definitions name their parameters.
  void warn(fmt::format_string<const std::string&, std::string_view&> text, std::string_view name) {
    // A name such as "#1" is a parameter, not a file.
    if (file_.ends_with(".sty") || file_.ends_with(".cls") || contains(name, "#")) return;
    // `format_string` was checked for a `const std::string&`, so the argument has to be const too.
    scan_.warnings.push_back(fmt::format(text, std::as_const(file_), name));
  }

  const BuildPaths& paths_;
  SourceScan scan_;
  std::vector<std::string> pending_;
  std::string file_;
};

}  // namespace

namespace {

/// With shell escape, `\input|"kpsewhich …"` reads what a command prints, and the recorder names
/// the command as it would a file: a program's name, blanks and arguments.
bool names_command(std::string_view line, const Path& file) {
  // "kpsewhich x.pdf" is taken for a command, but a file whose name has a blank is kept as long as
  // it exists.
  return !line.starts_with('/') && !line.starts_with("./") && !line.starts_with("../") &&
         contains(line, " ") && !entry_exists(file);
}

}  // namespace

// Answers an empty set if there is no record.
PackagePaths read_recorder_inputs(const BuildPaths& paths) {
  // File names are bytes, whatever their encoding.
  const std::string record = try_read_file(paths.job_file(".fls")).value_or("");
  PackagePaths inputs;
  // TeX writes names as it was given them, so "./x" and "../x" are relative to where it ran.
  Path folder = paths.working_folder();
  for (std::string_view line : split_lines(record)) {
    // Later relative names count from this folder, until another PWD line replaces it.
    if (consume_prefix(line, "PWD ")) folder = line;
    if (!consume_prefix(line, "INPUT ")) continue;
    const Path file =
        line == warm_input_name ? paths.shadow_main() : (folder / line).lexically_normal();
    if (!is_inside(file, paths.project) || names_command(line, file)) continue;
    // Files in the shadow get the path they have below it, so "ch/one.tex" there and in the
    // project become one entry. The shadow is tested first, since the project's path would
    // otherwise be used for a shadow inside it.
    const Path& top = is_inside(file, paths.shadow) ? paths.shadow : paths.project;
    std::string path = path_to_slash_string(file.lexically_relative(top));
    if (!is_private_or_generated(path)) inputs.insert(std::move(path));
  }
  return inputs;
}

bool lies_in_project(const BuildPaths& paths, const Path& path) {
  return stays_inside(paths.project / path, paths.project);
}

std::optional<std::string> resolve_include(const BuildPaths& paths, std::string_view name) {
  return resolve_source(paths, name, {".tex"});
}

SourceScan scan_sources(const BuildPaths& paths, std::string_view main_text, PackagePaths known) {
  return SourceScanner(paths, std::move(known)).run(main_text);
}

}  // namespace orvu
