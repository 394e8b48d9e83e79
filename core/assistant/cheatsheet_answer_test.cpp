/*
 * Drives the question through to the encoded answer with lambdas in place of the model, then
 * checks the cleaning of notes by itself. `answer_to` feeds in a fixed reply and compares whole
 * JSON texts, so a missing or additional key fails a test as well.
 */
#include "assistant/cheatsheet_answer.h"

#include <gmock/gmock.h>

#include "assistant/cheatsheet_note.h"

namespace orvu::cheatsheet {
namespace {

/// Candidates with the ids a, b, c and so on.
std::vector<Candidate> lettered(size_t count) {
  std::vector<Candidate> candidates;
  for (char id = 'a'; candidates.size() < count; ++id) candidates.push_back({{id}, "T", "S"});
  return candidates;
}

// Of the 20 candidates, a to t, only the first 16 are offered, so p is the last valid id and q is
// already unknown.
std::string answer_to(const std::string& reply) {
  const auto job = [&](std::string) { return reply; };
  return dump_json(encode_answer(answer_cheatsheet_question("Why?", lettered(20), job)));
}

TEST(CheatsheetAnswer, BoundsThePrompt) {
  std::string prompt;
  const auto job = [&](std::string given) {
    prompt = given;
    // No reply is needed, as only the captured prompt is checked.
    return std::nullopt;
  };
  answer_cheatsheet_question(" \"é\"", lettered(1), job);
  EXPECT_EQ(prompt, R"({"candidates":[{"id":"a","summary":"S","title":"T"}],"question":" \"é\""})");

  // 401 characters, one over the limit. The cut counts code points, so the first é survives whole
  // although it takes two bytes.
  answer_cheatsheet_question(std::string(399, 'x') + "éé", lettered(20), job);
  EXPECT_EQ(parse_json(prompt)["candidates"].size(), 16);
  EXPECT_EQ(parse_json(prompt)["question"], std::string(399, 'x') + "é");
}

TEST(CheatsheetAnswer, TakesFourDistinctIdsOfTheCandidatesItOffered) {
  // q wasn't offered, B differs in case, the second b is a repeat, and d would be the fifth.
  EXPECT_EQ(answer_to(R"( {"entryIds":["q","B","b","b","a","e","c","d"],"error":null} )"),
            R"({"entryIds":["b","a","e","c"],"note":""})");
  // A reply may also be an array of the values in the order of the fields, and the missing `error`
  // counts as none.
  EXPECT_EQ(answer_to(R"([["p"],"Yes."])"), R"({"entryIds":["p"],"note":"Yes."})");
}

TEST(CheatsheetAnswer, PassesOnTheModelsErrorAlone) {
  EXPECT_EQ(answer_to(R"({"entryIds":["a"],"note":"Hm.","error":"timeout"})"),
            R"({"entryIds":[],"note":"","error":"timeout"})");
  EXPECT_EQ(answer_to(R"({"error":""})"), R"({"entryIds":[],"note":"","error":""})");
}

TEST(CheatsheetAnswer, TreatsAnUnsoundReplyAsNoModel) {
  // Text around the JSON, a null note, a repeated key, and an array with more values than there
  // are fields.
  for (const char* reply : {"Sure! {}", "{} Done.", R"({"note":null})", R"({"note":"","note":""})",
                            "[[],\"\",null,1]"}) {
    EXPECT_EQ(answer_to(reply), R"({"entryIds":[],"note":"","error":"unavailable"})") << reply;
  }
  // An exception from the job must end as an error in the answer and not reach the caller.
  const auto failing = [](std::string) -> std::string { throw Error("out of memory"); };
  EXPECT_EQ(answer_cheatsheet_question("Why?", {}, failing).error, "unavailable");
}

TEST(CheatsheetNote, BecomesTwoSentencesOfPlainProse) {
  const Candidate candidates[] = {
      {"hat", "Hat accent", ""}, {"cref", "Clever", ""}, {"cref-capital", "Capital", ""}};
  // The long cases show the cut: 300 x, a space and 200 y are shortened at that space, while 400 x
  // have no space to cut at and leave nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"See cref — then cref-capital; use tabular.", "See Clever, then Capital, use tabular."},
      {"For that, use `hat`.", "For that, use Hat accent."},
      {"**Bold**–___x…", "Bold, _x..."},
      {"Type \\section{Intro}.\nThen build!\u00A0 Done? Yes.", "Then build! Done?"},
      {"Use 1.5 lines. Or 2. Or 3.", "Use 1.5 lines. Or 2."},
      {std::string(300, 'x') + " " + std::string(200, 'y'), std::string(300, 'x') + "..."},
      {std::string(400, 'x'), ""},
  };
  for (const auto& [note, cleaned] : cases) EXPECT_EQ(clean_note(note, candidates), cleaned);
}

}  // namespace
}  // namespace orvu::cheatsheet
