/*
 * Registers the commands that supply card texts, group cards into topics and explain a link
 * between two texts.
 */
#include "commands/topic_commands.h"

#include "assistant/topics.h"
#include "research/card_files.h"

namespace orvu {
namespace {

// Counted in code points and not bytes, so the cut never splits a UTF-8 sequence.
constexpr size_t max_page_text_length = 3000;

// A page that can't be read gives an empty optional instead of failing the whole request.
std::optional<std::string> page_text(const ResearchSpace& space, const std::string& card) {
  std::optional<std::string> text;
  attempt([&] { text = first_code_points(read_saved_page(space, card), max_page_text_length); });
  return text;
}

}  // namespace

void add_topic_commands(Commands& commands, ResearchSpaces& spaces) {
  commands.async("research_texts", {"project", "paths"},
                 [&](Path project, std::vector<std::string> paths) {
                   const auto space = spaces.resolve_research_space(project);
                   std::vector<std::optional<std::string>> texts;
                   // One entry is added for each path, even when there is no text, so the result
                   // lines up with `paths` by index: three paths with an unreadable second give
                   // text, null, text.
                   for (const std::string& path : paths) texts.push_back(page_text(space, path));
                   return texts;
                 });

  commands.async("research_topics", {"cards"},
                 [](std::vector<TopicCard> cards) { return group_topics(cards); });

  commands.async("research_link_reason", {"first", "second"},
                 [](std::string first, std::string second) { return link_reason(first, second); });
}

}  // namespace orvu
