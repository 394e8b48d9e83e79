#include <cstdlib>
#include <iostream>

#include "commands/app.h"
#include "commands/benchmark_commands.h"
#include "platform/process.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  using namespace orvu;
  using namespace std::chrono_literals;

  guard_children();
  // Declared in this order so that each outlives what uses it.
  Windows windows;
  App app;
  Commands commands;
  app.command_line = read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  add_all_commands(commands, app, windows);
  add_benchmark_commands(commands, app.command_line.benchmark_pdf, std::cout,
                         [&] { windows.destroy(main_label); });

  int exit_code = EXIT_FAILURE;
  try {
    exit_code = run_application(commands, windows, app.research, app.command_line.automation);
  } catch (const Error& error) {
    fmt::print(stderr, "failed to start the application: {}\n", error.what());
  }

  app.compiler.stop_compiler();
  const bool commands_ended = commands.shut_down(2s);
  end_all_children();
  // A command that is still running uses the state above, which must then not be destroyed.
  if (!commands_ended) std::quick_exit(exit_code);
  return exit_code;
}
