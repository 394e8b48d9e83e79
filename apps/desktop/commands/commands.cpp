/*
 * Registers commands by name and turns each call into one answer. A sync command runs inside
 * `dispatch`, an async one as a task, and both go through `execute`, which turns exceptions into
 * failures.
 */
#include "commands/commands.h"

namespace orvu {

void Commands::insert(std::string name, Command command, size_t keyed_parameters) {
  if (command.keys.size() != keyed_parameters) {
    throw std::logic_error(name + " needs one key for each parameter");
  }
  // `name` is copied here, not moved, because the message below still needs it.
  if (!commands_.emplace(name, std::move(command)).second) {
    throw std::logic_error(name + " is added twice");
  }
}

void Commands::dispatch(Call call, Responder respond) {
  const auto found = commands_.find(call.command);
  if (found == commands_.end()) {
    return respond(failure_answer(fmt::format("Command {} not found", call.command)));
  }
  const Command& command = found->second;
  // Unknown commands return before this, so only calls to known commands use up a number.
  const uint64_t number = ++calls_;
  if (command.mode == Mode::Sync) return respond(execute(command, call, number, {}));

  // `respond` is captured by copy, which leaves this one usable when the task is refused.
  const bool started =
      tasks_.start([&command, call = std::move(call), respond, number](std::stop_token stop) {
        respond(execute(command, call, number, std::move(stop)));
      });
  if (!started) respond(failure_answer(fmt::format("task {} was cancelled", number)));
}

Answer Commands::execute(const Command& command, const Call& call, uint64_t number,
                         std::stop_token stop) {
  // Decoding is inside the `try` too, so a bad argument is answered like a failing body.
  try {
    Arguments arguments(call, command.keys, std::move(stop));
    return command.run(arguments);
  } catch (const StructuredError& error) {
    return {Answer::Kind::Failure, dump_json(error.failure_value())};
  } catch (const Error& error) {
    return failure_answer(error.what());
  } catch (const std::exception& fault) {
    return failure_answer(
        fmt::format("task {} panicked with message \"{}\"", number, fault.what()));
  } catch (...) {
    return failure_answer(fmt::format("task {} panicked", number));
  }
}

}  // namespace orvu
