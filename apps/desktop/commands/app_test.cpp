/*
 * Checks the complete command table from the page's side: names, required keys, the way of
 * answering, and the exact wording of refusals. The fixture registers the commands on a real
 * shared state, and the tests then send calls whose arguments are missing or wrong. Such calls are
 * refused while the arguments are decoded, which lets the table be walked without compiling,
 * pushing or deleting anything. The wording differs by group: research commands give the bare
 * reason, while others put the key and the command in front of it.
 */
#include "commands/app.h"

#include <future>
#include <sstream>

#include "commands/benchmark_commands.h"
#include "commands/testing/command_test.h"

namespace orvu {
namespace {

// Sync means that the answer has been given by the time dispatch returns; with Async it may come
// later.
enum class Mode { Sync, Async };

// Every command that needs no window, with how it runs and the key it decodes first when that key
// is required. The interface calls them by these names and keys, so a slip in either breaks it.
constexpr struct {
  // Compared exactly, including case, so this is the spelling that the page must send.
  const char* name;
  Mode mode;
  // Where this is empty, the row is only checked for its name, as with `benchmark_request`, which
  // takes no keys. Otherwise it must be the first key that is decoded, because decoding stops at
  // the first one missing: naming `skip` for `git_log` would fail, as `project` is refused before
  // it.
  const char* first_key;
} table[] = {
    {"open_project", Mode::Async, "path"},
    {"read_text", Mode::Async, "project"},
    {"write_text", Mode::Async, "project"},
    {"read_figure", Mode::Async, "project"},
    {"read_output", Mode::Async, "project"},
    {"documents_dir", Mode::Sync, ""},
    {"keyboard_layout", Mode::Sync, ""},
    {"menu_key_equivalents", Mode::Sync, "keys"},
    {"startup_project", Mode::Sync, ""},
    {"updates_available", Mode::Sync, ""},
    {"compile", Mode::Async, "request"},
    {"toolchain", Mode::Async, ""},
    {"install_tex", Mode::Async, ""},
    {"missing_packages", Mode::Async, "files"},
    {"install_missing", Mode::Async, "files"},
    {"package_catalog", Mode::Async, ""},
    {"clean_build", Mode::Async, "project"},
    {"files_list", Mode::Async, "project"},
    {"files_tree", Mode::Async, "project"},
    {"files_read", Mode::Async, "project"},
    {"files_create", Mode::Async, "project"},
    {"files_rename", Mode::Async, "project"},
    {"files_trash", Mode::Async, "project"},
    {"files_reveal", Mode::Async, "project"},
    {"files_import", Mode::Async, ""},
    {"files_import_figure", Mode::Async, ""},
    {"history_list", Mode::Async, "project"},
    {"history_read", Mode::Async, "project"},
    {"history_snapshot", Mode::Async, "project"},
    {"create_project", Mode::Async, "parent"},
    {"watch_start", Mode::Async, "project"},
    {"watch_stop", Mode::Sync, "project"},
    {"git_status", Mode::Async, "project"},
    {"git_branches", Mode::Async, "project"},
    {"git_log", Mode::Async, "project"},
    {"git_show_text", Mode::Async, "project"},
    {"git_commit_diff", Mode::Async, "project"},
    {"git_diff", Mode::Async, "project"},
    {"git_discard", Mode::Async, "project"},
    {"git_commit", Mode::Async, "project"},
    {"git_set_identity", Mode::Async, "project"},
    {"git_init", Mode::Async, "project"},
    {"git_restore_file", Mode::Async, "project"},
    {"git_push", Mode::Async, "project"},
    {"git_pull", Mode::Async, "project"},
    {"git_fetch", Mode::Async, "project"},
    {"git_merge", Mode::Async, "project"},
    {"git_add_remote", Mode::Async, "project"},
    {"git_abort_merge", Mode::Async, "project"},
    {"git_resolve_side", Mode::Async, "project"},
    {"git_mark_resolved", Mode::Async, "project"},
    {"git_conflict", Mode::Async, "project"},
    {"git_switch", Mode::Async, "project"},
    {"git_create_branch", Mode::Async, "project"},
    {"git_cancel", Mode::Sync, ""},
    {"snippet_render", Mode::Async, "request"},
    {"diagram_stale", Mode::Async, "project"},
    {"diagram_stale_sources", Mode::Async, "project"},
    {"diagram_create", Mode::Async, "project"},
    {"diagram_export", Mode::Async, "project"},
    {"export_pdf", Mode::Async, ""},
    {"benchmark_pdf", Mode::Async, ""},
    {"benchmark_request", Mode::Sync, ""},
    {"benchmark_report", Mode::Sync, "report"},
    {"convert_stage", Mode::Async, ""},
    {"convert_import", Mode::Async, "input"},
    {"convert_import_create", Mode::Async, "staging"},
    {"convert_discard", Mode::Async, "staging"},
    {"convert_reveal", Mode::Async, "path"},
    {"convert_inspect", Mode::Async, "project"},
    {"convert_export", Mode::Async, "project"},
    {"convert_cancel", Mode::Sync, ""},
    {"pandoc_status", Mode::Async, ""},
    {"pandoc_install", Mode::Async, ""},
    {"pandoc_remove", Mode::Async, ""},
    {"pandoc_cancel", Mode::Sync, ""},
    {"templates_list", Mode::Async, ""},
    {"templates_remove", Mode::Async, "id"},
    {"templates_rename", Mode::Async, "id"},
    {"templates_import_class", Mode::Async, "paths"},
    {"templates_import_pandoc", Mode::Async, "path"},
    {"templates_save_project", Mode::Async, "project"},
    {"templates_create_project", Mode::Async, "id"},
    {"templates_create_project_from_archive", Mode::Async, "archive"},
    {"research_load", Mode::Async, "project"},
    {"research_save", Mode::Async, "project"},
    {"research_create", Mode::Async, "project"},
    {"research_copy", Mode::Async, "from"},
    {"research_import", Mode::Async, ""},
    {"research_import_paths", Mode::Async, "project"},
    {"research_remove", Mode::Async, "project"},
    {"research_restore", Mode::Async, "project"},
    {"research_fetch", Mode::Async, "project"},
    {"research_swap_fetched", Mode::Async, "project"},
    {"research_save_layout", Mode::Async, "project"},
    {"research_read_page", Mode::Async, "project"},
    {"research_read_file", Mode::Async, "project"},
    {"research_open_file", Mode::Async, "project"},
    {"research_file_info", Mode::Async, "paths"},
    {"research_texts", Mode::Async, "project"},
    {"research_topics", Mode::Async, "cards"},
    {"research_link_reason", Mode::Async, "first"},
    {"research_library_path", Mode::Sync, ""},
    {"research_open_link", Mode::Sync, "url"},
    {"lookup_doi", Mode::Async, "doi"},
    {"lookup_arxiv", Mode::Async, "id"},
    {"zotero_pick", Mode::Async, ""},
    {"zotero_cancel", Mode::Sync, ""},
    {"zotero_probe", Mode::Async, ""},
    {"zotero_export", Mode::Async, "keys"},
    {"zotero_sync", Mode::Async, "root"},
    {"zotero_enable", Mode::Async, "root"},
    {"zotero_space", Mode::Async, "root"},
    {"zotero_disable", Mode::Async, "root"},
    {"zotero_connect", Mode::Async, "key"},
    {"zotero_refresh_account", Mode::Async, ""},
    {"zotero_disconnect", Mode::Async, ""},
    {"zotero_account", Mode::Sync, ""},
    {"submission_plan", Mode::Async, "project"},
    {"submission_write", Mode::Async, "project"},
    {"language_server_start", Mode::Sync, "project"},
    {"language_server_send", Mode::Sync, "generation"},
    {"language_server_stop", Mode::Sync, ""},
    {"cheatsheet_model_status", Mode::Sync, ""},
    {"cheatsheet_model_prewarm", Mode::Async, ""},
    {"cheatsheet_model_cancel", Mode::Sync, ""},
    {"cheatsheet_ask", Mode::Async, "question"},
};

// GoogleTest builds a new fixture for each test, so no shared state carries over from one test to
// the next.
class AllCommands : public CommandTest {
 protected:
  // The body runs once the members below are built, so the handlers are bound to finished objects.
  AllCommands() {
    add_all_commands(commands, app, events);
    // These commands are in the table but not in `add_all_commands`. They get no PDF, a stream in
    // memory and a quit that does nothing, so that no call can end the test run.
    add_benchmark_commands(commands, std::nullopt, report, [] {});
  }

