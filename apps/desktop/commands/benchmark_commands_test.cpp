/*
 * Runs the benchmark commands against a temporary PDF and a stream in memory, with a quit callback
 * that records what had been printed by then.
 */
#include "commands/benchmark_commands.h"

#include <sstream>

#include "commands/testing/command_test.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class BenchmarkCommands : public CommandTest {
 protected:
  void start_with(std::optional<Path> pdf) {
    // Copying the output at this moment proves the order: a report written after quitting would be
    // missing from the copy.
    add_benchmark_commands(commands, pdf, output, [this] { printed_at_exit = output.str(); });
  }

  std::ostringstream output;
  std::string printed_at_exit;
};

TEST_F(BenchmarkCommands, ServeThePdfNamedAtStart) {
  const TempFolder folder;
  const Path pdf = folder.write("paper.pdf", "%PDF-1.5");
  start_with(pdf);
  EXPECT_EQ(call("benchmark_request"), pdf.string());
  EXPECT_EQ(answer("benchmark_pdf").body, "%PDF-1.5");

  // The path is fixed at the start, but the file is read anew on each request.
  std::filesystem::remove(pdf);
  EXPECT_EQ(failure("benchmark_pdf"), "No such file or directory (os error 2)");
}

TEST_F(BenchmarkCommands, PrintAReportBeforeQuittingEvenWithoutAPdf) {
  start_with(std::nullopt);
  // No PDF is an ordinary answer here, null, while asking for its bytes is a failure.
  EXPECT_EQ(call("benchmark_request"), nullptr);
  EXPECT_EQ(failure("benchmark_pdf"), "No benchmark PDF was given.");
  call("benchmark_report", {{"report", "not\nJSON"}});
  EXPECT_EQ(printed_at_exit, "not\nJSON\n");
}

}  // namespace
}  // namespace orvu
