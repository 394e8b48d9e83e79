#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/model_job.h"
#include "base/record.h"

namespace orvu::cheatsheet {

/// An entry of the cheat sheet that the model may choose.
struct Candidate {
  std::string id;
  std::string title;
  std::string summary;

  static constexpr auto record() {
    return Record{"Candidate", Field{"id", &Candidate::id}, Field{"title", &Candidate::title},
                  Field{"summary", &Candidate::summary}};
  }
};

/// The form of the model's reply, and of what the interface gets.
struct Answer {
  std::vector<std::string> entry_ids;
  std::string note;
  std::optional<std::string> error;

  static constexpr auto record() {
    return Record{"Answer", Field{"entryIds", &Answer::entry_ids}.defaulted(),
                  Field{"note", &Answer::note}.defaulted(), Field{"error", &Answer::error}};
  }
};

/// The answer for the interface: `error` is there only when there is one, even an empty one.
Json encode_answer(const Answer& answer);

/// Asks the model which of the first 16 candidates answer `question`. The result names at most
/// four of them and has a short plain note. Never throws: without a sound reply, the error is
/// "unavailable".
Answer answer_cheatsheet_question(std::string_view question, std::vector<Candidate> candidates,
                                  const ModelJob& job = run_model_job);

}  // namespace orvu::cheatsheet
