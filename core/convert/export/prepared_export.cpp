#include "convert/export/prepared_export.h"

#include <set>

#include "base/tex_comment.h"
#include "base/text.h"
#include "convert/export/bibliography_items.h"
#include "convert/export/document_language.h"
#include "convert/export/tree_rewrites.h"
#include "pandoc/tree.h"
#include "pandoc/warnings.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "project/paths.h"

namespace orvu {
namespace {

/// Commands and environments whose loss changes nothing a reader of the export would see.
constexpr std::string_view unreported_commands[] = {
    "maketitle", "bibliographystyle", "bibliography", "bibitem", "newblock", "printbibliography",
    "addbibresource", "nocite", "label", "newpage", "clearpage", "cleardoublepage", "pagebreak",
    "nopagebreak", "newline", "linebreak", "centering", "raggedright", "raggedleft", "noindent",
    "indent", "vspace", "vfill", "hfill", "hspace", "smallskip", "medskip", "bigskip", "par",
    "tableofcontents", "listoffigures", "listoftables", "frontmatter", "mainmatter", "backmatter",
    "appendix", "pagestyle", "thispagestyle", "pagenumbering", "setlength", "addtolength",
    "setcounter", "addtocounter", "hypersetup", "graphicspath", "protect", "sloppy", "fussy",
    "onecolumn", "twocolumn", "phantomsection", "relax", "selectlanguage", "small", "footnotesize",
    "scriptsize", "tiny", "normalsize", "large", "Large", "LARGE", "huge", "Huge", "bfseries",
    "itshape", "normalfont", "ttfamily", "sffamily", "rmfamily", "IEEEoverridecommandlockouts",
    "IEEEpeerreviewmaketitle", "keywords", "ccsdesc", "settopmatter", "acmConference",
    "copyrightyear", "acmYear", "setcopyright", "acmDOI", "acmISBN", "titlerunning",
    "authorrunning", "institute", "and", "AND", "texttt",
    // Pandoc reports the end of every environment it skipped, and the hand-written bibliography,
    // which the export keeps; the group comes from the prelude's own equation environment.
    "end", "thebibliography", "bgroup", "egroup"};

constexpr std::string_view missing_include_label = "included files Orvu couldn't find";

/// Pandoc takes a name that starts with "-" for an option.
std::string as_argument(std::string name) {
  return name.starts_with('-') ? "./" + name : name;
}

/// A ":" in a folder's name would split it in two.
std::string resource_path(const Path& main_folder, const Path& project) {
  std::vector<std::string> folders;
  for (const Path& folder : {main_folder, project}) {
    if (!contains(folder.native(), ":")) folders.push_back(folder.native());
  }
  return "--resource-path=" + join(folders, ":");
}

/// The key under which a skipped piece of LaTeX is counted; empty for none.
std::string lost_key(std::string_view skipped) {
  skipped = trim(skipped);
  if (consume_prefix(skipped, "\\begin{")) {
    return std::string(trim(skipped.substr(0, skipped.find('}'))));
  }
  if (!skipped.starts_with('\\') || skipped.size() < 2) return {};
  size_t end = 1;
  while (end < skipped.size() && (is_ascii_letter(skipped[end]) || skipped[end] == '@')) ++end;
  if (end > 1) return std::string(skipped.substr(0, end));
  if (is_whitespace(static_cast<unsigned char>(skipped[1]))) return {};
  return std::string(skipped.substr(0, 2));
}

bool is_reported(std::string_view key) {
  if (is_one_of(key, {"\\\\", "\\,", "\\;", "\\!", "\\ ", "\\/", "\\-"})) return false;
  const std::string_view name = trim_characters(key, "\\");
  if (name.starts_with('@')) return false;
  for (const std::string_view unreported : unreported_commands) {
    if (name == unreported) return false;
  }
  return true;
}

std::string lost_label(const std::string& key) {
  if (is_one_of(key, {"tikzpicture", "pgfpicture", "axis"})) return "TikZ pictures";
  if (is_one_of(key, {"lstlisting", "minted"})) return "code listings with highlighting";
  if (is_one_of(key, {"algorithm", "algorithmic", "algorithm2e"})) return "algorithms";
  if (is_one_of(key, {"\\input", "\\include", "\\subfile"}))
    return std::string(missing_include_label);
  if (key.starts_with('\\')) return key;
  return key + " environments";
}

/// "chapter.tex line 12 column 3" reads as "chapter.tex, line 12".
std::optional<std::string> location_of(std::string_view position) {
  const auto parts = split_once(position, " line ");
  if (!parts) return std::nullopt;
  const auto words = split_words(parts->second);
  if (words.empty()) return std::nullopt;
  return fmt::format("{}, line {}", trim(parts->first), words.front());
}

struct SkippedPiece {
  std::string label;
  std::string_view text;
  std::optional<std::string_view> position;
};

/// "Skipped '\foo' at a.tex line 3 column 1", or "Could not load include file 'x.tex' at ...".
std::optional<SkippedPiece> read_skipped(std::string_view message) {
  const bool include = consume_prefix(message, "Could not load include file ");
  if (!include && !consume_prefix(message, "Skipped '")) return std::nullopt;

  SkippedPiece piece;
  const size_t at = message.rfind(include ? " at " : "' at ");
  if (at == std::string_view::npos) {
    piece.text = trim_characters(message, "'");
  } else {
    piece.text = message.substr(0, at);
    piece.position = message.substr(at + (include ? 4 : 5));
  }
  if (include) {
    // Pandoc also looks for the packages that the preamble loads, and most are no files of the
    // project.
    if (piece.text.ends_with(".sty") || piece.text.ends_with(".cls")) return std::nullopt;
    piece.label = std::string(missing_include_label);
    return piece;
  }
  const std::string key = lost_key(piece.text);
  if (key.empty() || !is_reported(key)) return std::nullopt;
  piece.label = lost_label(key);
  return piece;
}

/// Where Pandoc's "line 3 column 24" stands in `text`. Pandoc counts characters, not bytes, and
/// a tab takes it to the column after the next multiple of four.
std::optional<size_t> offset_of(std::string_view text, size_t line, size_t column) {
  size_t at = 0;
  for (size_t number = 1; number < line; ++number) {
    at = text.find('\n', at);
    if (at == text.npos) return std::nullopt;
    ++at;
  }
  for (size_t reached = 1; reached < column && at < text.size() && text[at] != '\n';) {
    const char c = text[at++];
    if (c == '\t') {
      reached = (reached - 1) / 4 * 4 + 5;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // A character's continuation bytes follow its first.
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      ++reached;
    }
  }
  return at;
}

/// The text of `file` when it is the main file or one that its preamble reads.
std::optional<std::string_view> preamble_source(std::string_view file, const MainSource& main) {
  if (file == main.name) return main.text;
  const auto read = std::ranges::find(main.preamble_files, file, &PreambleInput::name);
  if (read == main.preamble_files.end()) return std::nullopt;
  return read->text;
}

/// Whether a piece that ends at `position` ("main.tex line 3 column 24") stands in the preamble of
/// `main` or of a file that it reads, outside every argument, or in a package of the project: a
/// package's settings, which shape the PDF's pages and hold no words. What a title page command
/// such as \title holds is in braces, and is the writer's.
bool is_preamble_setting(std::string_view position, const MainSource& main) {
  const auto parts = split_once(position, " line ");
  if (!parts) return false;
  // The project's own packages and classes hold nothing but settings and definitions.
  const std::string_view file = trim(parts->first);
  if (file.ends_with(".sty") || file.ends_with(".cls")) return true;
  const auto source = preamble_source(file, main);
  if (!source) return false;
  const auto words = split_words(parts->second);
  const auto line = words.empty() ? std::nullopt : parse_number<size_t>(words.front());
  const auto column = words.size() >= 3 && words[1] == "column" ? parse_number<size_t>(words[2])
                                                                : std::optional<size_t>(1);
  if (!line || !column) return false;

  const std::string code = strip_tex_comments(*source);
  const auto end = offset_of(code, *line, *column);
  if (!end || *end > preamble_part(code).size()) return false;
  int depth = 0;
  for (size_t i = 0; i < *end; ++i) {
    if (code[i] == '\\') {
      ++i;
    } else if (code[i] == '{') {
      ++depth;
    } else if (code[i] == '}') {
      --depth;
    }
  }
  return depth <= 0;
}

}  // namespace

std::vector<std::string> read_graphics_paths(std::string_view source) {
  const std::string text = strip_tex_comments(source);
  std::vector<std::string> folders;
  const size_t start = text.find("\\graphicspath");
  if (start == std::string::npos) return folders;

  int depth = 0;
  std::string folder;
  for (size_t i = start + std::string_view("\\graphicspath").size(); i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      if (++depth == 2) folder.clear();
    } else if (c == '}') {
      if (depth == 2) {
        const std::string_view trimmed = trim(folder);
        if (!trimmed.empty()) folders.emplace_back(trimmed);
        depth = 1;
      } else if (--depth <= 0) {
        break;
      }
    } else if (depth == 2) {
      folder += c;
    } else if (depth == 0 && !is_whitespace(static_cast<unsigned char>(c))) {
      break;
    }
  }
  return folders;
}

