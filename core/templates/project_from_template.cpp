/*
 * Turns a stored template into a new project folder. Everything that can be checked without
 * writing comes first: the template's record, the extra paths and the need for Pandoc. Then the
 * folder is made and filled in layers, with template files first, a rendered "main.tex" next and
 * the caller's files last, so that a later layer replaces an earlier one. If a layer fails, the
 * folder is removed and the error passed on.
 */
#include "templates/project_from_template.h"

#include "base/text.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "project/new_project.h"
#include "project/paths.h"
#include "templates/template_files.h"

namespace orvu {
namespace {

// `import_pandoc_template` stores its text under the same name, so the two must change together.
constexpr const char* pandoc_template_name = "template.latex";
constexpr size_t shown_error_lines = 3;
// The timeout message in `render_main_file` spells out "two minutes" and has to follow this value.
constexpr std::chrono::minutes render_time_limit{2};

// Prefers what the program wrote to stderr, as its first three non-blank lines joined by spaces.
// Only silent failures are described by signal or exit code.
std::string failure_detail(const RunResult& result) {
  std::vector<std::string_view> lines;
  const std::string errors = lossy_utf8(result.errors);
  for (const auto line : split(errors, "\n")) {
    if (const auto trimmed = trim(line); !trimmed.empty()) lines.push_back(trimmed);
    if (lines.size() == shown_error_lines) break;
  }
  if (!lines.empty()) return join(lines, " ");
  if (!result.code) return fmt::format("it exited with signal: {}", result.signal);
  return fmt::format("it exited with exit code: {}", *result.code);
}

void render_main_file(const Path& program, const Path& files, const TemplateInfo& info,
                      const TemplateMeta& meta, const Path& project) {
  const Launch launch{program, pandoc_template_args(files / pandoc_template_name, meta), files, {}};
  // Without a body to convert Pandoc takes a moment; far longer means that it hangs.
  const Supervision supervision{.time_limit = render_time_limit};
  const RunResult result = accessing(program, [&] { return run_process(launch, supervision); });
  if (result.timed_out) {
    throw TemplateError::render_failed(info.name, "it didn't finish within two minutes");
  }
  if (!result.succeeded()) throw TemplateError::render_failed(info.name, failure_detail(result));
  if (!is_valid_utf8(result.output)) {
    throw TemplateError::render_failed(info.name, "the output isn't valid UTF-8");
  }
  const Path main = project / "main.tex";
  accessing(main, [&] { write_scratch_file(main, result.output); });
}

// The path must already be normalized, since it is joined to the project as it is. Folders in
// between are made on the way.
void write_given_file(const Path& project, const Path& relative, const std::string& contents) {
  const Path target = project / relative;
  accessing(target.parent_path(), [&] { create_folders(target.parent_path()); });
  accessing(target, [&] { write_scratch_file(target, contents); });
}

}  // namespace

std::vector<std::string> pandoc_template_args(const Path& template_file, const TemplateMeta& meta) {
  std::vector<std::string> args{
      "--from", "markdown", "--to", "latex", "--standalone", "--template", template_file.string()};
  const auto add = [&](std::string_view key, std::string_view value) {
    // Blank values are left out, so the template sees an unset variable and not an empty one.
    if (const auto trimmed = trim(value); !trimmed.empty()) {
      args.insert(args.end(), {"-M", fmt::format("{}={}", key, trimmed)});
    }
  };
  add("title", meta.title);
  for (const std::string& author : meta.authors) add("author", author);
  add("date", meta.date);
  return args;
}

Path create_project_from_template(const Path& store, std::string_view id, const Path& parent,
                                  std::string_view name, const TemplateMeta& meta,
                                  const std::vector<TemplateFile>& files,
                                  const std::optional<Path>& pandoc) {
  const Path folder = template_dir(store, id);
  const TemplateInfo info = read_template_info(folder);
  const Path template_files = folder / template_files_name;
  // Filled in the order of `files`, so `relatives[i]` belongs to `files[i]` in the writing loop
  // below.
  std::vector<Path> relatives;
  for (const TemplateFile& file : files) {
    try {
      relatives.push_back(normalize_relative_path(file.path));
    } catch (const Error& reason) {
      throw TemplateError::project(CreateProjectError::bad_path(file.path, reason));
    }
  }
  const bool is_pandoc = info.kind == TemplateKind::Pandoc;
  // Past this line a Pandoc template has a program, which the `*pandoc` below relies on.
  if (is_pandoc && !pandoc) throw TemplateError::pandoc_missing();

  Path project;
  // This has its own `try`, so a failure to make the folder never reaches the cleanup below, which
  // deletes `project`.
  try {
    project = create_project_with_files(parent, name, {});
  } catch (const CreateProjectError& error) {
    throw TemplateError::project(error);
  }
  try {
    for (const FolderFile& file : collect_folder_files(template_files, skip_no_folder)) {
      if (is_pandoc && file.path == pandoc_template_name) continue;
      copy_file_into(template_files / file.path, project / file.path);
    }
    if (is_pandoc) render_main_file(*pandoc, template_files, info, meta, project);
    // Written last, so a given "main.tex" wins over a copied or rendered one.
    for (size_t i = 0; i < files.size(); ++i) {
      write_given_file(project, relatives[i], files[i].contents);
    }
    return accessing(project, [&] { return canonical_path(project); });
  } catch (...) {
    attempt([&] { remove_dir_all_retrying(project); });
    throw;
  }
}

}  // namespace orvu
