#pragma once

#include <list>
#include <memory>
#include <string>

#include "base/json.h"
#include "testing/scoped_variable.h"

namespace orvu {

/// One of the loopback servers of tests/stand-ins, by the name of its module. While it lives, the
/// environment points at it and trusts its certificate. Its controls are for one thread at a time.
class StandIn {
 public:
  explicit StandIn(const std::string& name);
  ~StandIn();

  /// Calls a control, or reads a property, and waits for the answer.
  Json call(const std::string& member, const auto&... arguments) {
    Json list = Json::array();
    (list.emplace_back(arguments), ...);
    return call_with(member, list);
  }

  /// The same for an answer that is a text.
  std::string text(const std::string& member) { return call(member); }

 private:
  class Host;

  Json call_with(const std::string& member, const Json& arguments);

  std::shared_ptr<Host> host_;
  Json number_;
  Json variables_;
  std::list<ScopedVariable> environment_;
};

}  // namespace orvu
