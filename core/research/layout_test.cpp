/*
 * Checks the layout's text form by itself and then its file in a research space. The text tests
 * send input through the parser and formatter and compare exact output or error reasons. The file
 * tests use the fixture's temporary project to see which files a save leaves behind.
 */
#include "platform/folders.h"
#include "research/layout_file.h"
#include "research/layout_text.h"
#include "research/testing/space_test.h"

namespace orvu {
namespace {

using testing::HasSubstr;

std::string rewritten(std::string_view text) {
  return format_layout_text(parse_layout_text(text));
}

TEST(LayoutText, WritesOneCardOrGroupALineAndKeepsOtherKeys) {
  constexpr std::string_view expected = R"({
  "version": 7,
  "cards": {
    "a": {"x": 120, "y": -40, "graph": {"x": 12, "y": 300.13}},
    "b": {"x": 360.5, "y": 80}
  },
  "groups": [
    {"id": "g", "name": "É/\n", "y": 44, "cards": ["b", "a"], "named": true, "arranged": false, "tint": null},
    {"id": "h", "name": "", "cards": [], "named": false, "arranged": false}
  ],
  "also": [18446744073709551615, {}],
  "ignoredTopics": {"a": ["optics"]},
  "view": {"mode": "graph", "x": 0, "y": 0, "zoom": 1}
}
)";
  // Of the repeated card "b" and the repeated "graph" the last one counts. The null `x` of group
  // "g" is dropped while its unlisted null `tint` stays, and 300.125 is rounded to 300.13.
  EXPECT_EQ(rewritten(R"({"view": {"mode": "graph"}, "ignoredTopics": {"a": ["optics"]},
    "cards": {"b": {"x": 0, "y": 0}, "b": {"y": 80, "x": 360.5},
              "a": {"graph": 1, "graph": {"y": 300.125, "x": 0, "x": 12}, "x": 1.2e2, "y": -40.0}},
    "groups": [{"tint": null, "id": "g", "x": null, "y": 44, "name": "\u00c9\/\n", "named": true,
                "cards": ["b", "a"]}, {"id": "h"}],
    "also": [18446744073709551615, {}], "version": 7})"),
            expected);
  // Formatted text must come back unchanged, or saving an untouched layout would show up in a
  // diff.
  EXPECT_EQ(rewritten(expected), expected);
  EXPECT_EQ(rewritten(" \n"),
            "{\n  \"version\": 1,\n  \"cards\": {},\n  \"groups\": [],\n"
            "  \"view\": {\"mode\": \"canvas\", \"x\": 0, \"y\": 0, \"zoom\": 1}\n}\n");
}

TEST(LayoutText, RoundsNumbersToTwoDecimals) {
  // 1.005 times 100 falls just below 100.5 as a double, so it rounds down to 1.0. -0.004 rounds to
  // a negative zero and keeps its sign, whereas -0.0 is integral from the start and is written as
  // 0.
  const std::pair<double, const char*> cases[] = {
      {0.1 + 0.2, "0.3"}, {-0.125, "-0.13"}, {1.005, "1.0"},     {-0.004, "-0.0"},
      {-0.0, "0"},        {2.999, "3.0"},    {1.5e16, "1.5e16"}, {9e15, "9000000000000000.0"},
      {1e308, "1e308"},
  };
  for (const auto& [zoom, text] : cases) {
    // The closing brace is part of the match, so "0" can't pass for the start of "0.3".
    EXPECT_THAT(format_layout_text({.view = {.zoom = zoom}}),
                HasSubstr(fmt::format("\"zoom\": {}}}", text)));
  }
}

TEST(LayoutText, SaysWhyATextIsNoLayout) {
  // The 100,000 open brackets go past the depth at which the duplicate check stops, so this reason
  // comes from `parse_json`.
  const std::pair<std::string, const char*> cases[] = {
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{\"a\":\n<<<<<<< HEAD", "expected value at line 2 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value"},
      {"{\"a\": 1", "EOF while parsing an object"},
      {"{\"a\": [1", "EOF while parsing a list"},
      {"{\"a", "EOF while parsing a string"},
      {"{\"\xFF\": 1}", "stream did not contain valid UTF-8"},
      {"{\"a\":" + std::string(100'000, '['), "recursion limit exceeded"},
      {"[]", "expected struct Layout"},
      {R"({"cards": {"a": [1, 2]}})", "expected struct Position"},
      {R"({"cards": {"a": {"x": 1}}})", "missing field `y`"},
      {R"({"groups": [{}]})", "missing field `id`"},
      {R"({"version": 1.0})", "invalid type: floating point `1.0`"},
      {R"({"cards": {}, "cards": {}})", "duplicate field `cards`"},
      {R"({"cards": {"a": {"x": 1, "x": 2}}})", "duplicate field `x`"},
      {R"({"groups": [{"id": "a", "id": "b"}]})", "duplicate field `id`"},
      {R"({"view": {"zoom": 1, "zoom": 2}})", "duplicate field `zoom`"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_THAT(failure_of([&] { parse_layout_text(text); }), HasSubstr(reason));
  }
}

using LayoutFile = SpaceTest;

TEST_F(LayoutFile, OneThatDoesNotParseSurvivesTheNextSave) {
  constexpr std::string_view conflict = "{\n<<<<<<< HEAD\n";
  project.write("research/layout.json", conflict);
  const Layout layout = {.cards = {{"a", {1, 2}}}};
  write_layout(space, layout, {});
  // The second save finds a file that parses and must not add another backup, hence two files
  // below.
  write_layout(space, layout, {});

  EXPECT_EQ(read_layout(space), layout);
  const auto files = list_folder(space.research_dir());
  ASSERT_EQ(files.size(), 2);
  EXPECT_THAT(files[1].name, testing::MatchesRegex(R"(layout\.unreadable-[0-9]+\.json)"));
  EXPECT_EQ(project.read("research/" + files[1].name), conflict);
}

TEST_F(LayoutFile, ALinkOutOfTheSpaceIsNeitherReadNorCopiedIn) {
  project.link("research/layout.json", outside.write("secret", "secret"));
  EXPECT_EQ(failure_of([&] { read_layout(space); }), through_link);
  EXPECT_EQ(failure_of([&] { write_layout(space, {}, {}); }), through_link);
  // Counted after the refused save, so a backup made from the link's target would show here.
  EXPECT_EQ(project.files().size(), 1);
}

}  // namespace
}  // namespace orvu
