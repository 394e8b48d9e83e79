// A research space's layout file, which Git merges and people edit.

#include "fuzz_input.h"
#include "research/layout_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const orvu::Layout layout = orvu::parse_layout_text(orvu::fuzz::input_text(data, size));
    orvu::parse_layout_text(orvu::format_layout_text(layout));
  } catch (const orvu::Error&) {
  }
  return 0;
}
