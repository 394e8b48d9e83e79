#include "base/record.h"

#include <gtest/gtest.h>

#include "testing/checks.h"

namespace orvu {
namespace {

enum class Side { Ours, Theirs };
constexpr auto enum_names(Side) {
  return std::array{"ours", "theirs"};
}

struct Step {
  Side side;
  std::optional<std::string> note;
  uint32_t limit = 7;
  std::vector<Step> then;

  static constexpr auto record() {
    return Record{"Step", Field{"side", &Step::side}, Field{"note", &Step::note},
                  Field{"limit", &Step::limit}.defaulted(),
                  Field{"then", &Step::then}.omitted_when_empty()};
  }
};

std::string rewritten(std::string_view text) {
  return dump_json(encode_json(decode_json<Step>(parse_json(text, RepeatedKeys::Refuse))));
}

TEST(Record, ReadsEveryFormAndWritesOne) {
  for (const char* text : {R"({"side":"theirs"})", R"({"other":[],"note":null,"side":"theirs"})",
                           R"({"side":{"theirs":null}})", R"(["theirs"])"}) {
    EXPECT_EQ(rewritten(text), R"({"side":"theirs","note":null,"limit":7})") << text;
  }
  EXPECT_EQ(
      rewritten(R"(["ours","é",1,[["ours"]]])"),
      R"({"side":"ours","note":"é","limit":1,"then":[{"side":"ours","note":null,"limit":7}]})");
}

TEST(Record, RefusalsNameTheFault) {
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `side`"},
      {"null", "invalid type: null, expected struct Step"},
      {"[]", "invalid length 0, expected struct Step with 4 elements"},
      {R"(["ours",null,1,[],0])", "invalid length 5, expected fewer elements in array"},
      {R"({"note":5})", "invalid type: integer `5`, expected a string"},
      {"[null]", "invalid type: null, expected string or map"},
      {"[{}]", "invalid value: map, expected map with a single key"},
      {R"([{"ours":1}])", "invalid type: integer `1`, expected unit"},
      {R"(["Ours"])", "unknown variant `Ours`, expected one of `ours`, `theirs`"},
      {R"(["ours",5])", "invalid type: integer `5`, expected a string"},
      {R"(["ours",null,1.5])", "invalid type: floating point `1.5`, expected an integer"},
      {R"(["ours",null,-1])",
       "invalid value: integer `-1`, expected an integer from 0 to 4294967295"},
      {R"({"side":"ours","then":null})", "invalid type: null, expected a sequence"},
      {R"({"side":"ours","side":"ours"})", "duplicate field `side`"},
      {std::string(100'000, '['), "recursion limit exceeded"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(failure_of([&] { rewritten(text); }), reason);
  }
}

}  // namespace
}  // namespace orvu
