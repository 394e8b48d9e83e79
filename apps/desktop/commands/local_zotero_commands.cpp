/*
 * Registers the commands that talk to Zotero on this computer. The handlers share ownership of one
 * LocalZotero, which keeps it alive as long as any of them and lets zotero_cancel end a pick that
 * another handler is waiting on.
 */
#include "commands/local_zotero_commands.h"

#include "research/zotero/local_zotero.h"

namespace orvu {

void add_local_zotero_commands(Commands& commands, const ServiceAddresses& services) {
  const auto zotero = std::make_shared<LocalZotero>(services.zotero_local_port);

  commands.async("zotero_probe", {},
                 [zotero](std::stop_token stop) { return zotero->probe(stop); });

  commands.async("zotero_pick", {}, [zotero](std::stop_token stop) { return zotero->pick(stop); });

  commands.sync("zotero_cancel", {}, [zotero] { zotero->cancel_pick(); });

  commands.async("zotero_export", {"keys", "biblatex"},
                 [zotero](std::vector<std::string> keys, bool biblatex, std::stop_token stop) {
                   return zotero->export_bibtex(keys, biblatex, stop);
                 });
}

}  // namespace orvu
