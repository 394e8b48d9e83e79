/*
 * Runs the real Pandoc on small Markdown texts and checks what the tree functions make of its
 * JSON: the order of a walk, the plain texts of metadata and the failure on unreadable output.
 */
#include "pandoc/tree.h"

#include <gmock/gmock.h>

#include "pandoc/testing/real_pandoc.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

Json read_markdown(std::string_view text) {
  const TempFolder folder{{"a.md", text}};
  return parse_pandoc_document(
      run_pandoc(real_pandoc(), {"a.md", "--to=json"}, folder.path()).output);
}

TEST(PandocTree, AWalkMeetsTheBodyFirstAndGoesOnIntoReplacements) {
  Json document = read_markdown("---\ntitle: last\n---\nfirst [@unseen]");
  std::vector<std::string> words;
  walk_json_values(document, [&](Json& value) {
    // An "Emph" is no "Str", so "second" is gathered only if the walk goes on into the
    // replacement. "last" comes from the title, which stands first in the source.
    if (node_type(value) == "Cite") value = pandoc_node("Emph", Json::array({str_node("second")}));
    if (node_type(value) == "Str") words.push_back(node_part(value));
  });
  EXPECT_THAT(words, ElementsAre("first", "second", "last"));
}

TEST(PandocTree, MetadataReadsAsPlainTexts) {
  const Json document = read_markdown(R"(---
author:
  - Ada *Lovelace*  $x^2$
  - { name: Emmy Noether, affiliation: Göttingen }
  - { affiliation: nobody's }
  - true
---)");
  // An author map without a "name" and the bare `true` both add no text.
  EXPECT_THAT(meta_text_pieces(meta_value(document, "author")),
              ElementsAre("Ada Lovelace x^2", "Emmy Noether"));
  EXPECT_THAT(meta_text_pieces(meta_value(document, "title")), ElementsAre());
}

TEST(PandocTree, OutputThatIsNoJsonIsAFailureOfPandoc) {
  EXPECT_THAT(
      failure_of([] { parse_pandoc_document("<html>"); }),
      testing::StartsWith("Pandoc couldn't convert the document: its output couldn't be read ("));
}

}  // namespace
}  // namespace orvu
