/*
 * Turns preambles into TeX format files and keeps track, by key, of those being built and those
 * that failed. A dump works under a "-dump" name and takes its final name only after TeX succeeds,
 * so a file under the final name is a finished one. The registry guards its sets and threads with
 * one mutex, but runs the dump itself without it, so that a lookup needn't wait for TeX.
 */
#include "compile/formats.h"

#include "base/text.h"
#include "platform/folders.h"
#include "tex/distribution.h"

namespace orvu {
namespace {

constexpr std::chrono::seconds dump_time_limit(180);

void remove_other_formats(const TexEnvironment& tex, std::string_view key) {
  for (const FolderEntry& entry : try_list_folder(tex.formats_folder)) {
    const Path file = tex.formats_folder / entry.name;
    // For key "k", "k.fmt" is finished while "k-dump.fmt" may still be in the making by another
    // builder, so the latter is left alone.
    const bool finished = entry.name.ends_with(".fmt") && !entry.name.ends_with("-dump.fmt");
    if (finished && file != format_file(tex, key)) attempt([&] { remove_file(file); });
  }
}

}  // namespace

Path format_file(const TexEnvironment& tex, std::string_view key) {
  return tex.formats_folder / fmt::format("{}.fmt", key);
}

bool dump_format(const TexEnvironment& tex, const FormatPlan& plan,
                 const Supervision& supervision) {
  // The builder records this false as a failure, so the key isn't tried again.
  if (is_miktex_bin(tex.bin)) return false;
  const std::string job = plan.key + "-dump";
  const auto dump_file = [&](const char* suffix) { return tex.formats_folder / (job + suffix); };
  // TeX finds the source by its bare name in the output folder; a blank would cut its full path.
  Launch launch = tex.launch(
      "pdflatex", {"-ini", "-interaction=nonstopmode", "-halt-on-error", "-jobname=" + job,
                   "-output-directory=" + tex.name_of(tex.formats_folder), "&pdflatex",
                   "mylatexformat.ltx", job + ".tex"});
  // Options must come before `&pdflatex` and the file names, hence the insertion near the front.
  if (plan.dvi) launch.args.insert(launch.args.begin() + 1, "-output-format=dvi");
  bool dumped = false;
  attempt([&] {
    create_folders(tex.formats_folder);
    write_scratch_file(dump_file(".tex"), plan.preamble + "\n\\begin{document}\n\\end{document}\n");
    if (!run_process(launch, supervision).succeeded()) return;
    rename_retrying(dump_file(".fmt"), format_file(tex, plan.key));
    dumped = true;
  });
  // This runs after success too: the renamed "k.fmt" doesn't start with "k-dump", so only the
  // leftovers match.
  for (const FolderEntry& entry : try_list_folder(tex.formats_folder)) {
    if (entry.name.starts_with(job)) attempt([&] { remove_file(tex.formats_folder / entry.name); });
  }
  return dumped;
}

bool reports_bad_format(std::string_view output) {
  return contains(output, "format file") || contains(output, "Could not undump");
}

bool FormatRegistry::is_ready(const TexEnvironment& tex, const std::string& key) {
  const std::lock_guard lock(mutex_);
  // A rejected format may still lie on disk, so the file alone doesn't settle it.
  return !failed_.contains(key) && is_file(format_file(tex, key));
}

void FormatRegistry::schedule_format_build(const TexEnvironment& tex, const FormatPlan& plan) {
  const std::lock_guard lock(mutex_);
  if (failed_.contains(plan.key) || building_.contains(plan.key)) return;
  if (is_file(format_file(tex, plan.key))) return;
  // Erasing a `std::jthread` joins it. Only builders that have left `building_` are erased, and
  // those no longer wait for the lock held here.
  std::erase_if(builders_, [&](const auto& builder) { return !building_.contains(builder.first); });
  builders_[plan.key] =
      std::jthread([this, tex, plan](std::stop_token stop) { build_format(tex, plan, stop); });
  // The new thread can't erase its key before this insertion, as it needs the same lock.
  building_.insert(plan.key);
}

void FormatRegistry::reject(const std::string& key) {
  const std::lock_guard lock(mutex_);
  failed_.insert(key);
}

void FormatRegistry::stop() {
  // The builders need the lock to finish, so they are joined after it is released.
  decltype(builders_) ending;
  // Locals are destroyed in reverse order, so this must stay declared after `ending`.
  const std::lock_guard lock(mutex_);
  ending.swap(builders_);
}

void FormatRegistry::build_format(const TexEnvironment& tex, const FormatPlan& plan,
                                  std::stop_token stop) {
  const bool dumped = dump_format(tex, plan, {.time_limit = dump_time_limit, .stop = stop});
  if (dumped) remove_other_formats(tex, plan.key);
  const std::lock_guard lock(mutex_);
  building_.erase(plan.key);
  if (!dumped) failed_.insert(plan.key);
}

}  // namespace orvu
