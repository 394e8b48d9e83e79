// The BibTeX record that a DOI or arXiv lookup answers, read as a card's metadata.

#include "fuzz_input.h"
#include "research/zotero/bibtex_entry.h"
#include "research/zotero/latex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entry = orvu::parse_bibtex_entry(orvu::fuzz::input_text(data, size));
  if (!entry) return 0;
  orvu::BibtexEntry plain = *entry;
  for (auto& [name, value] : plain.fields) value = orvu::latex_to_text(value);
  orvu::bibtex_creators(plain, "author", "author");
  orvu::bibtex_creators(plain, "editor", "editor");
  return 0;
}