  App app;
  std::ostringstream report;
};

// Renaming a command or its first key, or switching it between sync and async, has to be matched
// in the table. A command that is registered but has no row there isn't noticed by this test.
TEST_F(AllCommands, AreCalledByTheirExactNamesAndKeys) {
  for (const auto& [name, mode, first_key] : table) {
    // Adds the command's name to a failure message, since the same checks run for the whole table.
    SCOPED_TRACE(name);
    EXPECT_TRUE(commands.has(name));
    if (*first_key == 0) continue;
    // Without arguments, the first key is refused before the body runs.
    const auto promise = std::make_shared<std::promise<Answer>>();
    // The callback holds its own copy of the shared pointer. That keeps the promise alive even if
    // another thread is still leaving `set_value` when this round of the loop ends.
    auto future = promise->get_future();
    // The body is an empty JSON object, so it parses well and the first required key is what turns
    // out to be missing.
    commands.dispatch({.command = name, .body = "{}", .window = "main"},
                      [=](Answer given) { promise->set_value(std::move(given)); });
    // A sync command has answered when dispatch returns; an async one may or may not have yet.
    if (mode == Mode::Sync) {
      // A wait of zero only polls. It has to come before `get`, which would wait for a late answer
      // and so hide a sync command that had turned async.
      EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    // Blocks until the answer is there, so a command that never answers hangs here instead of
    // failing.
    const Answer given = future.get();
    EXPECT_EQ(given.kind, Answer::Kind::Failure);
    // The research commands' own frame gives the bare reason.
    const std::string missing = fmt::format("command {} missing required key {}", name, first_key);
    // The body of a failure is a JSON string, hence the parsing. For `research_load` it reads
    // "command research_load missing required key project"; for `compile` it reads "invalid args
    // `request` for command `compile`: command compile missing required key request".
    EXPECT_EQ(parse_json(given.body), std::string_view(name).starts_with("research_")
                                          ? missing
                                          : fmt::format("invalid args `{}` for command `{}`: {}",
                                                        first_key, name, missing));
  }
  // Near misses in case, trailing space, separator and length. They show that names are neither
  // normalized nor matched by prefix.
  for (const char* near : {"Compile", "compile ", "git-log", "git_lo", "toolchain_"}) {
    EXPECT_FALSE(commands.has(near)) << near;
    // An unknown name still gets an answer, so the caller isn't left waiting for one.
    EXPECT_EQ(failure(near), fmt::format("Command {} not found", near));
  }
}

// The paths in these calls don't have to exist, because the refusal comes before a handler could
// touch them.
TEST_F(AllCommands, RefuseArgumentsOfTheWrongKindBeforeTheyRun) {
  // Builds the frame that `Arguments::refusal` puts around a reason. It doesn't fit the research
  // commands, which go without it.
  const auto refusal = [](std::string_view command, std::string_view key, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
  };
  // The command shows up twice in the result, once from the frame and once from the reason inside
  // it.
  const auto missing = [&](std::string_view command, std::string_view key) {
    return refusal(command, key, fmt::format("command {} missing required key {}", command, key));
  };
  // A row passes the keys before the faulty one correctly, which shows that decoding got that far.
  // Numbers aren't converted: -1 falls outside the unsigned 64-bit range, 1.5 isn't rounded, and
  // the strings "3" and "true" count as neither an integer nor a boolean. The last row differs, as
  // its message has no frame around it: it speaks of the missing PDF and not of a key.
  const std::tuple<std::string, Json, std::string> cases[] = {
      {"git_log", {{"project", "/p"}}, missing("git_log", "skip")},
      {"git_log",
       {{"project", "/p"}, {"skip", -1}},
       refusal("git_log", "skip",
               "invalid value: integer `-1`, expected an integer from 0 to 18446744073709551615")},
      {"git_log",
       {{"project", "/p"}, {"skip", 1.5}},
       refusal("git_log", "skip", "invalid type: floating point `1.5`, expected an integer")},
      {"git_push", {{"project", "/p"}}, missing("git_push", "publish")},
      {"diagram_create",
       {{"project", "/p"}, {"source", "a.tex"}, {"contents", ""}},
       missing("diagram_create", "unique")},
      {"files_create",
       {{"project", "/p"}, {"path", "a"}, {"folder", "true"}},
       refusal("files_create", "folder", "invalid type: string \"true\", expected a boolean")},
      {"language_server_send",
       {{"generation", "3"}, {"message", "{}"}},
       refusal("language_server_send", "generation",
               "invalid type: string \"3\", expected an integer")},
      {"zotero_export", {{"keys", Json::array()}}, missing("zotero_export", "biblatex")},
      {"zotero_sync", {{"root", "/r"}}, missing("zotero_sync", "uploadFiles")},
      {"export_pdf", {{"destination", "/tmp/x.pdf"}}, "The preview has no PDF to use."},
  };
  for (const auto& [command, arguments, message] : cases) {
    EXPECT_EQ(failure(command, arguments), message) << command << " " << arguments;
  }
  // Raw bytes carry no keyed arguments, and a PDF must look like one.
  EXPECT_EQ(answer(Call{.command = "git_status", .body = "x", .is_raw = true}).body,
            dump_json(refusal("git_status", "project",
                              "command git_status expected a value for key project but the IPC "
                              "call used a bytes payload")));
  // The bytes open like a PNG image, and the answer is the same as for a call that brings no bytes
  // at all.
  EXPECT_EQ(answer(Call{.command = "export_pdf", .body = "\x89PNG\r\n", .is_raw = true}).body,
            dump_json("The preview has no PDF to use."));
}

// A body that can't be parsed is reported without naming a key, since no single argument is to
// blame. `Arguments::find` throws a plain `Error` there, which passes by the handler in `next`
// that would add the key.
TEST_F(AllCommands, BlameABodyThatIsNoJsonOnTheBodyAndResearchNamesAMissingKeyBare) {
  const std::string unpaired = R"({"project": "/p", "path": "a.tex", "text": "\ud800"})";
  // Only the beginning is compared, because the rest is the parser's own description of the error.
  EXPECT_THAT(std::string(parse_json(answer(Call{.command = "write_text", .body = unpaired}).body)),
              testing::StartsWith("The arguments of command `write_text` aren't valid JSON: "));
  // `first` is present and decodes, so the refusal moves on to `second`.
  EXPECT_EQ(failure("research_link_reason", {{"first", "a"}}),
            "command research_link_reason missing required key second");
  // The reason is the one `git_status` gives for raw bytes above, but without the frame.
  EXPECT_EQ(answer(Call{.command = "research_load", .body = "x", .is_raw = true}).body,
            dump_json("command research_load expected a value for key project but the IPC call "
                      "used a bytes payload"));
}

}  // namespace
}  // namespace orvu
