/*
 * Feeds the key readers short texts in which sound entries stand among near misses.
 */
#include "compile/aux_scan.h"

#include <gmock/gmock.h>

namespace orvu {
namespace {

using testing::ElementsAre;

TEST(AuxScan, FindsKeysInBibliographiesAndLogs) {
  // The first item is no entry, "{no" ends at a line break without a closing parenthesis or brace
  // but after a blank, and "two words" isn't one key.
  EXPECT_THAT(bib_keys("@STRING{x = y} @book( a ,\n@misc {no,\n@misc{two words,\n@online{b}"),
              ElementsAre("a", "b"));
  // The blank before "{no}" and the unclosed last brace each rule an item out.
  EXPECT_THAT(bbl_keys("\\bibitem[{Smith [ed.]}]{a} \\bibitem{b} \\bibitem {no} \\bibitem{", true),
              ElementsAre("a", "b"));
  EXPECT_THAT(bbl_keys("\\entry{a}{book}{} \\entryset{no}", false), ElementsAre("a"));
  EXPECT_THAT(log_undefined_keys("Citation `a' undefined\nCitation 'b' on page 1 undefined\n"
                                 "Citation `no' is fine\nReference `no' undefined",
                                 "Citation"),
              ElementsAre("a", "b"));
}

}  // namespace
}  // namespace orvu
