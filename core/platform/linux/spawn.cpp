/*
 * Starts a program with posix_spawn, its three standard streams tied to pipes. The program is
 * looked up first and its argument and variable lists are built; then the pipes and the steps for
 * the child are prepared, and the start itself runs inside start_child_group. Our ends of the
 * pipes go to the caller without blocking, and the child's ends stay behind in locals. A failure
 * along the way is thrown as a FileError.
 */
#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>

#include "platform/environment.h"
#include "platform/linux/child_groups.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

struct Pipe {
  explicit Pipe(const Path& program) {
    int ends[2];
    // Close-on-exec keeps these ends out of other children started meanwhile. The copies that dup2
    // makes for our own child don't carry the flag.
    checked(pipe2(ends, O_CLOEXEC), program);
    read_end = Handle(ends[0]);
    write_end = Handle(ends[1]);
  }

  Handle read_end, write_end;
};

Handle without_blocking(Handle handle) {
  // The flag sits on the open file description, and the two ends of a pipe have separate ones, so
  // the child's end still blocks as programs expect.
  fcntl(handle.get(), F_SETFL, O_NONBLOCK);
  return handle;
}

/// What happens in the child before the program starts.
struct Preparation {
  Preparation() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the signal mask both survive an exec. Without these two resets the child
    // would inherit ours, and might never notice a SIGTERM or SIGPIPE.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A new session is a new group, and keeps ssh from prompting on the launching terminal.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  // A copy would destroy the same actions and attributes twice.
  Preparation(const Preparation&) = delete;

  ~Preparation() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

Path locate(const Path& program) {
  // A name with a folder in it is taken as it stands, and a wrong one fails later in posix_spawn.
  // A bare name such as "sh" is searched for here.
  if (program.has_parent_path()) return program;
  const auto found = find_program(program.native());
  if (!found) throw FileError(program, ENOENT);
  return *found;
}

// Changed names are left out first and those with a value added after, so a changed name never
// appears twice. With HOME=/root and PATH=/bin, the changes ADDED=yes and HOME without a value
// give PATH=/bin and ADDED=yes.
std::vector<std::string> environment_with(const EnvironmentChanges& changes) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (!changes.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes) {
    if (value) variables.push_back(name + "=" + *value);
  }
  return variables;
}

// The pointers lead into `texts`, which must outlive the list and stay unmodified. The closing
// null is how exec finds the end.
std::vector<char*> c_list(std::vector<std::string>& texts, const Path& program) {
  std::vector<char*> list;
  for (std::string& text : texts) {
    if (text.find('\0') != text.npos) throw FileError(program, "an argument holds a NUL", EINVAL);
    list.push_back(text.data());
  }
  list.push_back(nullptr);
  return list;
}

}  // namespace

Spawned spawn(const Launch& launch) {
  const Path program = locate(launch.program);
  std::vector<std::string> args = launch.args;
  args.insert(args.begin(), program.native());
  std::vector<std::string> variables = environment_with(launch.environment);
  const auto argv = c_list(args, program);
  const auto envp = c_list(variables, program);

  Pipe input(program), output(program), errors(program);
  Preparation child;
  // The actions run in the order they are added. The copies to 0, 1 and 2 must come before
  // everything from 3 up is closed, or the pipe ends would be gone.
  posix_spawn_file_actions_adddup2(&child.actions, input.read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&child.actions, output.write_end.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&child.actions, errors.write_end.get(), STDERR_FILENO);
  // Not every library that we load opens its descriptors close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&child.actions, STDERR_FILENO + 1);
  if (!launch.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&child.actions, c_path(launch.folder));
  }

  const pid_t id = start_child_group([&] {
    pid_t leader = 0;
    const int failure = posix_spawn(&leader, program.c_str(), &child.actions, &child.attributes,
                                    argv.data(), envp.data());
    // posix_spawn returns the error number instead of setting errno, so `checked` doesn't fit
    // here. A folder that can't be entered is reported this way too.
    if (failure != 0) throw FileError(launch.program, failure);
    return leader;
  });
  // No child has the id 0, so it stands for a start that didn't take place.
  if (id == 0) throw FileError(launch.program, ECANCELED);
  return {id, without_blocking(std::move(input.write_end)),
          without_blocking(std::move(output.read_end)),
          without_blocking(std::move(errors.read_end))};
}

}  // namespace orvu
