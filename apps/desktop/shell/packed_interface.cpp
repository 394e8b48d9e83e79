// The only file that is compiled again when the interface changes.
#include <string_view>

asm(".pushsection .rodata\n"
    "orvu_interface_begin: .incbin \"" ORVU_INTERFACE_PACK
    "\"\n"
    "orvu_interface_end:\n"
    ".popsection");

extern "C" [[gnu::visibility("hidden")]] const char orvu_interface_begin[], orvu_interface_end[];

namespace orvu {

std::string_view packed_interface() {
  return {orvu_interface_begin, orvu_interface_end};
}

}  // namespace orvu
