/*
 * Asks a language model to sort cards into groups or to say why two cards belong together, and
 * keeps just what passes its checks. For grouping, cards go out under short positional keys, and
 * the keys that come back are turned into ids again, so both directions must number the same
 * vector in the same order. Names and reasons lose markup and trailing punctuation before they are
 * judged. A failed grouping is an answer with an error, while a failed reason is nothing.
 */
#include "assistant/topics.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <set>

#include "base/text.h"

namespace orvu {
namespace {

constexpr size_t min_cards = 2;
constexpr size_t max_cards = 40;
constexpr size_t max_groups = 8;
constexpr size_t max_card_length = 240;
constexpr size_t max_name_length = 60;
constexpr size_t min_reason_length = 8;
constexpr size_t max_reason_length = 120;

struct LinkReply {
  std::string reason;
  std::optional<std::string> error;

  static constexpr auto record() {
    // The default lets a reply that holds just an error decode.
    return Record{"LinkReply", Field{"reason", &LinkReply::reason}.defaulted(),
                  Field{"error", &LinkReply::error}};
  }
};

/// At most `limit` characters of the words of `text`, cut between words where there are several.
std::string shorten_text(std::string_view text, size_t limit) {
  const std::string words = collapse_whitespace(text);
  const std::string_view start = first_code_points(words, limit);
  // Text that was cut goes back to its last space, so "aaa bbb" with a limit of 5 gives "aaa". In
  // a single long word rfind() finds no space and gives npos, which keeps the cut word.
  return std::string(start.size() == words.size() ? start : start.substr(0, start.rfind(' ')));
}

/// `text` without markup, control characters, those in `dropped`, and a last run of `trailing`.
std::string plain_phrase(std::string_view text, std::u32string_view dropped,
                         std::string_view trailing) {
  constexpr std::u32string_view markup = U"\"#$*;<>\\_`{}“”";
  std::string plain;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    const bool is_control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (c == U'—' || c == U'–') {
      plain += ", ";
    } else if (c == U'…') {
      // As ASCII dots, an ellipsis at the end can be removed through `trailing`, which is matched
      // byte by byte.
      plain += "...";
    } else if (!is_control && markup.find(c) == markup.npos && dropped.find(c) == dropped.npos) {
      append_utf8(plain, c);
    }
  }
  plain = collapse_whitespace(plain);
  // When nothing but `trailing` is left, as in "?!", the search gives npos, and npos + 1 wraps to
  // 0, which makes the phrase empty.
  return std::string(trim(plain.substr(0, plain.find_last_not_of(trailing) + 1)));
}

// Upper case can be longer than the original, as "ß" becomes "SS", so the first character is
// replaced and not changed in place.
std::string capitalised(std::string_view text) {
  const std::string_view first = first_code_points(text, 1);
  std::string result;
  icu::UnicodeString::fromUTF8(first).toUpper("").toUTF8String(result);
  return result.append(text.substr(first.size()));
}

/// The model sees the keys "c1", "c2" and so on in place of the ids.
std::string grouping_request(const std::vector<TopicCard>& cards) {
  std::vector<TopicCard> keyed;
  for (const TopicCard& card : cards) {
    keyed.push_back(
        {fmt::format("c{}", keyed.size() + 1), shorten_text(card.text, max_card_length)});
  }
  return dump_json({{"cards", encode_json(keyed)}, {"maxGroups", max_groups}});
}

// Undoes the numbering of grouping_request(), which starts at 1. Among five cards "c3" and "c+3"
// give the third, while "c0", "c9" and "C2" give null. The pointer refers into `cards`.
const TopicCard* card_with_key(const std::vector<TopicCard>& cards, std::string_view key) {
  if (!consume_prefix(key, "c")) return nullptr;
  consume_prefix(key, "+");
  const size_t number = parse_number<size_t>(key).value_or(0);
  return number >= 1 && number <= cards.size() ? &cards[number - 1] : nullptr;
}

}  // namespace

TopicAnswer group_topics(const std::vector<TopicCard>& cards, const ModelJob& job) {
  if (cards.size() < min_cards || cards.size() > max_cards) return {.error = "size"};
  const auto reply = ask_model<TopicAnswer>(job, grouping_request(cards));
  if (!reply) return {.error = "unavailable"};
  if (reply->error) return {.error = reply->error};

  TopicAnswer answer;
  std::set<std::string> placed;
  for (const TopicGroup& proposed : reply->groups) {
    TopicGroup group{shorten_text(plain_phrase(proposed.name, U":", ",.!?"), max_name_length)};
    for (const std::string& key : proposed.cards) {
      const TopicCard* card = card_with_key(cards, key);
      // An id stays in `placed` even when its group is dropped below, so a later group can't claim
      // it.
      if (card && placed.insert(card->id).second) group.cards.push_back(card->id);
    }
    if (group.cards.size() >= min_cards && !group.name.empty()) answer.groups.push_back(group);
    if (answer.groups.size() == max_groups) break;
  }
  return answer;
}

std::optional<std::string> link_reason(std::string_view first, std::string_view second,
                                       const ModelJob& job) {
  const auto reply =
      ask_model<LinkReply>(job, dump_json({{"first", shorten_text(first, max_card_length)},
                                           {"second", shorten_text(second, max_card_length)}}));
  if (!reply || reply->error) return std::nullopt;
  const std::string reason = plain_phrase(reply->reason, U"", ",.!:");
  const bool is_refusal = ascii_lower(reason).starts_with("none");
  // Colons at the end are gone by now. One further in, as in "Reason: both about heat", refuses
  // the whole reply.
  if (count_code_points(reason) < min_reason_length || is_refusal || contains(reason, ":")) {
    return std::nullopt;
  }
  return capitalised(shorten_text(reason, max_reason_length));
}

}  // namespace orvu
