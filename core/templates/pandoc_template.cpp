/*
 * Checks a Pandoc template's extension and body placeholder before the store is touched, then
 * stages its text under a fixed name.
 */
#include "templates/pandoc_template.h"

#include "base/text.h"
#include "platform/files.h"
#include "templates/template_files.h"
#include "templates/tex_source.h"

namespace orvu {

TemplateInfo import_pandoc_template(const Path& store, const Path& file) {
  const std::string name = file_name_text(file);
  if (!is_one_of(lower_extension(file), {"tex", "latex"})) {
    throw TemplateError::message(
        fmt::format("{} isn't a Pandoc LaTeX template. Pick a .latex or .tex file.", name));
  }
  const std::string text = read_text_limited(file);
  if (!contains(text, "$body$") && !contains(text, "${body}")) {
    throw TemplateError::message(fmt::format(
        "{} has no $body$ placeholder, so Pandoc can't use it. Pick a template made for Pandoc's "
        "LaTeX output.",
        name));
  }
  TemplateInfo info;
  info.name = file_stem_text(file);
  info.kind = TemplateKind::Pandoc;
  info.class_name = document_class(text);
  // A class such as "$documentclass$" is filled in only when Pandoc renders, so the template
  // records no class.
  if (info.class_name && contains(*info.class_name, "$")) info.class_name.reset();
  return stage_template(store, std::move(info), [&](const Path& files) {
    const Path target = files / "template.latex";
    // This writes the text that was checked above, after its conversion to UTF-8, and not the
    // file's raw bytes.
    accessing(target, [&] { create_file(target, text); });
  });
}

}  // namespace orvu
