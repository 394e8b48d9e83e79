/*
 * Turns a journal's author kit into a stored template without running TeX. import_class_template
 * gathers the selected files in a fixed order, sorts them by extension, and adds the images that a
 * class or style file names. It then settles on one class file and at most one bibliography style,
 * asking the sample documents when there are several, and scans the class text for its description
 * and options. The order from gather decides wherever the first match wins. The size check comes
 * before stage_template, whose callback copies the files side by side into the target folder.
 */
#include "templates/class_kit.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "platform/folders.h"
#include "templates/save_project.h"
#include "templates/template_files.h"
#include "templates/tex_source.h"

namespace orvu {
namespace {

// Kit files are copied into the template, images only if is_named_by finds them. Samples are read
// for hints and not copied, and Other is dropped.
enum class KitRole { Kit, Image, Sample, Other };

KitRole role_of(const Path& path) {
  const std::string extension = lower_extension(path);
  if (is_one_of(extension, {"cls", "sty", "bst", "bbx", "cbx", "clo", "def", "cfg", "fd", "vf",
                            "ttf", "otf", "pfb", "pfm", "afm", "tfm", "map", "enc"})) {
    return KitRole::Kit;
  }
  // A PDF may be a logo or the kit's manual, so its extension alone doesn't get it copied.
  if (is_one_of(extension, {"png", "jpg", "jpeg", "pdf", "eps", "svg"})) return KitRole::Image;
  if (is_one_of(extension, {"tex", "ltx"})) return KitRole::Sample;
  return KitRole::Other;
}

// The depth counts the names below the chosen folder: a.cls in it has 1, sub/a.cls has 2. A file
// that was itself chosen has 0 and so sorts first.
struct KitEntry {
  size_t depth;
  Path path;
};

// Comparing name by name keeps a folder's files together. As plain strings a-b/x would come before
// a/x, because "-" sorts before "/"; by names a comes before a-b.
bool comes_before(const KitEntry& a, const KitEntry& b) {
  if (a.depth != b.depth) return a.depth < b.depth;
  return std::lexicographical_compare(
      a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
      [](const Path& x, const Path& y) { return x.native() < y.native(); });
}

std::vector<KitEntry> gather(const std::vector<Path>& selection) {
  std::vector<KitEntry> entries;
  for (const Path& chosen : selection) {
    const FileInfo info = accessing(chosen, [&] { return read_file_info(chosen); });
    if (info.kind == FileKind::Folder) {
      for (const FolderFile& file : collect_folder_files(chosen, skip_kit_folder)) {
        const auto depth = static_cast<size_t>(std::distance(file.path.begin(), file.path.end()));
        entries.push_back({depth, chosen / file.path});
      }
    } else if (info.kind == FileKind::File) {
      entries.push_back({0, chosen});
    }
  }
  std::ranges::stable_sort(entries, comes_before);
  return entries;
}

struct ClassText {
  Path folder;
  std::string text;
};

// The image must lie beside the file that names it, either in full, as logo.pdf, or as {logo}, the
// way \includegraphics can leave out the extension. The bare stem isn't enough, since an image
// a.png would then match nearly any text.
bool is_named_by(const Path& image, const std::vector<ClassText>& texts) {
  const std::string name = file_name_text(image);
  const std::string braced = "{" + file_stem_text(image) + "}";
  return std::ranges::any_of(texts, [&](const ClassText& text) {
    return text.folder == image.parent_path() &&
           (contains(text.text, name) || contains(text.text, braced));
  });
}

std::optional<std::string> sample_text(const Path& sample) {
  try {
    return read_text_limited(sample);
  } catch (const Error&) {
    return std::nullopt;  // A sample only helps to choose; one that can't be read doesn't.
  }
}

// Needs at least one class. The first sample whose document class is in the kit decides; a sample
// that uses article, say, is passed over if the kit has no article.cls. Failing that, the first in
// gather's order wins.
Path choose_class_file(const std::vector<Path>& classes, const std::vector<Path>& samples) {
  if (classes.size() == 1) return classes.front();
  for (const Path& sample : samples) {
    const auto text = sample_text(sample);
    const auto wanted = text ? document_class(*text) : std::nullopt;
    if (!wanted) continue;
    const auto found = std::ranges::find_if(
        classes, [&](const Path& file) { return file_stem_text(file) == *wanted; });
    if (found != classes.end()) return *found;
  }
  return classes.front();
}

std::optional<std::string> choose_style(const std::vector<std::string>& styles,
                                        const std::vector<Path>& samples,
                                        std::string_view class_name) {
  if (styles.empty()) return std::nullopt;
  if (styles.size() == 1) return styles.front();
  for (const Path& sample : samples) {
    const auto text = sample_text(sample);
    if (!text) continue;
    // A \bibliographystyle that is commented out must not decide.
    const std::string stripped = strip_tex_comments(*text);
    const auto named = find_command_argument(stripped, "\\bibliographystyle");
    if (named && std::ranges::find(styles, *named) != styles.end()) return std::string(*named);
  }
  // With no hint from the samples, a style is taken only if it alone resembles the class. For
  // class foo, the styles foo-num and plain give foo-num, while foo-num and foo-year give no
  // answer.
  const std::string lowered_class = ascii_lower(class_name);
  std::vector<std::string> akin;
  for (const std::string& style : styles) {
    const std::string lowered = ascii_lower(style);
    if (contains(lowered, lowered_class) || contains(lowered_class, lowered)) akin.push_back(style);
  }
  return akin.size() == 1 ? std::optional(akin.front()) : std::nullopt;
}

TemplateError no_class_file(const std::vector<Path>& selection) {
  if (selection.size() == 1 && is_folder(selection.front())) {
    return TemplateError::message(
        fmt::format("{} has no .cls file. Pick the folder from the journal's author kit.",
                    file_name_text(selection.front())));
  }
  return TemplateError::message(
      "The selection has no .cls file. Pick the .cls file or the folder from the journal's author "
      "kit.");
}

bool is_date(std::string_view word) {
  return !word.empty() && is_ascii_digit(static_cast<unsigned char>(word.front())) &&
         word.find_first_of("/-") != word.npos;
}

// "v1.8b" passes as 1.8b, while "version" fails because no digit follows its v.
bool is_version(std::string_view word) {
  if (word.starts_with('v') || word.starts_with('V')) word.remove_prefix(1);
  if (word.empty() || !is_ascii_digit(static_cast<unsigned char>(word.front()))) return false;
  return std::ranges::all_of(word, [](char c) {
    return is_ascii_alphanumeric(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

// Bytes from 0x80 up don't count, so the parts of a UTF-8 letter are kept.
bool is_punctuation(char c) {
  return !is_ascii_alphanumeric(static_cast<unsigned char>(c)) &&
         !is_whitespace(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
}

bool is_lowercase_hex_digit(char c) {
  return is_ascii_digit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
}

/// `text` without the control sequences that only TeX expands, such as "\RCSdate, \@journal",
/// and without the punctuation that stood beside them. Braces go too; "\&" is its character, and
/// TeX's "^^J" (or "^^0a") a line break, which reads as a blank.
std::string without_macros(std::string_view text) {
  // Stands for a macro between the two passes. is_punctuation accepts this character too, so
  // skipping the punctuation after one macro must stop at the next mark, or that macro would be
  // swallowed unhandled.
  constexpr char dropped = '\x01';
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (text.substr(at).starts_with("^^") && at + 2 < text.size()) {
      // TeX takes two lower-case hex digits as one code, so ^^0a uses four characters and ^^J
      // three. A "^^" at the very end stays as text.
      const bool hex = at + 3 < text.size() && is_lowercase_hex_digit(text[at + 2]) &&
                       is_lowercase_hex_digit(text[at + 3]);
      kept += ' ';
      at += hex ? 4 : 3;
      continue;
    }
    if (c != '\\') {
      if (c != '{' && c != '}') kept += c;
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() &&
           (is_ascii_letter(static_cast<unsigned char>(text[end])) || text[end] == '@')) {
      ++end;
    }
    if (end > at + 1) {
      kept += dropped;
      at = end;
    } else {
      if (end < text.size()) kept += text[end];
      at = end + 1;
    }
  }

  // For "Foo (\x) bar", the step back from the mark drops the bracket and the blank, puts the
  // blank back, and the closing bracket is then skipped, leaving "Foo  bar". The extra blank goes
  // when the caller splits the words.
  std::string readable;
  for (size_t at = 0; at < kept.size(); ++at) {
    if (kept[at] != dropped) {
      readable += kept[at];
      continue;
    }
    // The punctuation before the macro, blanks between them allowed, goes with it.
    size_t punctuation = readable.size();
    while (punctuation > 0 &&
           (is_punctuation(readable[punctuation - 1]) ||
            is_whitespace(static_cast<unsigned char>(readable[punctuation - 1])))) {
      --punctuation;
    }
    std::string blanks;
    for (size_t i = punctuation; i < readable.size(); ++i) {
      if (!is_punctuation(readable[i])) blanks += readable[i];
    }
    readable.resize(punctuation);
    // Without a blank here, Foo\x/Bar would run together as FooBar.
    readable += blanks.empty() ? " " : blanks;
    while (at + 1 < kept.size() && is_punctuation(kept[at + 1]) && kept[at + 1] != dropped) ++at;
  }
  return readable;
}

// A name with #, a backslash or braces is put together by a macro, such as #1, and isn't one a
// user could pass.
bool is_usable_option(std::string_view name) {
  return !name.empty() && name.find_first_of(" #\\{}") == name.npos;
}

}  // namespace

std::optional<std::string> read_class_description(std::string_view class_text) {
  const std::string text = strip_tex_comments(class_text);
  const size_t at = text.find("\\ProvidesClass");
  if (at == text.npos) return std::nullopt;
  // 14 is the length of \ProvidesClass with its backslash.
  const auto name = read_delimited_group(std::string_view(text).substr(at + 14), '{', '}');
  const auto details = name ? read_delimited_group(name->rest, '[', ']') : std::nullopt;
  if (!details) return std::nullopt;
  const std::string readable = without_macros(details->inside);
  // "2020/01/31 v1.2 Foo class" becomes "Foo class". Either word may be missing, but a date is
  // looked for only before a version.
  auto words = split_words(readable);
  auto start = words.begin();
  if (start != words.end() && is_date(*start)) ++start;
  if (start != words.end() && is_version(*start)) ++start;
  const std::string joined = join(std::vector(start, words.end()), " ");
  std::string_view described = trim(joined);
  // Trimming dashes can bare blanks with more dashes behind them: "- -- Foo" takes two rounds to
  // become "Foo". A text of dashes alone ends up empty and gives no description.
  while (!described.empty() && (described.front() == '-' || described.back() == '-')) {
    described = trim(trim_characters(described, "-"));
  }
  return described.empty() ? std::nullopt : std::optional<std::string>(described);
}

std::vector<std::string> read_class_options(std::string_view class_text) {
  const std::string text = strip_tex_comments(class_text);
  constexpr std::string_view command = "\\DeclareOption";
  std::vector<std::string> options;
  for (size_t at = text.find(command); at != text.npos; at = text.find(command, at)) {
    // Moving past the command before any continue keeps the search from finding the same place
    // again.
    at += command.size();
    std::string_view after = std::string_view(text).substr(at);
    // \DeclareOptionX may have a [...] and a <...> group before the name. Any other letter here
    // means a longer command with a different meaning.
    if (after.starts_with('X')) {
      after.remove_prefix(1);
      if (const auto group = read_delimited_group(after, '[', ']')) after = group->rest;
      if (const auto group = read_delimited_group(after, '<', '>')) after = group->rest;
    } else if (!after.empty() && is_ascii_letter(static_cast<unsigned char>(after.front()))) {
      continue;
    }
    // The starred form handles unknown options and has no name to list.
    if (trim_start(after).starts_with('*')) continue;
    const auto group = read_delimited_group(after, '{', '}');
    if (!group) continue;
    const std::string_view name = trim(group->inside);
    if (is_usable_option(name) && std::ranges::find(options, name) == options.end()) {
      options.emplace_back(name);
    }
  }
  return options;
}

TemplateInfo import_class_template(const Path& store, const std::vector<Path>& selection) {
  if (selection.empty()) {
    throw TemplateError::message(
        "Pick the class files or the folder from the journal's author kit.");
  }
  std::vector<Path> kit, images, samples;
  for (const auto& [depth, path] : gather(selection)) {
    switch (role_of(path)) {
      case KitRole::Kit: kit.push_back(path); break;
      case KitRole::Image: images.push_back(path); break;
      case KitRole::Sample: samples.push_back(path); break;
      case KitRole::Other: break;
    }
  }

  std::vector<ClassText> texts;
  for (const Path& file : kit) {
    if (is_one_of(lower_extension(file), {"cls", "sty"})) {
      // Comments are stripped so that an image named only in one isn't copied.
      texts.push_back({file.parent_path(), strip_tex_comments(read_text_limited(file))});
    }
  }
  for (const Path& image : images) {
    if (is_named_by(image, texts)) kit.push_back(image);
  }

  std::vector<Path> classes;
  std::ranges::copy_if(kit, std::back_inserter(classes),
                       [](const Path& file) { return lower_extension(file) == "cls"; });
  if (classes.empty()) throw no_class_file(selection);

  // Added up before stage_template, so a kit that is too large is refused before any copying.
  uint64_t total = 0;
  for (const Path& file : kit) {
    if (const auto info = file_info(file)) total += info->size;
  }
  if (total > max_template_bytes) {
    throw TemplateError::message(
        "The class files add up to more than 200 MB. Pick only the files the class needs.");
  }

  const Path chosen = choose_class_file(classes, samples);
  const std::string class_name = file_stem_text(chosen);
  const std::string class_text = read_text_limited(chosen);
  std::vector<std::string> styles;
  for (const Path& file : kit) {
    if (lower_extension(file) == "bst") styles.push_back(file_stem_text(file));
  }

  TemplateInfo info;
  info.name = class_name;
  info.description = read_class_description(class_text).value_or("");
  info.kind = TemplateKind::Class;
  info.class_name = class_name;
  info.class_options = read_class_options(class_text);
  info.bibliography_style = choose_style(styles, samples, class_name);
  return stage_template(store, std::move(info), [&](const Path& target) {
    // The kit's folders are flattened, so of a/foo.sty and b/foo.sty only the first in gather's
    // order is copied. Files nearer the top therefore win over deeper ones of the same name.
    std::set<std::string> taken;
    for (const Path& file : kit) {
      if (taken.insert(file_name_text(file)).second) copy_file_into(file, target / file.filename());
    }
  });
}

}  // namespace orvu
