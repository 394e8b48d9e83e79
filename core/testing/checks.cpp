/*
 * Gives tests a failure's text, a wait by polling, a look at a process, and a way to drop root's
 * right to read everything.
 */
#include "testing/checks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "base/text.h"
#include "platform/files.h"

namespace orvu {

std::string failure_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The condition is tested before the clock, so it gets at least one try even with no patience.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool is_running(int process_id) {
  const auto status = try_read_file(fmt::format("/proc/{}/status", process_id));
  // State "Z" is a zombie: it has ended but keeps its entry in /proc until it is reaped.
  return status && !contains(*status, "State:\tZ");
}

void give_up_reading_every_file() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  syscall(SYS_capget, &header, sets);
  // Both capabilities have numbers below 32, so they sit in the first of the two sets.
  sets[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
  syscall(SYS_capset, &header, sets);
}

}  // namespace orvu
