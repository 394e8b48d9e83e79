#pragma once

#include <optional>
#include <string>

#include "research/zotero/sync/context.h"

// Attachment cards in Zotero: a stored copy of the file, or a link to the card's web address.

namespace orvu::zotero {

/// The link mode of a new attachment card's item, stored in the card; nothing when the card can
/// be neither, of which the user is told once.
std::optional<std::string> attachment_link_mode(SyncContext& context, Card& card);

/// Uploads the file of every stored attachment whose file changed since its last upload. Tells
/// whether an attachment became a web link, whose new item the next push cycle creates.
bool upload_attachments(SyncContext& context);

}  // namespace orvu::zotero
