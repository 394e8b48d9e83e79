/*
 * Sends raw calls to `export_pdf` and checks either the file it wrote or the sentence it refused
 * with. `send` builds each call by hand, because the PDF travels as the body and the destination
 * as a header.
 */
#include "commands/pdf_output_commands.h"

#include "base/encoding.h"
#include "commands/testing/command_test.h"
#include "platform/files.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class PdfOutputCommands : public CommandTest {
 protected:
  PdfOutputCommands() { add_pdf_output_commands(commands); }

  /// The answer's JSON: null, or the sentence of a failure.
  Json send(std::string command, std::string body, std::optional<std::string> destination) {
    Call request;
    request.command = std::move(command);
    request.body = std::move(body);
    request.is_raw = true;
    if (destination) request.headers = {{"destination", *destination}};
    return Json::parse(answer(std::move(request)).body);
  }

  TempFolder folder;
};

TEST_F(PdfOutputCommands, ExportReplacesTheChosenFile) {
  // The accent, the space and the plus sign have to survive the header, and the capital extension
  // has to count as "pdf".
  const Path target = folder.write("My Thèse+.PDF", "old");
  EXPECT_EQ(send("export_pdf", "%PDF", percent_encode(target.string(), "+.")), nullptr);
  EXPECT_EQ(read_file(target), "%PDF");
  // The temporary file that replace_file writes beside the target must be gone after the export.
  EXPECT_FALSE(entry_exists(folder.path() / ".My Thèse+.PDF.exporting"));
}

TEST_F(PdfOutputCommands, ExportSaysWhatIsWrong) {
  // The folder "gone" doesn't exist, so this path passes the checks on the destination and fails
  // only when the file is written.
  const std::string lost = folder.path() / "gone/a.pdf";
  const struct {
    std::string body;
    std::optional<std::string> destination;
    std::string message;
  } cases[] = {
      {" %PDF", "/a.pdf", "The preview has no PDF to use."},
      {"%PDF", std::nullopt, "missing destination"},
      {"%PDF", "/é.pdf", "failed to convert header to a str"},
      {"%PDF", "/a.pdf%4", "invalid destination"},
      {"%PDF", "/%FF.pdf", "invalid destination"},
      {"%PDF", "paper.pdf", "paper.pdf isn't a PDF file path."},
      {"%PDF", "/papers/.pdf", "/papers/.pdf isn't a PDF file path."},
      {"%PDF", percent_encode(lost), lost + ": No such file or directory (os error 2)"},
  };
  // A raw "é" isn't allowed in the header, "%FF" decodes to a byte that isn't UTF-8, and
  // "/papers/.pdf" is a hidden file without an extension.
  for (const auto& [body, destination, message] : cases) {
    EXPECT_EQ(send("export_pdf", body, destination), message);
  }
}

}  // namespace
}  // namespace orvu
