/*
 * Writes the PDF in a call's body to the path in its `destination` header. Both are checked before
 * replace_file runs, so a refused call leaves an existing file as it was.
 */
#include "commands/pdf_output_commands.h"

#include "platform/replace_file.h"

namespace orvu {
namespace {

/// The decoder keeps such a "%" as it is.
bool ends_within_escape(std::string_view encoded) {
  // In "/a.pdf%4" the mark is 2 characters from the end, so its escape is cut short; "%41" would
  // give 3.
  const size_t mark = encoded.rfind('%');
  return mark != encoded.npos && encoded.size() - mark < 3;
}

Path read_pdf_destination(const Call& call) {
  const std::string malformed = "invalid destination";
  const Path destination = read_request_header(call, "destination", malformed);
  // read_request_header has already thrown when the header is missing, so there is a value to look
  // at here.
  if (ends_within_escape(*call.header("destination"))) throw Error(malformed);
  if (!destination.is_absolute() || lower_extension(destination) != "pdf") {
    throw Error("{} isn't a PDF file path.", destination);
  }
  return destination;
}

}  // namespace

std::string_view read_pdf_body(const Call& call) {
  if (!call.is_raw || !call.body.starts_with("%PDF")) {
    throw Error("The preview has no PDF to use.");
  }
  return call.body;
}

void add_pdf_output_commands(Commands& commands) {
  commands.async("export_pdf", {}, [](const Call& call) {
    const auto pdf = read_pdf_body(call);
    replace_file(read_pdf_destination(call), pdf, ".exporting");
  });
}

}  // namespace orvu
