#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "templates/template_error.h"

// The user's templates: one folder each in the store, named by the template's id, with its record
// "template.json" and its files in "files". Nothing is cached; every call reads the disk afresh.

namespace orvu {

enum class TemplateKind { Class, Project, Pandoc };
constexpr auto enum_names(TemplateKind) {
  return std::array{"class", "project", "pandoc"};
}

struct TemplateInfo {
  std::string id;
  std::string name;
  std::string description;
  TemplateKind kind = TemplateKind::Project;
  std::optional<std::string> class_name;
  std::vector<std::string> class_options;
  std::optional<std::string> bibliography_style;
  /// "/"-separated, relative to the template's "files" folder.
  std::vector<std::string> files;
  std::string created_at;

  static constexpr auto record() {
    return Record{"TemplateInfo",
                  Field{"id", &TemplateInfo::id},
                  Field{"name", &TemplateInfo::name},
                  Field{"description", &TemplateInfo::description},
                  Field{"kind", &TemplateInfo::kind},
                  Field{"className", &TemplateInfo::class_name},
                  Field{"classOptions", &TemplateInfo::class_options},
                  Field{"bibliographyStyle", &TemplateInfo::bibliography_style},
                  Field{"files", &TemplateInfo::files},
                  Field{"createdAt", &TemplateInfo::created_at}};
  }
};

inline constexpr const char* template_record_name = "template.json";
inline constexpr const char* template_files_name = "files";

/// "templates" in Orvu's data folder; not created here. Throws `Error` when there is no home.
Path templates_dir();

/// 1 to 64 of "a"-"z", "0"-"9" and "-", not starting with "-".
bool is_valid_template_id(std::string_view id);

/// The folder of the template `id`. Throws `NotFound` unless it holds a file "template.json".
Path template_dir(const Path& store, std::string_view id);

/// The record in `folder`, whose `id` is the folder's name. Throws `TemplateError`: `Io`, or the
/// `Message` that the file is damaged.
TemplateInfo read_template_info(const Path& folder);

/// Replaces the record in `folder` through ".template.json.tmp". Throws the `TemplateError` `Io`.
void write_template_info(const Path& folder, const TemplateInfo& info);

/// The name in lower-case ASCII letters, digits and single hyphens, at most 32 characters;
/// "template" when nothing of it is left.
std::string slugify_template_name(std::string_view name);
/// Eight base-36 digits that differ between calls, processes and moments.
std::string unique_id_suffix();
/// A new id for `name` that no entry of `store` takes yet.
std::string new_template_id(const Path& store, std::string_view name);

/// By the lower-cased name's bytes, then by the time of creation; stable.
void sort_templates(std::vector<TemplateInfo>& templates);

/// The sound templates of `store`, sorted; a missing store is empty. A broken template is left
/// out. Throws `Io` when the store can't be listed.
std::vector<TemplateInfo> list_templates(const Path& store);

/// Gives the template a new name and description, both trimmed, and answers its record.
TemplateInfo rename_template(const Path& store, std::string_view id, std::string_view name,
                             std::string_view description);

/// Deletes the template's folder with all it holds; links inside go, their targets stay.
void remove_template(const Path& store, std::string_view id);

}  // namespace orvu
