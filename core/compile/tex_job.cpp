/*
 * Builds the command lines for a single engine pass and for a latexmk run from the same paths,
 * engine and optional format. The constructor fixes the program, working and search folders in
 * `tex`, and both commands take their file names and their launch from it. A latexmk run also
 * brings its settings file in the build folder up to date before the launch is returned. The two
 * command methods don't call `refuse_unsafe_names`, so a caller that needs the check has to make
 * it first.
 */
#include "compile/tex_job.h"

#include "base/embedded.h"
#include "compile/latexmkrc.h"
#include "platform/files.h"

namespace orvu {

std::span<const EmbeddedFile> compile_data();

namespace {

constexpr std::string_view settings_name = "orvu.latexmkrc";

void append(std::vector<std::string>& args, std::initializer_list<std::string> more) {
  args.insert(args.end(), more);
}

void append_run_options(std::vector<std::string>& args) {
  append(args, {"-interaction=nonstopmode", "-halt-on-error", "-file-line-error", "-synctex=1"});
}

// Indexed by the enumerator's value, so the list must keep the order of `Engine`: value 1 gives
// `-pdfxe`. Another engine needs an entry here too.
const char* latexmk_option(Engine engine) {
  constexpr std::array options = {"-pdf", "-pdfxe", "-pdflua"};
  return options[static_cast<size_t>(engine)];
}

}  // namespace

TexJob::TexJob(const Path& bin, const BuildPaths& paths, Engine engine)
    : paths(paths),
      engine(engine),
      tex{.bin = bin,
          .working_folder = paths.working_folder(),
          .search_folders = paths.search_folders(),
          .formats_folder = paths.build / "formats",
          .relative_paths = !is_plain_tex_path(paths.project)} {}

Launch TexJob::engine_command(const Path& source, const Path& output_folder) const {
  std::vector<std::string> args = miktex_line_options(tex.bin, false);
  append_run_options(args);
  append(args, {"-recorder"});
  if (format) append(args, {"-fmt=" + *format});
  append(args, {"-output-directory=" + tex.name_of(output_folder), "-jobname=" + paths.job,
                tex.name_of(source)});
  return tex.launch(name_of(engine), std::move(args));
}

Launch TexJob::latexmk_command(bool force) const {
  const Path settings = paths.build / settings_name;
  const std::string_view wanted = embedded_file(compile_data(), settings_name);
  // Written only when it differs, so an unchanged file keeps its modification time. A file that
  // can't be read compares as different and is written as well.
  if (try_read_file(settings) != wanted) write_scratch_file(settings, wanted);

  // The user's own files are read before every option, as latexmk would read them by itself.
  std::vector<std::string> args = {"-norc"};
  for (const Path& trusted : trusted_latexmk_settings()) append(args, {"-r", trusted.string()});
  if (force) append(args, {"-g"});
  std::ranges::copy(miktex_line_options(tex.bin, true), std::back_inserter(args));
  append(args, {latexmk_option(engine)});
  append_run_options(args);
  // Comes after the user's own files, so where both set the same variable, this one has the last
  // word.
  append(args, {"-r", tex.name_of(settings)});
  // latexmk itself replaces `%O` with its options and `%S` with the source.
  if (format) append(args, {fmt::format("-pdflatex=pdflatex -fmt={} %O %S", *format)});
  append(args, {"-outdir=" + tex.name_of(paths.build), "-jobname=" + paths.job,
                tex.name_of(paths.shadow_main())});

  Launch launch = tex.launch("latexmk", std::move(args));
  // latexmk runs BibTeX in the build folder, and Biber in the working folder.
  launch.environment["ORVU_BIB"] = tex.search_path_from(paths.build);
  launch.environment["ORVU_SH"] = tex.name_of(paths.shadow_main().parent_path());
  return launch;
}

void refuse_unsafe_names(const BuildPaths& paths) {
  const Path main_file = paths.project / paths.main;
  // A shell still acts on these three inside double quotes: the backquote and the dollar sign
  // start a substitution, and the quote ends the string. The message names the first one found.
  const size_t at = main_file.native().find_first_of("`\"$");
  if (at == std::string::npos) return;
  throw Error(
      "Orvu can't build {} safely because the path has the character {}. Rename the folder or "
      "file.",
      main_file, main_file.native()[at]);
}

}  // namespace orvu
