#include "base/json.h"

#include <gmock/gmock.h>

#include "testing/checks.h"

namespace orvu {
namespace {

TEST(Json, ReadsEveryKindOfValueAsWritten) {
  const std::string text = R"({"z":null,"a":[true,false,-3,18446744073709551615,2.5,"é\n",[],{}],)"
                           R"("m":{"inner":[{"b":1,"a":2}],"empty":""}})";
  EXPECT_EQ(dump_json(parse_json(text)), text);
}

TEST(Json, AnObjectOfManyMembersKeepsTheirOrder) {
  std::string text = "{";
  for (int index = 50'000; index > 0; index--) {
    text += fmt::format(R"("k{}":{{"n":[{}]}}{})", index, index, index > 1 ? "," : "}");
  }
  const Json value = parse_json(text);
  ASSERT_EQ(value.size(), 50'000u);
  EXPECT_EQ(value.begin().key(), "k50000");
  EXPECT_EQ(value.back()["n"][0], 1);
  EXPECT_EQ(dump_json(value), text);
}

TEST(Json, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
  EXPECT_EQ(dump_json(parse_json(R"({"a":1,"b":[2],"a":{"c":3}})")), R"({"a":{"c":3},"b":[2]})");
  EXPECT_EQ(failure_of([] { parse_json(R"({"a":1,"b":2,"a":3})", RepeatedKeys::Refuse); }),
            "duplicate field `a`");
}

TEST(Json, RefusalsNameTheFault) {
  EXPECT_THAT(failure_of([] { parse_json(R"({"a":1,})"); }), testing::HasSubstr("syntax error"));
  EXPECT_EQ(failure_of([] { parse_json(std::string(200, '[')); }), "recursion limit exceeded");
}

}  // namespace
}  // namespace orvu
