/*
 * Sends a question and its candidates to the model as one JSON prompt and reduces the reply to
 * what the interface may show. The same shortened list of candidates serves the prompt, the check
 * of the ids and the cleaning of the note. A failed call or an error from the model returns early,
 * with no ids and no note.
 */
#include "assistant/cheatsheet_answer.h"

#include <algorithm>

#include "assistant/cheatsheet_note.h"
#include "base/utf8.h"

namespace orvu::cheatsheet {
namespace {

constexpr size_t max_candidates = 16;
constexpr size_t max_question_length = 400;
constexpr size_t max_chosen = 4;

std::string prompt_for(std::string_view question, const std::vector<Candidate>& candidates) {
  Json listed = Json::array();
  for (const auto& [id, title, summary] : candidates) {
    listed.push_back({{"id", id}, {"summary", summary}, {"title", title}});
  }
  return dump_json(
      {{"candidates", listed}, {"question", first_code_points(question, max_question_length)}});
}

// Keeps the model's order. Ids must match exactly, and unknown or repeated ones take up none of
// the four places.
std::vector<std::string> choose_ids(const std::vector<std::string>& proposed,
                                    const std::vector<Candidate>& candidates) {
  std::vector<std::string> chosen;
  for (const std::string& id : proposed) {
    const bool offered = std::ranges::find(candidates, id, &Candidate::id) != candidates.end();
    if (offered && std::ranges::find(chosen, id) == chosen.end()) chosen.push_back(id);
    if (chosen.size() == max_chosen) break;
  }
  return chosen;
}

}  // namespace

Json encode_answer(const Answer& answer) {
  Json json = encode_json(answer);
  if (!answer.error) json.erase("error");
  return json;
}

Answer answer_cheatsheet_question(std::string_view question, std::vector<Candidate> candidates,
                                  const ModelJob& job) {
  // Cut before the prompt is built, so an id that the model wasn't shown can't be chosen later.
  if (candidates.size() > max_candidates) candidates.resize(max_candidates);
  const auto reply = ask_model<Answer>(job, prompt_for(question, candidates));
  if (!reply) return {{}, "", "unavailable"};
  if (reply->error) return {{}, "", reply->error};
  return {choose_ids(reply->entry_ids, candidates), clean_note(reply->note, candidates), {}};
}

}  // namespace orvu::cheatsheet
