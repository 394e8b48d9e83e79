/*
 * Checks the dispatcher end to end with small commands made up in each test: how arguments are
 * decoded, how results and exceptions become answers, and how waiting commands and quitting
 * interact. The helpers of `CommandTest` send the calls, and expected failures are compared word
 * for word, since the pages receive those texts.
 */
#include "commands/commands.h"

#include <future>

#include "commands/testing/command_test.h"
#include "testing/checks.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using Dispatch = CommandTest;

TEST_F(Dispatch, DecodesArgumentsInOrderBeforeTheBodyRuns) {
  commands.async("page", {"project", "skip", "name"},
                 [](Path project, uint64_t skip, std::optional<std::string> name) {
                   return fmt::format("{} {} {}", project, skip, name.value_or("-"));
                 });
  // The largest 64-bit value must survive without passing through a floating point number. The
  // unknown key `extra` is ignored, and the missing `name` decodes to nothing, hence the "-".
  EXPECT_EQ(call("page", {{"project", "/p"}, {"skip", UINT64_MAX}, {"extra", 1}}),
            "/p 18446744073709551615 -");
  // All keys are missing here, and the first in order is the one reported.
  EXPECT_EQ(failure("page"),
            "invalid args `project` for command `page`: command page missing required key project");
  EXPECT_EQ(
      failure("page", {{"project", "/p"}, {"skip", "1"}}),
      "invalid args `skip` for command `page`: invalid type: string \"1\", expected an integer");
  // A command with keyed parameters can't be served by a raw body.
  EXPECT_THAT(answer(Call{.command = "page", .is_raw = true}).body,
              testing::HasSubstr("the IPC call used a bytes payload"));
  EXPECT_EQ(failure("Page"), "Command Page not found");
}

TEST_F(Dispatch, EachKindRefusesWhatIsNotItsValue) {
  commands.async("page", {"project", "skip", "name"},
                 [](Path, uint64_t, std::optional<std::string>) {});
  const auto refusal = [](std::string_view key, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `page`: {}", key, reason);
  };
  // `name` is left out because it is optional. Each case below spoils one value of this valid set,
  // so the message can only come from that value.
  const Json fine = {{"project", "/p"}, {"skip", 0}};
  const auto with = [&](std::string_view key, Json value) {
    Json arguments = fine;
    arguments[key] = std::move(value);
    return arguments;
  };
  // Arguments that are no object, such as an array or a number, count as having no keys, so the
  // first key is reported missing.
  const std::pair<Json, std::string> cases[] = {
      {Json::array({"/p", 0}), refusal("project", "command page missing required key project")},
      {5, refusal("project", "command page missing required key project")},
      {with("project", nullptr), refusal("project", "invalid type: null, expected path string")},
      {with("project", std::string("/p\0q", 4)),
       refusal("project", "invalid value: a path can't contain a NUL character")},
      {with("skip", -1), refusal("skip",
                                 "invalid value: integer `-1`, expected an integer from 0 to "
                                 "18446744073709551615")},
      {with("skip", 1.5),
       refusal("skip", "invalid type: floating point `1.5`, expected an integer")},
      {with("skip", nullptr), refusal("skip", "invalid type: null, expected an integer")},
      {with("name", 5), refusal("name", "invalid type: integer `5`, expected a string")},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(failure("page", arguments), message) << arguments;
  }
  // Null is a valid value for an optional parameter, unlike for `project` and `skip` above. The
  // null on the right is the answer of a body that returns nothing.
  EXPECT_EQ(call("page", with("name", nullptr)), nullptr);
}

TEST_F(Dispatch, AShortCommandIsAnsweredBeforeDispatchReturns) {
  commands.sync("now", {}, [] { return 1; });
  std::optional<Answer> given;
  commands.dispatch({.command = "now", .body = "{}"}, [&](Answer answer) { given = answer; });
  // Nothing waits for the answer here, so this holds only if `dispatch` ran the body itself.
  ASSERT_TRUE(given);
  EXPECT_EQ(given->body, "1");
}

TEST_F(Dispatch, EveryExceptionBecomesAFailure) {
  struct Busy : StructuredError {
    Busy() : StructuredError("busy") {}
    Json failure_value() const override { return {{"kind", "busy"}}; }
  };
  commands.sync("sentence", {}, [] { throw Error("It broke."); });
  commands.async("object", {}, [] { throw Busy(); });
  commands.async("fault", {}, [] { throw std::out_of_range("oops"); });
  // This body succeeds. The failure arises afterwards, when its result is written as JSON, which
  // can't hold the byte FF.
  commands.async("bad_path", {}, [] { return Path("\xFF"); });
  EXPECT_EQ(failure("sentence"), "It broke.");
  EXPECT_EQ(failure("object"), Json({{"kind", "busy"}}));
  // Calls are numbered from 1 whatever their mode: `sentence` was 1 and `object` 2, so this is 3.
  EXPECT_EQ(failure("fault"), "task 3 panicked with message \"oops\"");
  EXPECT_EQ(failure("bad_path"), "JSON error: path contains invalid UTF-8 characters");
}

TEST_F(Dispatch, BytesAndHeadersPassUnchanged) {
  commands.async("echo", {}, [](const Call& call) {
    const std::string name = read_request_header(call, "x-orvu-name");
    return Bytes{name + std::string(call.bytes("expected the file bytes"))};
  });
  // The explicit length keeps the NUL byte, at which a plain literal would end.
  const std::string body("\0\xFF", 2);
  // The header is sent in another case than the command asks for. Decoded, %C3%A9 is é, %20 a
  // space and %25 a percent sign.
  const Answer echoed = answer(Call{"echo", body, true, {{"X-Orvu-Name", "%C3%A9%20100%25.png"}}});
  EXPECT_EQ(echoed.kind, Answer::Kind::Bytes);
  EXPECT_EQ(echoed.body, "é 100%.png" + body);
  EXPECT_EQ(failure("echo"), "missing x-orvu-name");
}

TEST_F(Dispatch, MalformedHeadersAreRefused) {
  // The first value fails before any decoding, since it is not plain ASCII. An index in a message
  // counts decoded bytes: in "a%C3" the broken sequence starts at 1, after the "a".
  const std::pair<std::string, std::string> cases[] = {
      {"é", "failed to convert header to a str"},
      {"%zz", "invalid digit found in string"},
      {"%FF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a%C3", "incomplete utf-8 byte sequence from index 1"},
  };
  for (const auto& [value, refusal] : cases) {
    EXPECT_EQ(failure_of([&] {
                read_request_header({.headers = {{"title", value}}}, "title");
              }),
              refusal);
  }
}

TEST_F(Dispatch, AWaitingCommandHoldsUpNeitherOthersNorQuitting) {
  // This body returns only once its stop token fires, or when `eventually` gives up, so "true"
  // below shows that quitting reached it.
  commands.async("wait", {}, [](std::stop_token stop) {
    return eventually([&] { return stop.stop_requested(); });
  });
  commands.async("ping", {}, [] { return 1; });
  std::promise<std::string> waited;
  commands.dispatch({.command = "wait"}, [&](Answer given) { waited.set_value(given.body); });
  EXPECT_EQ(call("ping"), 1);
  EXPECT_TRUE(commands.shut_down(60s));
  EXPECT_EQ(waited.get_future().get(), "true");
  // `wait` was call 1 and the first `ping` call 2. A call after the shutdown still gets a number
  // and an answer, but its body doesn't run.
  EXPECT_EQ(failure("ping"), "task 3 was cancelled");
}

}  // namespace
}  // namespace orvu
