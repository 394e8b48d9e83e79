/*
 * Registers the commands that plan a submission and write it to a target.
 */
#include "commands/submission_commands.h"

#include "project/paths.h"
#include "submission/package.h"

namespace orvu {

void add_submission_commands(Commands& commands) {
  commands.async("submission_plan", {"project", "root", "options"},
                 [](Path project, std::string root, SubmissionOptions options) {
                   return plan_submission(resolve_project_root(project), root, options);
                 });

  commands.async("submission_write", {"project", "root", "options", "target"},
                 [](Path project, std::string root, SubmissionOptions options, Path target) {
                   // The plan is made anew from the same inputs instead of being taken from the
                   // page, so what is written follows the project as it is now, even if it changed
                   // since `submission_plan`.
                   const auto plan = plan_submission(resolve_project_root(project), root, options);
                   write_submission(plan, target);
                   return plan.total_size;
                 });
}

}  // namespace orvu
