#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/model_job.h"

// What a model is asked about research cards. Its replies are checked and tidied, never trusted.

namespace orvu {

struct TopicCard {
  std::string id;
  std::string text;

  static constexpr auto record() {
    return Record{"TopicCard", Field{"id", &TopicCard::id}, Field{"text", &TopicCard::text}};
  }
};

struct TopicGroup {
  std::string name;
  std::vector<std::string> cards;

  static constexpr auto record() {
    return Record{"TopicGroup", Field{"name", &TopicGroup::name}.defaulted(),
                  Field{"cards", &TopicGroup::cards}.defaulted()};
  }
};

struct TopicAnswer {
  std::vector<TopicGroup> groups;
  /// "size", "unavailable", or a text of the model's.
  std::optional<std::string> error;

  static constexpr auto record() {
    return Record{"TopicAnswer", Field{"groups", &TopicAnswer::groups}.defaulted(),
                  Field{"error", &TopicAnswer::error}.omitted_when_empty()};
  }
};

/// Sorts 2 to 40 cards into at most 8 named groups; no card is in two.
TopicAnswer group_topics(const std::vector<TopicCard>& cards, const ModelJob& job = run_model_job);

/// One short sentence on why two cards belong together.
std::optional<std::string> link_reason(std::string_view first, std::string_view second,
                                       const ModelJob& job = run_model_job);

}  // namespace orvu
