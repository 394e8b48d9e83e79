#pragma once

#include <sys/types.h>

#include <functional>

// The list of living children's process groups, behind `guard_children` and `end_all_children`.

namespace orvu {

/// Runs `spawn`, which answers the id of a new group's leader, and lists that group.
/// Answers 0 without running it once the program is ending.
pid_t start_child_group(const std::function<pid_t()>& spawn);

/// Call this before reaping the leader: after that, its id may come to mean another group.
void forget_child_group(pid_t leader);

}  // namespace orvu
