/*
 * Runs real shell scripts through `run_process` and `Process` to check what a child receives, what
 * comes back, and how it is ended. Several tests use a line printed by the child as the signal to
 * act: `on_line` requests the stop, so nothing depends on guessing how long the shell takes to get
 * ready. Where processes other than the direct child must die, their ids are printed or written to
 * a file and then polled until they are gone.
 */
#include "platform/process.h"

#include <gmock/gmock.h>

#include <csignal>
#include <thread>

#include "base/text.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

Launch shell(const std::string& script) {
  return {.program = "sh", .args = {"-c", script}};
}

TEST(Process, GetsItsArgumentsFolderEnvironmentAndInput) {
  const TempFolder folder;
  // The "sh" after the script becomes $0, so "a; b" is $1 and shows that no second shell splits
  // it. $(cat) returns only once the input is closed. HOME was removed and expands to nothing,
  // hence the two bars in a row.
  const RunResult result = run_process(
      {.program = "sh",
       .args = {"-c", R"sh(echo "$1|$PWD|$ADDED|$HOME|$(cat)"; echo oops >&2; exit 3)sh", "sh",
                "a; b"},
       .folder = folder.path(),
       .environment = {{"ADDED", "yes"}, {"HOME", std::nullopt}}},
      {.input = "fed"});
  EXPECT_EQ(result.output, fmt::format("a; b|{}|yes||fed\n", folder.path()));
  EXPECT_EQ(result.errors, "oops\n");
  EXPECT_EQ(result.code, 3);
}

TEST(Process, AMissingProgramIsAnError) {
  EXPECT_EQ(failure_of([] { run_process({.program = "/no/such"}); }),
            "/no/such: No such file or directory (os error 2)");
}

TEST(Process, FloodedPipesAndUnreadInputHangNothing) {
  // Ten million bytes are far more than a pipe holds, in all three directions. The script never
  // reads its input, so the unwritten rest must neither block the draining nor count as a failure.
  const std::string input(10'000'000, 'x');
  const RunResult result = run_process(
      shell("head -c 10000000 /dev/zero; head -c 10000000 /dev/zero >&2"), {.input = input});
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.output.size(), input.size());
  EXPECT_EQ(result.errors.size(), input.size());
}

TEST(Process, StoppingEndsTheWholeTree) {
  std::stop_source stop;
  std::vector<int> grandchildren;
  const auto note_id = [&](OutputStream, std::string_view line) {
    grandchildren.push_back(*parse_number<int>(line));
    // Stopping at the second id makes sure that both sleeps exist. They are children of the shell
    // and not ours, so we can't wait for them and poll below.
    if (grandchildren.size() == 2) stop.request_stop();
  };
  const RunResult result = run_process(shell("sleep 600 & echo $!; sleep 600 & echo $!; wait"),
                                       {.stop = stop.get_token(), .on_line = note_id});
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.code);
  for (const int id : grandchildren) EXPECT_TRUE(eventually([&] { return !is_running(id); }));
}

TEST(Process, AGraceLetsTheChildCleanUp) {
  std::stop_source stop;
  const RunResult result =
      run_process(shell("trap 'echo tidy; exit 0' TERM; echo ready; while :; do :; done"),
                  {.stop = stop.get_token(), .grace = 60s, .on_line = [&](auto, auto) {
                     stop.request_stop();
                   }});
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.output, "ready\ntidy\n");
}

TEST(Process, TheGraceOutlastsALeaderThatEndsAtOnce) {
  const Launch launch = shell(
      "(trap 'sleep 0.1; echo tidy; exit' TERM; echo ready; while :; do :; done) & exec sleep 600");
  std::stop_source stop;
  const auto stop_now = [&](auto, auto) { stop.request_stop(); };
  const RunResult result =
      run_process(launch, {.stop = stop.get_token(), .grace = 60s, .on_line = stop_now});
  EXPECT_EQ(result.output, "ready\ntidy\n");
}

TEST(Process, AnOverdueChildIsKilledThoughItIgnoresTheRequest) {
  const RunResult result =
      run_process(shell("trap '' TERM; sleep 600"), {.time_limit = 50ms, .grace = 10ms});
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.code);
}

TEST(Process, HoldsAConversation) {
  Process cat({.program = "cat"});
  std::stop_source stop;
  std::vector<std::string> lines;
  // The input stays open, so cat wouldn't end by itself; the stop at "two" ends it. The line "one"
  // also loses its carriage return.
  const std::jthread writer([&] { cat.send("one\r\ntwo\n"); });
  cat.finish({.keep_input_open = true,
              .stop = stop.get_token(),
              .on_line = [&](OutputStream, std::string_view line) {
                lines.emplace_back(line);
                if (line == "two") stop.request_stop();
              }});
  EXPECT_THAT(lines, ElementsAre("one", "two"));
  EXPECT_FALSE(cat.send("too late"));
}

TEST(ProcessDeathTest, ChildrenEndWhenTheProgramIsKilled) {
  const TempFolder folder;
  const auto start_and_die = [&] {
    guard_children();
    Launch launch = shell("sleep 600 & echo $! > id; echo started; wait");
    launch.folder = folder.path();
    // SIGKILL leaves no chance for a destructor or handler to run, so the group's end rests on
    // `guard_children`. The script writes the id before "started", so the file is complete when
    // the callback strikes.
    run_process(launch, {.on_line = [](auto, auto) { std::raise(SIGKILL); }});
  };
  EXPECT_EXIT(start_and_die(), testing::KilledBySignal(SIGKILL), "");
  const int id = *parse_number<int>(trim(folder.read("id")));
  EXPECT_TRUE(eventually([&] { return !is_running(id); }));
}

}  // namespace
}  // namespace orvu
