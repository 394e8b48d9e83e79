/*
 * Installs, cancels and removes Orvu's own copy of Pandoc. An install claims its turn under one
 * mutex, then works under a second one in a hidden folder inside `tools`, where it downloads,
 * unpacks and tries the program before the finished folder is renamed to its version. The stop
 * source in `current_` ties the threads together: a cancel requests a stop on it, and so does the
 * end of an install, which frees the turn.
 */
#include "pandoc/installer.h"

#include "pandoc/download.h"
#include "pandoc/install_error.h"
#include "pandoc/lookup.h"
#include "pandoc/unpack.h"
#include "platform/environment.h"
#include "platform/scratch_folder.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

// Begins the name of each work folder, and is how `remove_leftovers` knows them from an installed
// version.
constexpr std::string_view download_folder_prefix = ".download-";
constexpr std::chrono::milliseconds progress_interval(80);

/// Runs `operation`; a `FileError` from it becomes the `Install` failure about `tools`. The files
/// it names lie in Orvu's hidden work folders there, which mean nothing to the writer.
void changing_tools(const Path& tools, auto&& operation) {
  try {
    operation();
  } catch (const FileError& error) {
    throw PandocInstallError(PandocInstallError::Install,
                             fmt::format("{}: {}", tools, error.reason()));
  }
}

/// What stays behind is in nobody's way, and the next install tries again.
void remove_leftovers(const Path& tools) {
  for (const FolderEntry& entry : try_list_folder(tools)) {
    if (!entry.name.starts_with(download_folder_prefix)) continue;
    attempt([&] { remove_dir_all_retrying(tools / entry.name); });
  }
}

void download_archive(const PandocDownload& archive, const Path& target, std::stop_token cancel,
                      const PandocProgress& progress) {
  Clock::time_point last_told;
  // The first and last amounts ignore the interval, so the display starts at 0 and ends on the
  // full size. After a stop nothing more is told.
  const auto tell = [&](uint64_t done) {
    const bool is_first_or_last = done == 0 || done == archive.size;
    if (cancel.stop_requested()) return;
    if (!is_first_or_last && Clock::now() - last_told < progress_interval) return;
    last_told = Clock::now();
    progress(done, archive.size);
  };
  tell(0);
  download_verified(archive, target, {cancel, tell});
}

void install_release(const PandocRelease& release, const Path& tools, std::stop_token cancel,
                     const PandocProgress& progress) {
  create_folders(tools);
  remove_leftovers(tools);
  // The work folder lies inside `tools`, so the finished copy can be moved into place by a rename.
  const ScratchFolder work(tools,
                           fmt::format("{}{}-", download_folder_prefix, current_process_id()));
  const Path archive = work / "archive";
  const Path fresh = work / pinned_pandoc_version;
  const Path program = fresh / pandoc_program_name;

  create_folder(fresh);
  download_verified(release.licence, fresh / "COPYING.md", {cancel});
  download_archive(release.archive, archive, cancel, progress);
  unpack_pandoc(archive, program, cancel);
  remove_file(archive);
  // The program is tried while still in the work folder, so one that can't run here or reports
  // another version never replaces the old copy.
  if (pandoc_version(program) != pinned_pandoc_version) {
    throw PandocInstallError(PandocInstallError::WontStart);
  }
  // The last look at the stop request. Once the old copy is being deleted, a cancel no longer ends
  // the install.
  if (cancel.stop_requested()) throw PandocInstallError(PandocInstallError::Cancelled);

  const Path installed = tools / pinned_pandoc_version;
  naming_file(installed, [&] {
    // A folder can't be renamed onto one that has files in it, so the old copy goes first.
    remove_dir_all_retrying(installed);
    rename_retrying(fresh, installed);
  });
}

/// Marks an install as over, however it ends.
struct StopAtExit {
  // Copies of a stop source share one state, so this also stops `current_` and makes
  // `is_installing` false.
  ~StopAtExit() { source.request_stop(); }
  std::stop_source source;
};

}  // namespace

bool PandocInstaller::install(const PandocRelease& release, const Path& tools,
                              const PandocProgress& progress) {
  // Claimed before waiting for `tools_mutex_`, so a second install is refused at once, while one
  // that follows a cancel waits until the cancelled one has tidied up.
  const StopAtExit job{begin_install()};
  const std::lock_guard lock(tools_mutex_);
  try {
    changing_tools(tools,
                   [&] { install_release(release, tools, job.source.get_token(), progress); });
    return true;
  } catch (const PandocInstallError& error) {
    if (error.kind() == PandocInstallError::Cancelled) return false;
    throw;
  }
}

void PandocInstaller::cancel() {
  const std::lock_guard lock(mutex_);
  if (current_) current_->request_stop();
}

void PandocInstaller::remove(const Path& tools) {
  // `mutex_` is held for this check only, so `cancel` never has to wait for the deletion below.
  if (const std::lock_guard lock(mutex_); is_installing()) {
    throw Error("Pandoc is downloading. Cancel the download first.");
  }
  const std::lock_guard lock(tools_mutex_);
  changing_tools(tools, [&] { remove_dir_all_retrying(tools); });
}

std::stop_source PandocInstaller::begin_install() {
  const std::lock_guard lock(mutex_);
  if (is_installing()) throw Error("Pandoc is already downloading.");
  // The copy handed out shares its stop state with `current_`, which is how `cancel` reaches the
  // running install.
  return current_.emplace();
}

}  // namespace orvu
