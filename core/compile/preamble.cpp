/*
 * Cuts a document's preamble off its body and computes the fingerprints that tell whether
 * something made from that preamble is still current. pdflatex_fingerprint describes the installed
 * program and its format. preamble_fingerprint takes such an identity, adds the preamble, lets
 * InputFollower add the files it reads, and then adds the styles and classes lying in the folders.
 */
#include "compile/preamble.h"

#include <algorithm>
#include <set>

#include "base/tex_comment.h"
#include "base/text.h"
#include "compile/fingerprint.h"
#include "platform/folders.h"
#include "tex/command_scanner.h"
#include "tex/environment.h"

namespace orvu {
namespace {

// The preamble is depth 0, so files up to four levels below it are added, but what a file on the
// fourth level reads is not.
constexpr int max_input_depth = 4;

/// Adds the files that a text reads to a fingerprint.
class InputFollower {
 public:
  InputFollower(Fingerprint& fingerprint, const std::vector<Path>& folders)
      : fingerprint_(fingerprint), folders_(folders) {}

  void follow(std::string_view text, int depth) {
    if (depth == max_input_depth) return;
    for (const std::string_view name : command_arguments(text, {"input", "include"})) {
      const std::string as_written(name);
      std::vector candidates = {as_written + ".tex", as_written};
      // "defs" is looked up as defs.tex and then defs, but "plot.tikz" as plot.tikz first and then
      // plot.tikz.tex.
      if (Path(name).has_extension()) std::ranges::reverse(candidates);
      add(name, candidates, depth);
    }
    follow_styles(command_arguments(text, {"usepackage", "RequirePackage"}), ".sty", depth);
    follow_styles(command_arguments(text, {"documentclass", "LoadClass"}), ".cls", depth);
  }

 private:
  // One argument can name several packages: "amsmath, kit/own" gives amsmath.sty and kit/own.sty.
  void follow_styles(const std::vector<std::string_view>& lists, const char* extension, int depth) {
    for (const std::string_view list : lists) {
      for (const std::string_view name : split(list, ",")) {
        add(name, {std::string(trim(name)) + extension}, depth);
      }
    }
  }

  // The name is added even if no folder has the file, and the contents join once it turns up.
  void add(std::string_view name, const std::vector<std::string>& candidates, int depth) {
    fingerprint_.add(name);
    const auto file = find_in_folders(folders_, candidates);
    // A file's contents are added once, which also ends the recursion when a file inputs itself.
    if (!file || !visited_.insert(*file).second) return;
    const std::string contents = try_read_file(*file).value_or("");
    fingerprint_.add(contents);
    follow(contents, depth + 1);
  }

  Fingerprint& fingerprint_;
  const std::vector<Path>& folders_;
  std::set<Path> visited_;
};

std::string modified_text(const FileInfo& file) {
  // A time before the clock's epoch counts as 0.
  return std::to_string(std::max(file.modified, SystemTime()).time_since_epoch().count());
}

}  // namespace

// The result is a view into `text` and is valid only as long as that is.
std::optional<std::string_view> split_preamble(std::string_view text) {
  for (const std::string_view line : split_lines(text)) {
    const size_t at = cut_tex_comment(line).find(begin_document);
    // The line points into `text`, so the view runs from the start of the text to the match and
    // keeps the line endings between.
    if (at != line.npos) return std::string_view(text.data(), line.data() + at);
  }
  return std::nullopt;
}

std::string pdflatex_fingerprint(const Path& bin) {
  // Links are resolved first because the format is looked for relative to the real program: from
  // T/bin/arch/pdftex, the path below leads to T/texmf-var.
  const Path program = try_canonical_path(bin / "pdflatex").value_or(bin / "pdflatex");
  std::string identity = program.native();
  if (const auto file = file_info(program)) {
    identity += fmt::format(":{}:{}", file->size, modified_text(*file));
  }
  // An update of TeX's packages leaves the program alone but makes its format anew. These are the
  // format's places in a system's own TeX Live and in one installed by hand.
  for (const Path& tree : {Path("/var/lib/texmf"), program.parent_path() / "../../texmf-var"}) {
    if (const auto format = file_info(tree / "web2c/pdftex/pdflatex.fmt")) {
      identity += ":" + modified_text(*format);
    }
  }
  return identity;
}

std::string preamble_fingerprint(std::string_view identity, std::string_view preamble,
                                 const std::vector<Path>& folders) {
  Fingerprint fingerprint;
  fingerprint.add(identity).add(preamble);
  // The follower writes into this same fingerprint, so its files come after the identity and the
  // preamble.
  InputFollower(fingerprint, folders).follow(preamble, 0);
  for (const Path& folder : folders) {
    for (const FolderEntry& entry : try_list_folder(folder)) {
      // This catches styles that the preamble doesn't name itself, such as one loaded by a package
      // from outside `folders`.
      if (!is_one_of(Path(entry.name).extension().native(), {".sty", ".cls"})) continue;
      fingerprint.add(entry.name).add_file(folder / entry.name);
    }
  }
  return fingerprint.hex();
}

}  // namespace orvu
