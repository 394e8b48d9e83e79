#include "platform/process.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>

#include "base/text.h"
#include "platform/linux/child_groups.h"
#include "platform/linux/spawn.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

/// Writes as much as the pipe takes now and drops it from `bytes`. False when nobody reads.
bool write_some(const Handle& pipe, std::string_view& bytes) {
  const auto count = uninterrupted([&] { return write(pipe.get(), bytes.data(), bytes.size()); });
  if (count < 0) return errno == EAGAIN;
  bytes.remove_prefix(count);
  return true;
}

/// Carries one of the child's output pipes to the result and the callbacks.
class OutputReader {
 public:
  OutputReader(Handle& pipe, OutputStream stream, std::string& kept, const Supervision& supervision)
      : pipe_(pipe), stream_(stream), kept_(kept), supervision_(supervision) {}

  /// Reads once, and tells whether there was anything.
  bool read_some() {
    if (!pipe_) return false;
    char buffer[64 * 1024];
    const auto count = uninterrupted([&] { return read(pipe_.get(), buffer, sizeof buffer); });
    if (count == 0 || (count < 0 && errno != EAGAIN)) pipe_.close();
    if (count > 0) deliver({buffer, static_cast<size_t>(count)});
    return count > 0;
  }

  /// Takes what is in the pipe without waiting for its end, which a stray daemon may hold off.
  void finish() {
    while (read_some()) {
    }
    if (!line_.empty()) end_line();
  }

 private:
  void deliver(std::string_view bytes) {
    if (supervision_.on_output) {
      supervision_.on_output(stream_, bytes);
    } else {
      kept_ += bytes;
    }
    if (!supervision_.on_line) return;
    while (const auto halves = split_once(bytes, "\n")) {
      line_ += halves->first;
      end_line();
      bytes = halves->second;
    }
    line_ += bytes;
  }

  void end_line() {
    if (line_.ends_with('\r')) line_.pop_back();
    supervision_.on_line(stream_, line_);
    line_.clear();
  }

  Handle& pipe_;
  OutputStream stream_;
  std::string& kept_;
  const Supervision& supervision_;
  std::string line_;
};

/// Ends a group when its time is up or a stop is asked for: politely first, if there is a grace.
class Watchdog {
 public:
  Watchdog(pid_t leader, const Supervision& supervision, RunResult& result)
      : leader_(leader), supervision_(supervision), result_(result) {
    if (supervision.time_limit) deadline_ = Clock::now() + *supervision.time_limit;
  }

  void check() {
    const bool overdue = deadline_ && Clock::now() >= *deadline_;
    if (is_ending()) {
      if (overdue) kill_group();
      return;
    }
    result_.stopped = supervision_.stop.stop_requested();
    result_.timed_out = overdue && !result_.stopped;
    if (!is_ending()) return;
    if (supervision_.grace.count() == 0) return kill_group();
    kill(-leader_, SIGTERM);
    deadline_ = Clock::now() + supervision_.grace;
  }

  bool is_ending() const { return result_.stopped || result_.timed_out; }
  /// Whether the group has been asked to end and still has time to do so.
  bool is_in_grace() const { return is_ending() && deadline_; }

  /// Milliseconds until the next check is due; -1 for never.
  int patience() const {
    if (!deadline_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
  }

 private:
  void kill_group() {
    kill(-leader_, SIGKILL);
    deadline_.reset();
  }

  pid_t leader_;
  const Supervision& supervision_;
  RunResult& result_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace

Process::Process(const Launch& launch) {
  Spawned child = spawn(launch);
  id_ = child.id;
  exit_ = Handle(static_cast<int>(syscall(SYS_pidfd_open, id_, 0)));
  if (!exit_) {
    const int failure = errno;
    reap();
    throw FileError(launch.program, failure);
  }
  input_ = std::move(child.input);
  output_ = std::move(child.output);
  errors_ = std::move(child.errors);
}

Process::Process(Process&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      exit_(std::move(other.exit_)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      errors_(std::move(other.errors_)) {}

Process::~Process() {
  if (id_ != 0) reap();
}

RunResult Process::finish(const Supervision& supervision) {
  if (id_ == 0) throw std::logic_error("the process has already finished");
  RunResult result;
  OutputReader output(output_, OutputStream::Output, result.output, supervision);
  OutputReader errors(errors_, OutputStream::Errors, result.errors, supervision);
  Watchdog watchdog(id_, supervision, result);
  const Handle stop(eventfd(0, EFD_CLOEXEC));
  const std::stop_callback wake(supervision.stop, [&] { eventfd_write(stop.get(), 1); });

  std::string_view unsent = supervision.input;
  bool ended = false;
  // The grace is the whole group's: the leader may go first, and open pipes show that others stay.
  const auto is_over = [&] { return ended && !(watchdog.is_in_grace() && (output_ || errors_)); };
  watchdog.check();
  while (!is_over()) {
    if (!unsent.empty() && !write_some(input_, unsent)) unsent = {};
    if (unsent.empty() && !supervision.keep_input_open) input_.close();
    pollfd waits[] = {{ended ? -1 : exit_.get(), POLLIN},
                      {output_.get(), POLLIN},
                      {errors_.get(), POLLIN},
                      {unsent.empty() ? -1 : input_.get(), POLLOUT},
                      {watchdog.is_ending() ? -1 : stop.get(), POLLIN}};
    poll(waits, std::size(waits), watchdog.patience());
    ended = ended || waits[0].revents != 0;
    output.read_some();
    errors.read_some();
    if (!ended || watchdog.is_ending()) watchdog.check();
  }

  const int status = reap();
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  output.finish();
  errors.finish();
  return result;
}

bool Process::send(std::string_view bytes) {
  while (write_some(input_, bytes)) {
    if (bytes.empty()) return true;
    pollfd waits[] = {{exit_.get(), POLLIN}, {input_.get(), POLLOUT}};
    poll(waits, std::size(waits), -1);
    if (waits[0].revents != 0) break;
  }
  return false;
}

bool Process::has_ended() const {
  pollfd wait{exit_.get(), POLLIN};
  return poll(&wait, 1, 0) > 0;
}

int Process::reap() {
  const pid_t leader = std::exchange(id_, 0);
  kill(-leader, SIGKILL);
  forget_child_group(leader);
  int status = 0;
  uninterrupted([&] { return waitpid(leader, &status, 0); });
  return status;
}

RunResult run_process(const Launch& launch, const Supervision& supervision) {
  return Process(launch).finish(supervision);
}

}  // namespace orvu
