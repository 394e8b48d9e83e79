/*
 * Exposes a project's files to the pages. Each command resolves the project root from the path in
 * the call before it touches anything, and passes the rest on as paths within that root. Most take
 * JSON arguments and answer with JSON; the imports take raw bytes with headers, and reading a file
 * answers with raw bytes.
 */
#include "commands/files_commands.h"

#include "project/entries.h"
#include "project/imports.h"
#include "project/listing.h"
#include "project/paths.h"
#include "project/tree.h"

namespace orvu {
namespace {

/// An import carries the file as its body, and its other arguments in headers.
std::string run_import(const Call& call, const std::string& refusal, decltype(import_file) store) {
  // The headers are read before the body, so a missing one is reported even when the body is of
  // the wrong kind too.
  const std::string project = read_request_header(call, "x-orvu-project");
  const std::string name = read_request_header(call, "x-orvu-name");
  // A folder that is absent or can't be decoded becomes the empty string, not a failure.
  const std::string folder = read_optional_header(call, "x-orvu-folder").value_or("");
  // This is a view into the body of `call`, which stays alive until `store` returns.
  const std::string_view bytes = call.bytes(refusal);
  return store(resolve_project_root(project), folder, name, bytes);
}

}  // namespace

void add_files_commands(Commands& commands) {
  commands.async("files_tree", {"project"},
                 [](Path project) { return list_project_tree(resolve_project_root(project)); });

  commands.async("files_list", {"project"},
                 [](Path project) { return list_project_files(resolve_project_root(project)); });

  commands.async("files_read", {"project", "path"}, [](Path project, std::string path) {
    // Wrapped in `Bytes`, the content skips JSON and arrives unchanged, even if it isn't text.
    return Bytes{read_preview_file(resolve_project_root(project), path)};
  });

  commands.async("files_create", {"project", "path", "folder"},
                 [](Path project, std::string path, bool folder) {
                   const Path root = resolve_project_root(project);
                   return folder ? create_project_folder(root, path)
                                 : create_project_file(root, path);
                 });

  commands.async("files_rename", {"project", "from", "to"},
                 [](Path project, std::string from, std::string to) {
                   return rename_project_entry(resolve_project_root(project), from, to);
                 });

  commands.async("files_trash", {"project", "path"}, [](Path project, std::string path) {
    trash_project_paths(resolve_project_root(project), path, NamedBy::User);
  });

  commands.async("files_reveal", {"project", "path"}, [](Path project, std::string path) {
    reveal_project_entry(resolve_project_root(project), path);
  });

  // There are no keys, because the raw body leaves no room for JSON arguments.
  commands.async("files_import", {}, [](const Call& call) {
    return run_import(call, "expected the file bytes", import_file);
  });

  commands.async("files_import_figure", {}, [](const Call& call) {
    return run_import(call, "expected the image bytes", import_figure);
  });
}

}  // namespace orvu
