// The JSON arguments of a call from a page, decoded by the dispatcher into the records and
// values that commands take.

#include "commands/commands.h"
#include "compile/records.h"
#include "convert/export/export_options.h"
#include "fuzz_input.h"
#include "git/change.h"
#include "research/card.h"
#include "research/draft.h"
#include "research/layout.h"
#include "submission/package.h"
#include "templates/project_from_template.h"

namespace {

void add_commands(orvu::Commands& commands) {
  using namespace orvu;
  commands.sync(
      "values", {"path", "text", "maybe", "count", "scale", "flag", "names", "table", "json"},
      [](Path, std::string, std::optional<std::string>, uint32_t, double, bool,
         std::vector<std::string>, std::map<std::string, std::string>, Json) { return true; });
  commands.sync("records", {"compile", "export", "submission", "changes", "template"},
                [](CompileRequest, ExportOptions, SubmissionOptions, std::vector<git::Change>,
                   std::optional<TemplateFile>) { return true; });
  commands.sync("research", {"card", "draft", "layout", "changed"},
                [](std::optional<Card>, std::optional<Draft>, std::optional<Layout>,
                   std::optional<std::vector<std::string>>) { return true; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvu::Commands commands;
  static const bool added = (add_commands(commands), true);
  (void)added;
  const std::string body(orvu::fuzz::input_text(data, size));
  for (const char* name : {"values", "records", "research"}) {
    commands.dispatch(orvu::Call{.command = name, .body = body}, [](orvu::Answer answer) {
      // Every refusal is a sentence for the page; a fault is not.
      if (answer.kind == orvu::Answer::Kind::Failure && answer.body.starts_with("\"task ")) {
        __builtin_trap();
      }
    });
  }
  return 0;
}
