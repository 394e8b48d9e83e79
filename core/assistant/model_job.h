#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/record.h"

namespace orvu {

/// Puts a prompt to a language model and waits for its reply; nothing means no model answered.
using ModelJob = std::function<std::optional<std::string>(std::string prompt)>;

/// The job of the system's on-device model. Linux offers none, so there is never a reply.
inline std::optional<std::string> run_model_job(std::string /*prompt*/) {
  return std::nullopt;
}

/// The model's reply as a `Reply`. To the user, a model that fails or rambles is the same as none.
template <class Reply>
std::optional<Reply> ask_model(const ModelJob& job, std::string prompt) {
  try {
    const auto reply = job(std::move(prompt));
    if (!reply) return std::nullopt;
    return decode_json<Reply>(parse_json(*reply, RepeatedKeys::Refuse));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace orvu
