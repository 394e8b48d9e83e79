/*
 * Keeps engine processes that wait for a document's body, and matches them to later builds by job
 * and by a fingerprint of the intermediate files. A build drops the waiting processes that no
 * longer fit, starts a successor, takes the oldest one out of `waiting_` and feeds it the body.
 * Each process works in a scratch folder of its own on copies of the files, and after a success
 * its outputs are renamed into the build folder.
 */
#include "compile/warm_pool.h"

#include <algorithm>

#include "base/text.h"
#include "compile/build_folders.h"
#include "compile/fingerprint.h"
#include "compile/preamble.h"
#include "platform/walk.h"
#include "project/paths.h"

namespace orvu {
namespace {

constexpr size_t pool_size = 2;

Path warm_folder(const Path& project) {
  return project_data_folder(project) / "warm";
}

// Takes in the folder names and the name and content of each file, so a new, renamed or edited
// file makes the waiting processes stale.
std::string job_files_fingerprint(const BuildPaths& paths) {
  const JobFiles found = collect_job_files(paths);
  Fingerprint fingerprint;
  for (const Path& folder : found.folders) fingerprint.add(folder.native());
  for (const Path& file : found.files) fingerprint.add(file.native()).add_file(paths.build / file);
  return fingerprint.hex();
}

void move_dir_contents(const Path& from, const Path& to) {
  // A rename needs its target folder to exist, so the walk has to report a folder before the files
  // in it.
  walk_folder(from, [&](const Path& path, FileKind kind) {
    if (kind == FileKind::Folder) create_folders(to / path);
    if (kind == FileKind::File) rename_retrying(from / path, to / path);
    return true;
  });
}

}  // namespace

std::optional<std::string> warm_body(std::string_view main_text) {
  const auto preamble = split_preamble(main_text);
  // What follows `\endofdump` is not in the format, and a warm process never sees the preamble.
  if (!preamble || contains(*preamble, "endofdump")) return std::nullopt;
  const std::string_view body = main_text.substr(preamble->size() + begin_document.size());
  if (contains(body, "\\pdfmap")) return std::nullopt;
  return std::string(std::ranges::count(*preamble, '\n'), '\n').append(body);
}

// Members are initialised in the order of their declaration, and `prepare` reads `job_` and
// `folder_`, so `process_` has to stay behind both in the class.
WarmProcess::WarmProcess(const TexJob& job, std::string fingerprint)
    : job_(job),
      fingerprint_(std::move(fingerprint)),
      folder_(warm_folder(job.paths.project)),
      process_(prepare()) {}

Launch WarmProcess::prepare() const {
  const JobFiles found = collect_job_files(job_.paths);
  create_folder(outputs());
  for (const Path& folder : found.folders) create_folder(outputs() / folder);
  for (const Path& file : found.files) {
    copy_to_new_file(job_.paths.build / file, outputs() / file);
  }
  const Path starter = folder_ / "warm.tex";
  // `\csname @@input\endcsname` reaches the `\input` primitive that LaTeX saves as `\@@input`,
  // without making `@` a letter first.
  create_file(starter,
              fmt::format("{}\n\\csname @@input\\endcsname {}\n", begin_document, warm_input_name));
  return job_.engine_command(starter, outputs());
}

// Equal jobs aren't enough: the process started from copies of the intermediate files, so those
// must be unchanged too.
bool WarmProcess::serves(const TexJob& job, std::string_view fingerprint) const {
  return job_ == job && fingerprint_ == fingerprint && is_folder(folder_.path()) &&
         !process_.has_ended();
}

TexRun WarmProcess::run(const Build& build, std::string_view body) {
  TexRun result = build.wait_tex(process_, WhenOvertaken::LetFinish, body);
  if (result.succeeded()) {
    move_dir_contents(outputs(), job_.paths.build);
  } else {
    const Path log = job_.paths.job_file(".log");
    // When there is no log to read, an empty one replaces the log of an earlier run, which would
    // otherwise pass for this one's.
    write_scratch_file(log, try_read_file(outputs() / log.filename()).value_or(""));
  }
  return result;
}

std::optional<TexRun> WarmPool::run(const Build& build, const TexJob& job) {
  const auto body = warm_body(build.main_text);
  const std::string fingerprint = discard_stale(job);
  if (!body || waiting_.empty()) return std::nullopt;
  // The process about to be taken still counts, hence the higher limit: with two waiting, a third
  // starts and two remain. Topping up before the take also means `waiting_` isn't empty, so
  // `top_up` doesn't clear the folder in which the taken process works.
  top_up(job, fingerprint, pool_size + 1);
  std::list<WarmProcess> taken;
  // Splicing moves the list node, not the process in it. The process and its folder then go when
  // `taken` does, after the run.
  taken.splice(taken.end(), waiting_, waiting_.begin());
  return taken.front().run(build, *body);
}

void WarmPool::keep_warm(const TexJob& job) {
  top_up(job, discard_stale(job), pool_size);
}

std::string WarmPool::discard_stale(const TexJob& job) {
  std::string fingerprint = job_files_fingerprint(job.paths);
  waiting_.remove_if([&](const WarmProcess& process) { return !process.serves(job, fingerprint); });
  return fingerprint;
}

// Adds at most one process per call, so an empty pool takes two calls of `keep_warm` to fill.
void WarmPool::top_up(const TexJob& job, const std::string& fingerprint, size_t limit) {
  if (waiting_.size() >= limit) return;
  // Without a warm process the next build is slower, nothing more.
  attempt([&] {
    // With no process of ours in it, whatever is there was left by a crash or came with a clone.
    if (waiting_.empty()) remove_dir_all_retrying(warm_folder(job.paths.project));
    waiting_.emplace_back(job, fingerprint);
  });
}

}  // namespace orvu
