/*
 * Gives the page the benchmark PDF's path and bytes, then takes back its report, prints it and
 * quits.
 */
#include "commands/benchmark_commands.h"

#include "platform/files.h"

namespace orvu {

void add_benchmark_commands(Commands& commands, std::optional<Path> pdf, std::ostream& output,
                            std::function<void()> quit) {
  commands.sync("benchmark_request", {}, [pdf] { return pdf; });

  commands.async("benchmark_pdf", {}, [pdf] {
    if (!pdf) throw Error("No benchmark PDF was given.");
    try {
      return Bytes{read_file(*pdf)};
    } catch (const FileError& error) {
      // Passes on just the reason, without the rest of the file error.
      throw Error(error.reason());
    }
  });

  // The stream is held by reference and must outlive the commands.
  commands.sync("benchmark_report", {"report"}, [&output, quit](std::string report) {
    // Flushed before `quit`, which may end the program at once.
    output << report + '\n' << std::flush;
    quit();
  });
}

}  // namespace orvu
