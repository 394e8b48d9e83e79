#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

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

  /// The claim, or nothing while another holds it.
  static std::unique_ptr<NameClaim> try_claim(const Path& name) {
    const std::lock_guard lock(mutex_);
    if (!claimed_.insert(name.native()).second) return nullptr;
    return std::unique_ptr<NameClaim>(new NameClaim(name.native()));
  }

  ~NameClaim() {
    const std::lock_guard lock(mutex_);
    claimed_.erase(name_);
    released_.notify_all();
  }

 private:
  static inline std::mutex mutex_;
  static inline std::condition_variable released_;
  static inline std::set<std::string> claimed_;

  explicit NameClaim(std::string name) : name_(std::move(name)) {}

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

Path temporary_path(const Path& target, std::string_view suffix) {
  return target.parent_path() / ("." + target.filename().native() + std::string(suffix));
}

/// A fresh temporary file with the mode of the file it is to replace.
OutputFile open_temporary(const Path& target, const Path& temporary) {
  const auto mode = mode_to_keep(target);
  remove_file(temporary);
  OutputFile file(temporary);
  try {
    if (mode) file.set_mode(*mode);
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  return file;
}

/// Makes the names that renames put into `folder` last through a power cut. Where the file system
/// can't, the renames are as safe as they ever were there.
void flush_folder(const Path& folder) {
  const int descriptor = open(c_path(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

/// One file of a batch on its way to its target.
struct Staged {
  Path target;
  Path temporary;
  std::unique_ptr<NameClaim> claim;
  std::optional<OutputFile> file;
  std::exception_ptr failure;
  std::optional<FileInfo> expected;

  /// Runs `step` unless an earlier one failed, and gives up the temporary file when it fails.
  void run(const std::function<void()>& step) {
    if (failure) return;
    try {
      on_behalf_of(target, temporary, step);
    } catch (...) {
      failure = std::current_exception();
      if (file) unlink(temporary.c_str());
      file.reset();
    }
  }
};

/// `replace_files` for targets that all differ.
void replace_distinct_files(std::span<const Replacement> files, std::string_view suffix,
                            std::span<std::exception_ptr> failures) {
  std::vector<Staged> staged(files.size());
  std::vector<Staged*> by_name;
  for (size_t index = 0; index < files.size(); ++index) {
    staged[index].failure = failures[index];
    if (failures[index]) continue;
    staged[index].target = files[index].target;
    staged[index].temporary = temporary_path(staged[index].target, suffix);
    staged[index].expected = files[index].expected;
    by_name.push_back(&staged[index]);
  }
  // Every batch claims its names in the same order, so that two batches never wait for each other.
  std::ranges::sort(by_name, {}, [](const Staged* file) { return file->temporary.native(); });
  for (Staged* file : by_name) file->claim = std::make_unique<NameClaim>(file->temporary);
  for (size_t index = 0; index < files.size(); ++index) {
    Staged& file = staged[index];
    file.run([&] {
      file.file.emplace(open_temporary(file.target, file.temporary));
      file.file->write(files[index].bytes);
      file.file->start_flush();
    });
  }
  for (Staged& file : staged) file.run([&] { file.file->flush(); });
  std::set<Path> folders;
  for (Staged& file : staged) {
    file.run([&] {
      // Another program may have written the target since it was read. Its file stays then, and
      // the caller can save again over what it holds now.
      if (file.expected && file_info(file.target) != file.expected) {
        throw TargetChanged(file.target);
      }
      rename_retrying(file.temporary, file.target);
    });
    if (!file.failure) folders.insert(file.target.parent_path());
  }
  for (const Path& folder : folders) flush_folder(folder);
  for (size_t index = 0; index < files.size(); ++index) failures[index] = staged[index].failure;
}

}  // namespace

void replace_file_with(const Path& target, std::string_view suffix,
                       const std::function<void(OutputFile&)>& write) {
  const Path temporary = temporary_path(target, suffix);
  const NameClaim claim(temporary);
  on_behalf_of(target, temporary, [&] {
    OutputFile file = open_temporary(target, temporary);
    try {
      write(file);
      file.flush();
      rename_retrying(temporary, target);
    } catch (...) {
      unlink(temporary.c_str());
      throw;
    }
  });
}

void replace_files(std::span<const Replacement> files, std::string_view suffix,
                   std::span<std::exception_ptr> failures) {
  // A target named twice gets its writes in turn: the second run starts at its second mention.
  size_t start = 0;
  std::set<Path> targets;
  for (size_t index = 0; index <= files.size(); ++index) {
    if (index < files.size() && (failures[index] || targets.insert(files[index].target).second)) {
      continue;
    }
    replace_distinct_files(files.subspan(start, index - start), suffix,
                           failures.subspan(start, index - start));
    start = index;
    targets = {};
    if (index < files.size()) targets.insert(files[index].target);
  }
}

void remove_left_temporary(const Path& target, std::string_view suffix, std::chrono::seconds idle) {
  const Path temporary = temporary_path(target, suffix);
  // A writer of this process holds the name; one of another has long finished.
  const auto claim = NameClaim::try_claim(temporary);
  if (!claim) return;
  const auto info = entry_info(temporary);
  if (!info || info->kind != FileKind::File ||
      info->modified > std::chrono::system_clock::now() - idle) {
    return;
  }
  unlink(temporary.c_str());
}

void for_each_unfailed(std::span<std::exception_ptr> failures,
                       const std::function<void(size_t index)>& step) {
  for (size_t index = 0; index < failures.size(); ++index) {
    if (failures[index]) continue;
    try {
      step(index);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  }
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
