#pragma once

#include <string_view>

#include "research/space.h"

namespace orvu {

/// Runs `operation`. Its failure becomes `lead`, ": " and the `store_failure_text`.
auto explaining_failure(std::string_view lead, auto&& operation) {
  try {
    return operation();
  } catch (const Error& error) {
    throw Error("{}: {}", lead, store_failure_text(error));
  }
}

}  // namespace orvu
