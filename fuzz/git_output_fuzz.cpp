// What Git prints: status, log, diffs, the stages of a conflict, progress, errors and the
// message it prepares for a merge. Each reader gets the whole input.

#include "fuzz_input.h"
#include "git/classify.h"
#include "git/conflicts.h"
#include "git/diff.h"
#include "git/history.h"
#include "git/merge_message.h"
#include "git/porcelain.h"
#include "git/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvu::git;
  const std::string_view output = orvu::fuzz::input_text(data, size);
  parse_porcelain_status(output, "");
  parse_porcelain_status(output, "paper/");
  parse_git_log(output);
  parse_unified_diff(output);
  parse_unmerged_stages(output);
  ProgressReader progress([](const GitProgress&) {});
  progress.read(output);
  progress.finish();
  classify_git_error(output, std::string("github.com"));
  merging_branch_of(output);
  merge_message_of(output);
  return 0;
}
