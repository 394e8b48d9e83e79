#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "templates/template_store.h"

namespace orvu {

/// What the user typed about the document. Only Pandoc templates use it.
struct TemplateMeta {
  std::string title;
  std::vector<std::string> authors;
  std::string date;

  static constexpr auto record() {
    return Record{"TemplateMeta", Field{"title", &TemplateMeta::title}.defaulted(),
                  Field{"authors", &TemplateMeta::authors}.defaulted(),
                  Field{"date", &TemplateMeta::date}.defaulted()};
  }
};

/// A file that the interface made for the new project, written over the template's own.
struct TemplateFile {
  std::string path;
  std::string contents;

  static constexpr auto record() {
    return Record{"TemplateFile", Field{"path", &TemplateFile::path},
                  Field{"contents", &TemplateFile::contents}};
  }
};

/// Makes the folder `name` in `parent` from the template `id`: its files, then for a Pandoc
/// template "main.tex" rendered with `meta`, then `files`. Answers the canonical folder. A failure
/// leaves no folder; a Pandoc template without `pandoc` fails before anything is made.
Path create_project_from_template(const Path& store, std::string_view id, const Path& parent,
                                  std::string_view name, const TemplateMeta& meta,
                                  const std::vector<TemplateFile>& files,
                                  const std::optional<Path>& pandoc);

/// The arguments that render a Pandoc template with `meta` and an empty body.
std::vector<std::string> pandoc_template_args(const Path& template_file, const TemplateMeta& meta);

}  // namespace orvu
