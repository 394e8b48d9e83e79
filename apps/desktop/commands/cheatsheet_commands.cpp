#include "commands/cheatsheet_commands.h"

#include "assistant/cheatsheet_answer.h"
#include "base/utf8.h"
#include "platform/environment.h"

namespace orvu {
namespace {

Json model_status() {
  const auto reason = environment_variable_as_set("ORVU_MODEL_STATUS");
  return {{"available", false},
          {"reason", reason && is_valid_utf8(*reason) ? *reason : "platform"}};
}

}  // namespace

void add_cheatsheet_commands(Commands& commands) {
  commands.sync("cheatsheet_model_status", {}, [] { return model_status(); });
  // Without a model there is nothing to load ahead of a question, and nothing to interrupt.
  commands.async("cheatsheet_model_prewarm", {}, [] {});
  commands.sync("cheatsheet_model_cancel", {}, [] {});
  commands.async(
      "cheatsheet_ask", {"question", "candidates"},
      [](std::string question, std::vector<cheatsheet::Candidate> candidates) {
        return encode_answer(answer_cheatsheet_question(question, std::move(candidates)));
      });
}

}  // namespace orvu
