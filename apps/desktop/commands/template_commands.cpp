/*
 * Registers the commands that manage stored templates and make projects from them. Handlers pass
 * the templates folder to the template code, except the one for archives, which builds a project
 * straight from the archive it is given. Errors pass through unchanged apart from a missing
 * Pandoc, which gets a prefix that the interface can recognise.
 */
#include "commands/template_commands.h"

#include "pandoc/lookup.h"
#include "templates/archive_project.h"
#include "templates/class_kit.h"
#include "templates/pandoc_template.h"
#include "templates/project_from_template.h"
#include "templates/save_project.h"

namespace orvu {

void add_template_commands(Commands& commands) {
  // The templates folder is asked for inside the handlers, at each call, and not once at
  // registration.
  commands.async("templates_list", {}, [] { return list_templates(templates_dir()); });

  commands.async("templates_rename", {"id", "name", "description"},
                 [](std::string id, std::string name, std::string description) {
                   return rename_template(templates_dir(), id, name, description);
                 });

  commands.async("templates_remove", {"id"},
                 [](std::string id) { remove_template(templates_dir(), id); });

  commands.async("templates_save_project", {"project", "name", "description"},
                 [](Path project, std::string name, std::string description) {
                   return save_project_template(templates_dir(), project, name, description);
                 });

  commands.async("templates_import_class", {"paths"}, [](std::vector<Path> paths) {
    return import_class_template(templates_dir(), paths);
  });

  commands.async("templates_import_pandoc", {"path"},
                 [](Path path) { return import_pandoc_template(templates_dir(), path); });

  commands.async("templates_create_project", {"id", "parent", "name", "meta", "files"},
                 [](std::string id, Path parent, std::string name, TemplateMeta meta,
                    std::vector<TemplateFile> files) {
                   // `pandoc_path()` is evaluated within each call, so a repeated request asks for
                   // the path again after a download. Template errors of other kinds are rethrown
                   // as they are.
                   try {
                     return create_project_from_template(templates_dir(), id, parent, name, meta,
                                                         files, pandoc_path());
                   } catch (const TemplateError& error) {
                     // The interface offers the download on this prefix, and then repeats the call.
                     if (error.kind() != TemplateError::PandocMissing) throw;
                     // The prefix is part of the contract with the interface, so changing it here
                     // means changing it there and in the test. The error's own text follows the
                     // colon and can be shown to the user.
                     throw Error(fmt::format("pandoc-missing:{}", error.what()));
                   }
                 });

  commands.async("templates_create_project_from_archive", {"archive", "parent", "name"},
                 [](Path archive, Path parent, std::string name) {
                   return create_project_from_archive(archive, parent, name);
                 });
}

}  // namespace orvu
