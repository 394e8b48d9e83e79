/*
 * Checks which keys are picked out of LaTeX and which lists of keys are refused.
 */
#include "research/zotero/citation_keys.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/text.h"

namespace orvu {
namespace {

TEST(CitationKeys, AreFoundInThePickersAnswer) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(\cite[see][p.~4]{smith2020, doe2019,smith2020}\textcite{lee})", "smith2020 doe2019 lee"},
      {R"(\Cite{a}\cite {b}\cite*{c}\citeé{d}\\nocite{*,, })", "*"},
      {R"(\cite{a}\cite{b)", "a"},
      {R"(\cite[p. 3{a})", ""},
  };
  for (const auto& [latex, keys] : cases) EXPECT_EQ(join(extract_citation_keys(latex), " "), keys);
}

TEST(CitationKeys, MustFitIntoACommand) {
  using Keys = std::vector<std::string>;
  // The limit counts bytes: 200 pass, 201 don't.
  EXPECT_NO_THROW(check_citation_keys({"smith-müller", std::string(200, 'a')}));
  for (const Keys& keys : {Keys{}, {""}, {"a", "b\u00A0c"}, {"a\x7F"}, {std::string(201, 'a')}}) {
    EXPECT_THROW(check_citation_keys(keys), Error);
  }
}

}  // namespace
}  // namespace orvu
