// What a language server writes to its standard output, arriving in pieces of any size.

#include "fuzz_input.h"
#include "lsp/framing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte says how the rest is cut into reads.
  const size_t piece = 1 + data[0] % 64;
  const std::string_view output = orvu::fuzz::input_text(data + 1, size - 1);
  std::string pending;
  for (size_t at = 0; at < output.size(); at += piece) {
    pending.append(output.substr(at, piece));
    orvu::take_lsp_messages(pending);
  }
  return 0;
}
