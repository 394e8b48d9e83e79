/*
 * Connects the pages to the converter. A file is staged or named by path, an import leaves a
 * staging folder behind, and a later call turns that folder into a project or discards it.
 * Inspecting and exporting share the same preparation, each in a work folder that lasts only for
 * the call. All of them share one converter, through which a conversion can be cancelled by the
 * page, by the next conversion or by quitting.
 */
#include "commands/convert_commands.h"

#include "convert/export/export_document.h"
#include "convert/export/inspection.h"
#include "convert/import/document.h"
#include "convert/import/imported_project.h"
#include "convert/staging.h"
#include "platform/desktop.h"

namespace orvu {
namespace {

/// The limit of the reading that shows what an export keeps.
constexpr std::chrono::seconds inspection_time_limit(60);

}  // namespace

void add_convert_commands(Commands& commands, Converter& converter) {
  // The converter is captured by reference here and below, so it must outlive the commands.
  commands.sync("convert_cancel", {}, [&] { converter.cancel(); });
  commands.async("convert_discard", {"staging"},
                 [](Path staging) { discard_work_folder(staging); });
  commands.async("convert_reveal", {"path"}, [](Path path) { reveal_in_file_manager(path); });

  commands.async("convert_stage", {}, [&](const Call& call) {
    const std::string name = read_request_header(call, "x-orvu-name");
    return stage_file(converter, name, call.bytes("expected the file's bytes"));
  });

  commands.async("convert_import", {"input"}, [&](Path input, std::stop_token quitting) {
    const PandocRun run = converter.begin_conversion();
    // If quitting was already requested, the callback runs right here, so the conversion must have
    // begun by then. Being declared after `run`, it is also unregistered before `run` is released.
    const std::stop_callback on_quit(quitting, [&] { converter.cancel(); });
    WorkFolder staging = converter.next_work_folder(WorkKind::Import);
    ImportResult result = import_document(run, input, staging.path());
    // Reached only when the import succeeded; an exception before this lets the folder be removed.
    // The page hands the kept folder to `convert_import_create` or `convert_discard` later.
    staging.keep();
    return result;
  });

  commands.async("convert_import_create", {"staging", "parent", "name", "main"},
                 [](Path staging, Path parent, std::string name, std::string main) {
                   return create_imported_project(staging, parent, name, std::move(main));
                 });

  commands.async("convert_inspect", {"project", "root"},
                 [&](Path project, std::string root, std::stop_token quitting) {
                   const PandocRun run = converter.begin_conversion(inspection_time_limit);
                   const std::stop_callback on_quit(quitting, [&] { converter.cancel(); });
                   const WorkFolder work = converter.next_work_folder(WorkKind::Export);
                   return inspect_export(prepare_export(run, project, root, work.path()));
                 });

  commands.async("convert_export", {"project", "root", "output", "options"},
                 [&](Path project, std::string root, Path output, ExportOptions options,
                     std::stop_token quitting) {
                   // A picture that isn't Orvu's own copy would let the page name any file.
                   for (const auto& [figure, raster] : options.rasters) {
                     // Called for its exception alone. It comes before `begin_conversion`, which
                     // would end a conversion already under way, so a refused export disturbs
                     // nothing.
                     resolve_staged_path(raster);
                   }
                   const PandocRun run = converter.begin_conversion();
                   const std::stop_callback on_quit(quitting, [&] { converter.cancel(); });
                   const WorkFolder work = converter.next_work_folder(WorkKind::Export);
                   return export_document(run, prepare_export(run, project, root, work.path()),
                                          options, output, work.path());
                 });
}

}  // namespace orvu
