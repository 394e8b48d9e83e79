#include "commands/arguments.h"

namespace orvu {
namespace {

/// The research commands name a missing key, or a call without JSON, in the bare words of their
/// own frame; every other command puts the key and the command in front of them.
bool speaks_bare(std::string_view command) {
  return command.starts_with("research_");
}

}  // namespace

const Json& Arguments::find(std::string_view key, bool required) {
  const auto refuse = [&](const std::string& reason) {
    if (speaks_bare(call_.command)) throw Error(reason);
    throw JsonError(reason);
  };
  if (call_.is_raw) {
    refuse(
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                    call_.command, key));
  }
  if (!payload_) {
    try {
      payload_ = parse_json(call_.body);
    } catch (const JsonError& error) {
      // No argument is at fault, but the body that should hold them all.
      throw Error("The arguments of command `{}` aren't valid JSON: {}", call_.command,
                  error.what());
    }
  }
  if (required && !payload_->contains(key)) {
    refuse(fmt::format("command {} missing required key {}", call_.command, key));
  }
  return json_member(*payload_, key);
}

Error Arguments::refusal(std::string_view key, const JsonError& reason) const {
  return Error("invalid args `{}` for command `{}`: {}", key, call_.command, reason.what());
}

}  // namespace orvu
