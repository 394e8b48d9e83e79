/*
 * Turns the interface's calls about boards, cards and layouts into calls of the research store. A
 * command that is given a project path resolves it to a research space first and works within that
 * space. Saves, new cards and copies hand the store a notice, through which the watch learns of
 * the bytes about to be written. Where a failure needs explaining, the store's work runs inside a
 * wrapper that says what Orvu couldn't do.
 */
#include "commands/research_commands.h"

#include "base/file_failures.h"
#include "commands/own_writes.h"
#include "research/board.h"
#include "research/card_copy.h"
#include "research/card_files.h"
#include "research/draft.h"
#include "research/fetched_versions.h"
#include "research/layout_file.h"
#include "research/removal.h"
#include "research/restore.h"
#include "research/store_failure.h"
#include "research/zotero/link/state.h"

namespace orvu {
namespace {

// The handlers keep `spaces` and `watch` by reference, so both must outlive `commands`.
void add_board_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch) {
  commands.sync("research_library_path", {}, [&] {
    // No folder is an error here, because the path is the whole answer; `research_copy` makes the
    // same call and goes on without one.
    const auto folder = spaces.init_library_folder();
    if (!folder) throw Error("Orvu couldn't find your Documents folder.");
    return lossy_utf8(folder->native());
  });

  commands.async("research_load", {"project"}, [&](Path project) {
    const auto space = spaces.resolve_research_space(project);
    return without_file_name([&] { return load_board(space); });
  });

  commands.async("research_save_layout", {"project", "layout"}, [&](Path project, Layout layout) {
    const auto space = spaces.resolve_research_space(project);
    explaining_failure("Couldn't save the layout",
                       [&] { write_layout(space, layout, note_own_write(watch)); });
  });
}

void add_card_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch) {
  commands.async("research_create", {"project", "draft"}, [&](Path project, Draft draft) {
    // Resolved before the wrapper, so that a bad project path keeps its own message and isn't
    // reported as a card that couldn't be kept.
    const auto space = spaces.resolve_research_space(project);
    return explaining_failure("Couldn't keep this", [&] {
      // The card is built inside the wrapper, so a draft that can't become a card is explained in
      // the same way as a failed write.
      return create_card_file(space, build_card_from_draft(draft), note_own_write(watch));
    });
  });

  commands.async("research_save", {"project", "path", "card", "changed"},
                 [&](Path project, std::string path, Card card,
                     std::optional<std::vector<std::string>> changed) {
                   // A missing `changed` is handed on as missing and not as an empty list, so
                   // save_edited_card can tell the two apart.
                   const auto space = spaces.resolve_research_space(project);
                   return explaining_failure("Couldn't save the card", [&] {
                     return save_edited_card(space, path, std::move(card), note_own_write(watch),
                                             changed);
                   });
                 });

  commands.async("research_remove", {"project", "path"}, [&](Path project, std::string path) {
    const auto space = spaces.resolve_research_space(project);
    return explaining_failure("Couldn't remove the card", [&] { return remove_card(space, path); });
  });

  commands.async("research_restore", {"project", "token"}, [&](Path project, std::string token) {
    const auto space = spaces.resolve_research_space(project);
    CardEntry restored = explaining_failure("Couldn't bring the card back",
                                            [&] { return restore_card(space, token); });
    // Without the mark, the next sync would add a card of a trashed item as a new item. The
    // card is back all the same, so a state that can't be written doesn't undo the Undo.
    if (restored.card.zotero) {
      // Needs the id of the restored card, so it can only follow the restore.
      attempt([&] { zotero::mark_restored_here(space, restored.card.id, note_own_write(watch)); });
    }
    return restored;
  });

  // Undo and redo of a fetch again: the interface puts the card's fields back itself.
  commands.async("research_swap_fetched", {"project", "path", "id", "token"},
                 [&](Path project, std::string path, std::string id, std::string token) {
                   // There is no wrapper here: the store's own message reaches the interface with
                   // no sentence put before it.
                   const auto space = spaces.resolve_research_space(project);
                   return swap_fetched_version(space, path, id, token);
                 });

  commands.async("research_copy", {"from", "path", "to", "origin"},
                 [&](Path from, std::string path, Path to, std::string origin) {
                   // Has to come before the two lookups, since `from` or `to` may be the library
                   // and its folder may not have been set up yet. The result is ignored, because a
                   // copy between two projects doesn't need the library.
                   spaces.init_library_folder();
                   const auto source = spaces.resolve_research_space(from);
                   const auto target = spaces.resolve_research_space(to);
                   return copy_card(source, path, target, origin, note_own_write(watch));
                 });
}

}  // namespace

// The two groups share only `spaces` and `watch` and register different names, so their order
// doesn't matter.
void add_research_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch) {
  add_board_commands(commands, spaces, watch);
  add_card_commands(commands, spaces, watch);
}

}  // namespace orvu
