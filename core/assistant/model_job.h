#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvu {

/// Puts a prompt to a language model and waits for its reply; nothing means no model answered.
using ModelJob = std::function<std::optional<std::string>(std::string prompt)>;

/// The job of the system's on-device model. Linux offers none, so there is never a reply.
inline std::optional<std::string> run_model_job(std::string /*prompt*/) {
  return std::nullopt;
}

}  // namespace orvu