std::vector<LostConstruct> collect_lost_constructs(std::string_view log, const MainSource& main) {
  std::vector<LostConstruct> lost;
  // Pandoc says some things twice; the same piece at the same place is one loss.
  std::set<std::pair<std::string, std::string>> seen;
  for (const PandocLogEntry& entry : parse_pandoc_log(log)) {
    const auto piece = read_skipped(entry.text);
    if (!piece || (piece->position && is_preamble_setting(*piece->position, main))) continue;
    if (piece->position &&
        !seen.emplace(std::string(piece->text), std::string(*piece->position)).second) {
      continue;
    }
    auto known = std::ranges::find(lost, piece->label, &LostConstruct::label);
    if (known != lost.end()) {
      ++known->count;
    } else {
      lost.push_back(
          {piece->label, 1, piece->position ? location_of(*piece->position) : std::nullopt});
    }
  }
  return lost;
}

PreparedExport prepare_export(const PandocRun& run, const Path& project, std::string_view root,
                              const Path& scratch) {
  Path relative;
  try {
    relative = normalize_relative_path(root);
  } catch (const Error& error) {
    throw Error("{}: {}", root, error.what());
  }
  const Path main_file = project / relative;
  const std::string text = read_text_file(main_file);

  PreparedExport prepared;
  prepared.project = project;
  prepared.main_folder = main_file.has_parent_path() ? main_file.parent_path() : project;
  prepared.main_name = lossy_utf8(main_file.filename().native());

  // Pandoc runs the entries of a hand-written bibliography together, or gives the width argument
  // a paragraph of its own; read before the main file, this ends a paragraph at each entry. It
  // also marks the equations that get a number, and drops the rules between table rows.
  create_folders(scratch);
  const Path prelude = scratch / "prelude.tex";
  write_scratch_file(prelude, fmt::format("\\newcommand{{\\bibitem}}[2][]{{\\par}}\n{}{}",
                                          numbered_prelude, table_rules_prelude));

  PandocOutput read =
      run_pandoc(run,
                 {prelude.string(), as_argument(prepared.main_name), "--from=latex", "--to=json",
                  "--verbose", resource_path(prepared.main_folder, project)},
                 prepared.main_folder);
  prepared.document = parse_pandoc_document(read.output);
  if (contains(text, "\\begin{thebibliography}") ||
      contains(read.log, "\\begin{thebibliography}") || contains(read.log, "\\bibitem")) {
    prepared.bib_items = find_bib_items(main_file, text, prepared.main_folder);
  }
  // A preamble may keep its settings in files of its own.
  const PreambleInputs preamble = read_preamble_inputs(prepared.main_folder, text);
  prepared.graphics_paths = read_graphics_paths(preamble.main_text);
  prepared.language = document_language(preamble.main_text);
  prepared.lost =
      collect_lost_constructs(read.log, {as_argument(prepared.main_name), text, preamble.files});
  prepared.inner_table_rules =
      find_inner_table_rules(prepared.main_folder, prepared.main_name, text);
  return prepared;
}

}  // namespace orvu
