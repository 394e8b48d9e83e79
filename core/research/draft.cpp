/*
 * Builds new cards from the user's draft, trimming its texts; a card for a file first gets its
 * kind and title from the name, then takes the same path.
 */
#include "research/draft.h"

#include "base/text.h"
#include "research/card_names.h"

namespace orvu {
namespace {

CardKind kind_by_contents(const Card& card) {
  // The URL wins: a draft with both a URL and a quote becomes a link.
  if (card.url) return CardKind::Link;
  return card.quote ? CardKind::Quote : CardKind::Note;
}

std::string title_of_file(std::string_view path) {
  const std::string_view name = trim(last_path_part(path));
  const std::string_view stem = without_short_extension(name);
  // A name that is nothing but an extension stays whole.
  return std::string(is_blank(stem) ? name : stem);
}

}  // namespace

Card build_card_from_draft(const Draft& draft) {
  Card card;
  card.id = make_card_id();
  card.created = utc_timestamp_now();
  card.title = trim_optional(draft.title);
  card.url = trim_optional(draft.url);
  card.site = trim_optional(draft.site);
  card.quote = trim_optional(draft.quote);
  card.note = trim_optional(draft.note).value_or("");
  // Comes last, since `kind_by_contents` looks at the URL and quote set above.
  card.kind = draft.kind.value_or(kind_by_contents(card));
  return card;
}

Card build_card_from_file(Draft draft, std::string_view name) {
  draft.kind = guess_kind_from_extension(name);
  if (!trim_optional(draft.title)) draft.title = title_of_file(name);
  return build_card_from_draft(draft);
}

}  // namespace orvu
