/*
 * Runs an installation program by program and turns a failure into a message that a person can act
 * on. `run_install_plan` runs the plan itself and then its `then` steps; an exception from one
 * keeps the later ones from starting. Each output line is cleaned by `last_state`, handed to the
 * caller and kept in a short tail, from which `step_failure` picks its explanation.
 */
#include "tex/installer.h"

#include <algorithm>
#include <deque>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace orvu {
namespace {

constexpr size_t kept_line_count = 12;
constexpr int pkexec_dismissed = 126;
constexpr int pkexec_not_authorised = 127;

/// What is left on a terminal of a line that redraws itself with carriage returns.
std::string last_state(std::string_view line) {
  const std::string text = lossy_utf8(line);
  // The end is trimmed first, since a closing carriage return would otherwise leave nothing:
  // "10%\r50%\r" gives "50%". Without any carriage return, `rfind` answers `npos`, and adding 1
  // wraps to 0, which keeps the whole line.
  const std::string_view shown = trim_end(text);
  return std::string(trim(shown.substr(shown.rfind('\r') + 1)));
}

Error step_failure(const InstallStep& step, std::optional<int> code,
                   const std::deque<std::string>& lines) {
  // The two exit codes are read this way only under pkexec; from another program they count as an
  // ordinary failure.
  const bool prompted = Path(step.program).filename() == "pkexec";
  if (prompted && code == pkexec_dismissed) {
    return Error("The password prompt was closed, so nothing was installed.");
  }
  if (prompted && code == pkexec_not_authorised) {
    return Error(
        "This account isn't allowed to install software. Run the command in a terminal instead.");
  }
  if (lines.empty()) {
    return Error(
        "The installation stopped without saying why. Run the command in a terminal to see more.");
  }
  // Searches from the end, so the latest line that mentions an error is quoted, in whatever case
  // it is written. Failing that, the last line has to do.
  const auto error = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
    return contains(ascii_lower(line), "error");
  });
  return Error("The installation stopped: {}", error == lines.rend() ? lines.back() : *error);
}

void run_install_step(const InstallStep& step, const InstallOutput& on_line) {
  std::deque<std::string> kept;
  const auto take_line = [&](OutputStream, std::string_view raw) {
    std::string line = last_state(raw);
    // Blank lines are not kept either, so an empty tail means that the program printed nothing
    // readable.
    if (line.empty()) return;
    on_line(line);
    // Makes room before adding, so the thirteenth line pushes out the first.
    if (kept.size() == kept_line_count) kept.pop_front();
    kept.push_back(std::move(line));
  };
  try {
    const RunResult result = run_process({step.program, step.args}, {.on_line = take_line});
    if (!result.succeeded()) throw step_failure(step, result.code, kept);
  } catch (const FileError& error) {
    throw Error("Couldn't start the installer: {}", error.reason());
  }
}

}  // namespace

std::optional<InstallStep> with_privileges(InstallStep step) {
  const auto pkexec = find_program("pkexec");
  if (!pkexec) return std::nullopt;
  // The old program becomes the first argument: "tlmgr install x" turns into "pkexec tlmgr install
  // x". The steps in `then` stay as they are.
  step.args.insert(step.args.begin(), std::exchange(step.program, *pkexec));
  return step;
}

void run_install_plan(const InstallStep& plan, const InstallOutput& on_line) {
  run_install_step(plan, on_line);
  for (const InstallStep& step : plan.then) run_install_step(step, on_line);
}

}  // namespace orvu
