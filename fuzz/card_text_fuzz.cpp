// Card files as people and other tools leave them in a research folder.

#include "fuzz_input.h"
#include "research/card_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const orvu::Card card = orvu::parse_card_text(orvu::fuzz::input_text(data, size));
    // What reads back must read again: the window saves what it loaded.
    orvu::parse_card_text(orvu::format_card_text(card));
  } catch (const orvu::Error&) {
  }
  return 0;
}
