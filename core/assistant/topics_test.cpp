/*
 * Runs both requests against canned model replies and compares the results, the groups as JSON
 * text. The system's own job serves where the lack of a reply is what gets tested.
 */
#include "assistant/topics.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

ModelJob replying(std::string reply) {
  return [reply](const std::string&) { return reply; };
}

std::string grouped(const ModelJob& job, size_t count = 5) {
  std::vector<TopicCard> cards;
  for (size_t i = 1; i <= count; ++i) cards.push_back({fmt::format("id{}", i), "some\n text"});
  return dump_json(encode_json(group_topics(cards, job)));
}

TEST(Topics, TheModelSeesKeysAndItsGroupsAreChecked) {
  const auto model = [](const std::string& prompt) {
    EXPECT_TRUE(prompt.starts_with(R"({"cards":[{"id":"c1","text":"some text"},)")) << prompt;
    // Of five cards the first group keeps c1 once and c+3, since c9 and c0 are out of range and C2
    // has the wrong case. The second is left with c2 alone, as c3 is taken, and the third loses
    // its whole name.
    return R"({"groups":[{"name":"**Heat**: flow—rods…","cards":["c1","c1","c+3","c9","C2","c0"]},
                         {"name":"Alone","cards":["c2","c3"]}, {"name":"?!","cards":["c4","c5"]}]})";
  };
  EXPECT_EQ(grouped(model), R"({"groups":[{"name":"Heat flow, rods","cards":["id1","id3"]}]})");
}

TEST(Topics, FailuresAreAnswers) {
  EXPECT_EQ(grouped(run_model_job, 41), R"({"groups":[],"error":"size"})");
  EXPECT_EQ(grouped(run_model_job), R"({"groups":[],"error":"unavailable"})");
  EXPECT_EQ(grouped(replying("{} and more")), R"({"groups":[],"error":"unavailable"})");
  EXPECT_EQ(grouped(replying(R"({"error":"busy"})")), R"({"groups":[],"error":"busy"})");
}

TEST(Topics, AReasonIsOneTidySentenceOrNothing) {
  // In the third case 115 letters, a space and 8 more make 124 characters, so the cut at 120 falls
  // back to the space. "short" without its dots has 5 of the 8 characters needed.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"both are about *heat*.", "Both are about heat"},
      {"ßoth about heat?", "SSoth about heat?"},
      {std::string(115, 'a') + " bbbbbbbb", "A" + std::string(114, 'a')},
      {"Reason: both about heat", std::nullopt},
      {"NONE that I see", std::nullopt},
      {"short...", std::nullopt},
  };
  for (const auto& [reason, expected] : cases) {
    EXPECT_EQ(link_reason("a", "b", replying(dump_json({{"reason", reason}}))), expected);
  }
}

}  // namespace
}  // namespace orvu
