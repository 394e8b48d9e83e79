/*
 * Registers the commands that render snippets and that create, check and export diagrams. Each
 * handler resolves the project path to its root first, so the snippet code works from that root
 * and not from the path as the page gave it.
 */
#include "commands/snippet_commands.h"

#include "project/paths.h"
#include "snippet/diagrams.h"

namespace orvu {

// The render handler keeps references to `snippets` and `tex`, so both must outlive `commands`.
// The diagram handlers capture nothing.
void add_snippet_commands(Commands& commands, SnippetState& snippets, TexLocator& tex) {
  commands.async("snippet_render", {"request"}, [&](SnippetRequest request, std::stop_token stop) {
    // The request is a copy owned by this call, so its project can be replaced in place before
    // rendering.
    request.project = resolve_project_root(request.project);
    return snippets.render(tex, request, stop);
  });

  commands.async("diagram_create", {"project", "source", "contents", "unique"},
                 [](Path project, std::string source, std::string contents, bool unique) {
                   const Path root = resolve_project_root(project);
                   return Json{{"source", create_diagram(root, source, contents, unique)}};
                 });

  commands.async("diagram_stale", {"project", "source", "output"},
                 [](Path project, std::string source, std::string output) {
                   return is_diagram_stale(resolve_project_root(project), source, output);
                 });

  commands.async("diagram_stale_sources", {"project"},
                 [](Path project) { return list_stale_diagrams(resolve_project_root(project)); });

  commands.async("diagram_export", {"project", "output", "svg"},
                 [](Path project, std::string output, std::string svg) {
                   export_diagram(resolve_project_root(project), output, svg);
                 });
}

}  // namespace orvu
