/*
 * Opens a project and reads and writes its files for the interface. A command that is given a
 * project path first resolves it to the project's root and works from there. The two writing
 * commands tell the watch about the new text before they write it, so that the change isn't taken
 * for one made outside Orvu.
 */
#include "commands/project_commands.h"

#include "project/paths.h"
#include "project/project.h"

namespace orvu {

void add_project_commands(Commands& commands, ProjectWatch& watch) {
  commands.sync("documents_dir", {}, [] { return default_projects_folder(); });

  commands.async("open_project", {"path"},
                 [](Path path) { return open_project(resolve_project_root(path)); });

  commands.async("read_text", {"project", "path"}, [](Path project, std::string path) {
    return read_project_text(resolve_project_root(project), path);
  });

  // Answers where the text went when a link led it out of the project, and null otherwise.
  commands.async(
      "write_text", {"project", "path", "contents"},
      [&](Path project, std::string path, std::string contents) -> std::optional<std::string> {
        const Path root = resolve_project_root(project);
        const Path file = join_project_path(root, path);
        // `file` is the path as named in the project and `target` is where the bytes land when a
        // link is followed. A change can show up at either, so the watch has to know both.
        const Path target = project_save_target(root, path);
        watch.remember_written_contents(file, contents);
        if (target != file) watch.remember_written_contents(target, contents);
        write_project_text(root, path, contents);
        // A "refs.bib" that links to a file in the home folder answers that file's path; a link to
        // "ch/one.tex" in the same project answers null.
        if (target == file || is_inside(target, root)) return std::nullopt;
        return shown_save_target(target);
      });

  // Orvu's text in place of bytes that aren't text: they go to the Trash, and a link stays.
  commands.async("keep_text_over", {"project", "path", "contents"},
                 [&](Path project, std::string path, std::string contents) {
                   const Path root = resolve_project_root(project);
                   const Path target = project_save_target(root, path);
                   // Without a link both calls name the same file.
                   watch.remember_written_contents(join_project_path(root, path), contents);
                   watch.remember_written_contents(target, contents);
                   trash_and_write_project_text(root, path, contents);
                 });

  commands.async("read_figure", {"project", "path"}, [](Path project, std::string path) {
    return Bytes{read_figure(resolve_project_root(project), path)};
  });

  commands.async("read_output", {"project", "file"}, [](Path project, std::string file) {
    return Bytes{read_build_output(resolve_project_root(project), file)};
  });
}

}  // namespace orvu
