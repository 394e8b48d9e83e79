#include "commands/arguments.h"

namespace orvu {

const Json& Arguments::find(std::string_view key, bool required) {
  if (call_.is_raw) {
    throw JsonError("command {} expected a value for key {} but the IPC call used a bytes payload",
                    call_.command, key);
  }
  if (!payload_) payload_ = parse_json(call_.body);
  if (required && !payload_->contains(key)) {
    throw JsonError("command {} missing required key {}", call_.command, key);
  }
  return json_member(*payload_, key);
}

Error Arguments::refusal(std::string_view key, const JsonError& reason) const {
  return Error("invalid args `{}` for command `{}`: {}", key, call_.command, reason.what());
}

}  // namespace orvu
