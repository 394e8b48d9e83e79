#include "platform/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/folders.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

/// The sole right to a temporary name. Names belong to the whole process, and so does this list.
class NameClaim {
 public:
  explicit NameClaim(const Path& name) : name_(name.native()) {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return claimed_.insert(name_).second; });
  }
  NameClaim(const NameClaim&) = delete;

  ~NameClaim() {
    const std::lock_guard lock(mutex_);
    claimed_.erase(name_);
    released_.notify_all();
  }

 private:
  static inline std::mutex mutex_;
  static inline std::condition_variable released_;
  static inline std::set<std::string> claimed_;

  std::string name_;
};

/// The mode of the file to replace. A rename would get past its write protection, so check that.
std::optional<unsigned> mode_to_keep(const Path& target) {
  struct stat status;
  if (lstat(c_path(target), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  checked(access(target.c_str(), W_OK), target);
  return status.st_mode & 0777;
}

/// Runs `operation`, blaming `target` for what goes wrong with `temporary`.
void on_behalf_of(const Path& target, const Path& temporary,
                  const std::function<void()>& operation) {
  try {
    operation();
  } catch (const FileError& error) {
    if (error.path() != temporary) throw;
    throw FileError(target, error.reason(), error.code());
  }
}

}  // namespace

void replace_file_with(const Path& target, std::string_view suffix,
                       const std::function<void(OutputFile&)>& write) {
  const Path temporary =
      target.parent_path() / ("." + target.filename().native() + std::string(suffix));
  const NameClaim claim(temporary);
  const auto mode = mode_to_keep(target);
  on_behalf_of(target, temporary, [&] {
    remove_file(temporary);
    OutputFile file(temporary);
    try {
      if (mode) file.set_mode(*mode);
      write(file);
      file.flush();
      rename_retrying(temporary, target);
    } catch (...) {
      unlink(temporary.c_str());
      throw;
    }
  });
}

void replace_file(const Path& target, std::string_view bytes, std::string_view suffix) {
  replace_file_with(target, suffix, [&](OutputFile& file) { file.write(bytes); });
}

void replace_file_with_copy(const Path& target, const Path& source, std::string_view suffix) {
  InputFile input(source);
  replace_file_with(target, suffix, [&](OutputFile& file) {
    input.read_pieces([&](std::string_view piece) { file.write(piece); });
  });
}

}  // namespace orvu
