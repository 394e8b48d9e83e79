/*
 * Passes the fetch of a link card's page on to the research store, together with a notice for the
 * watch and the token that can stop it.
 */
#include "commands/research_fetch_commands.h"

#include "commands/own_writes.h"
#include "research/page_fetch.h"

namespace orvu {

void add_research_fetch_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch) {
  commands.async("research_fetch", {"project", "path", "id", "url", "replace"},
                 [&](Path project, std::string path, std::string id, std::string url,
                     std::optional<bool> replace, std::stop_token stop) {
                   const auto space = spaces.resolve_research_space(project);
                   // A caller that leaves out `replace` gets false. The strings are moved into the
                   // request, so the parameters are not to be used after this.
                   const PageRequest request{std::move(path), std::move(id), std::move(url),
                                             replace.value_or(false)};
                   return fetch_page(space, request, note_own_write(watch), stop);
                 });
}

}  // namespace orvu
