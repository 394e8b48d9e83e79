#include "platform/linux/child_groups.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <set>

#include "platform/linux/system_call.h"
#include "platform/process.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

/// Children belong to the whole process, and so does this list.
struct ChildGroups {
  // Writing to a child that has ended must be an error, not the end of Orvu.
  ChildGroups() { std::signal(SIGPIPE, SIG_IGN); }

  /// A positive id adds a group to the guard's list, a negative one removes it.
  void tell_guard(pid_t change) const {
    if (guard) uninterrupted([&] { return write(guard.get(), &change, sizeof change); });
  }

  std::mutex mutex;
  std::condition_variable shrunk;
  std::set<pid_t> leaders;
  bool ending = false;
  Handle guard;
};

ChildGroups& child_groups() {
  static ChildGroups groups;
  return groups;
}

/// The guard's whole life: the pipe closes however Orvu ends, and then the listed groups die.
[[noreturn]] void run_guard(int pipe) {
  setsid();
  prctl(PR_SET_NAME, "orvu-guard");
  dup2(pipe, STDIN_FILENO);
  closefrom(STDOUT_FILENO);
  std::set<pid_t> leaders;
  pid_t change = 0;
  while (uninterrupted([&] { return read(STDIN_FILENO, &change, sizeof change); }) > 0) {
    if (change > 0) leaders.insert(change);
    leaders.erase(-change);
  }
  for (const pid_t leader : leaders) kill(-leader, SIGKILL);
  _exit(0);
}

}  // namespace

pid_t start_child_group(const std::function<pid_t()>& spawn) {
  ChildGroups& groups = child_groups();
  const std::lock_guard lock(groups.mutex);
  if (groups.ending) return 0;
  const pid_t leader = spawn();
  groups.leaders.insert(leader);
  groups.tell_guard(leader);
  return leader;
}

void forget_child_group(pid_t leader) {
  ChildGroups& groups = child_groups();
  const std::lock_guard lock(groups.mutex);
  groups.leaders.erase(leader);
  groups.tell_guard(-leader);
  groups.shrunk.notify_all();
}

void guard_children() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const Handle read_end(ends[0]);
  child_groups().guard = Handle(ends[1]);
  if (fork() == 0) run_guard(read_end.get());
}

void end_all_children() {
  ChildGroups& groups = child_groups();
  std::unique_lock lock(groups.mutex);
  groups.ending = true;
  for (const pid_t leader : groups.leaders) kill(-leader, SIGKILL);
  groups.shrunk.wait_for(lock, 200ms, [&] { return groups.leaders.empty(); });
}

}  // namespace orvu
