// Loading a large research board, up to the JSON text that the interface receives.

#include "research/board.h"
#include "research/card_text.h"
#include "research/layout_text.h"
#include "runner/figure.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

// Writes a board of cards under research/ with the program's own formatters, then times the way
// back: finding the research space, loading the board and encoding it as JSON. The files are
// written once, before the clock starts, and every run loads the same ones.
constexpr int card_count = 1000;

/// Every card has a saved page, an attachment and a place.
void write_board(const TempFolder& project) {
  Layout layout;
  for (int number = 0; number < card_count; ++number) {
    // Padded to seven digits: number 42 becomes c0000042, the same form as the ids in
    // `connections`.
    const std::string id = fmt::format("c{:07}", number);
    const Card card = {.id = id,
                       .kind = CardKind::Link,
                       .title = "Attention: a survey of what we know",
                       .url = "https://example.org/papers/" + id,
                       .description = std::string(300, 'd'),
                       .file = fmt::format("files/{}-paper.pdf", id),
                       .created = "2024-03-05T07:08:09Z",
                       .topics = {"optics", "methods"},
                       .connections = {"c0000001", "c0000002"},
                       .note = std::string(1000, 'n')};
    project.write(fmt::format("research/{}.md", id), format_card_text(card));
    // The page and the attachment get no text here; the cards and the layout carry the bulk of the
    // board.
    project.write(fmt::format("research/{}.page.md", id));
    project.write("research/" + *card.file);
    // One long row, 260 apart: card 3 lies at 780, 120.5.
    layout.cards[id] = {number * 260.0, 120.5};
  }
  project.write("research/layout.json", format_layout_text(layout));
}

void measure_loading() {
  const TempFolder project;
  write_board(project);
  ResearchSpaces spaces;
  const double time = median_time(
      [&] { dump_json(encode_json(load_board(spaces.resolve_research_space(project.path())))); });
  report({"loading a board of 1,000 cards", time, "ms", 200});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_loading();
}
