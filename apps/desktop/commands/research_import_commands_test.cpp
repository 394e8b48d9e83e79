/*
 * Follows files onto the board and back out again through the commands, in temporary folders. One
 * test carries a file from a project into the library and on to a second project, one imports good
 * and bad paths together, and one checks what reading and opening material refuses. The fixture
 * therefore registers the board, import and material commands on the same `spaces`.
 */
#include "commands/research_import_commands.h"

#include "base/encoding.h"
#include "commands/research_commands.h"
#include "commands/research_material_commands.h"
#include "commands/testing/command_test.h"
#include "research/card_files.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class ResearchImportCommands : public CommandTest {
 protected:
  ResearchImportCommands() {
    add_research_commands(commands, spaces, watch);
    add_research_import_commands(commands, spaces, watch);
    add_research_material_commands(commands, spaces);
  }

  // The project and the name are percent-encoded, because a header can't carry "é" as it is. The
  // note decodes to a byte that isn't UTF-8, and the first test expects an empty note for it.
  Call import_call(std::string bytes, std::string name, const Path& into) {
    return {.command = "research_import",
            .body = std::move(bytes),
            .is_raw = true,
            .headers = {{"x-orvu-project", percent_encode(into.native())},
                        {"x-orvu-name", percent_encode(name)},
                        {"x-orvu-note", "%FF"}}};
  }

  Json import_bytes(std::string bytes, std::string name, const Path& into) {
    // The new variable already hides the method of the same name in its own initialiser, so the
    // call needs `this->`.
    const Answer answer = this->answer(import_call(std::move(bytes), std::move(name), into));
    EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.body;
    return parse_json(answer.body);
  }

  // Has to stay above the two variables, which take its path when they are constructed.
  TempFolder home;
  ScopedVariable home_variable{"HOME", home.path().native()};
  // The folder isn't created, so the settings of the user who runs the test can't move the library
  // out of the temporary home.
  ScopedVariable no_documents{"XDG_CONFIG_HOME", home.path().native() + "/config"};
  TempFolder project;
  TempFolder second;
  TempFolder outside{{"paper.pdf", "%PDF-1.4 paper"}};
  ResearchSpaces spaces;
  ProjectWatch watch;
};

TEST_F(ResearchImportCommands, AFileTravelsIntoTheLibraryAndOnWithItsBytes) {
  // The zero bytes and the two bytes at the end that aren't UTF-8 would be damaged if the file
  // were treated as text anywhere on its way.
  const std::string bytes = "%PDF-1.7\n" + std::string(5000, '\0') + "\xff\xfe";
  const Json entry = import_bytes(bytes, "scans/Résumé 2024.PDF", project.path());
  const std::string id = json_text(entry["id"]);
  EXPECT_EQ(entry["kind"], "pdf");
  EXPECT_EQ(entry["title"], "Résumé 2024");
  // The stored name is the card's id and a plain lower-case form of the file's name; the "scans/"
  // in front is dropped.
  EXPECT_EQ(entry["file"], "files/" + id + "-resume-2024.pdf");
  EXPECT_EQ(entry["note"], "");
  EXPECT_EQ(entry["fileSize"], bytes.size());
  // Compared inside EXPECT_TRUE, so that a failure doesn't print thousands of bytes.
  EXPECT_TRUE(project.read("research/" + json_text(entry["file"])) == bytes);

  // A connection to a card that stays behind must not travel.
  const ResearchSpace space = spaces.resolve_research_space(project.path());
  // The `{}` at the end is an empty notice, as no watch has been started on these folders.
  const CardEntry other = create_card_file(space, {.id = "k2other0", .note = "x"}, {});
  CardEntry connected = read_card_file(space, json_text(entry["path"]));
  connected.card.connections = {other.card.id};
  connected.card.connection_notes = {{other.card.id, "see also"}};
  save_card(space, connected.path, connected.card, {});

  // Sets up the library and answers its path, which then serves as `to` and `from` like that of a
  // project.
  const std::string library = json_text(call("research_library_path"));
  const Json copy = {{"from", project.path().native()},
                     {"path", entry["path"]},
                     {"to", library},
                     {"origin", "paper"}};
  const Json in_library = call("research_copy", copy);
  ASSERT_EQ(in_library["existed"], false) << in_library;
  // The same copy again finds the card that the first one made and says so.
  EXPECT_EQ(call("research_copy", copy)["existed"], true);

  // Starts from the card in the library, at the path the first copy answered, so both steps have
  // to keep the bytes.
  const Json onward = call("research_copy", {{"from", library},
                                             {"path", in_library["card"]["path"]},
                                             {"to", second.path().native()},
                                             {"origin", "library"}});
  ASSERT_EQ(onward["existed"], false) << onward;
  const Json& arrived = onward["card"];
  // The connected card was never copied, so its id would lead nowhere in the second project. Both
  // fields are still there, as an empty array and an empty object.
  EXPECT_EQ(arrived["connections"], Json::array()) << arrived;
  EXPECT_EQ(arrived["connectionNotes"], Json::object());
  const Answer bytes_back = answer(
      "research_read_file", {{"project", second.path().native()}, {"path", arrived["file"]}});
  EXPECT_EQ(bytes_back.kind, Answer::Kind::Bytes);
  EXPECT_TRUE(bytes_back.body == bytes);
}

TEST_F(ResearchImportCommands, PathsBecomeCardsOneFailureAtATime) {
  outside.folder("a folder");
  // The four paths are a file, a folder, a file that doesn't exist and "/", which has no file
  // name.
  const Json result =
      call("research_import_paths",
           {{"project", project.path().native()},
            {"paths",
             {(outside.path() / "paper.pdf").native(), (outside.path() / "a folder").native(),
              (outside.path() / "gone.txt").native(), "/"}},
            {"note", "From the reading list"}});
  // An ASSERT, because the next lines read the first card.
  ASSERT_EQ(result["cards"].size(), 1) << result;
  EXPECT_EQ(result["cards"][0]["note"], "From the reading list");
  EXPECT_EQ(project.read("research/" + json_text(result["cards"][0]["file"])), "%PDF-1.4 paper");
  const std::string folder = (outside.path() / "a folder").native();
  // The failures keep the order of the paths. fmt turns the doubled braces into single ones.
  EXPECT_EQ(result["failures"], parse_json(fmt::format(R"([
      {{"name": "a folder", "message": "{} isn't a file Orvu can copy."}},
      {{"name": "gone.txt", "message": "{}/gone.txt isn't a file Orvu can copy."}},
      {{"name": "/", "message": "/ isn't a file Orvu can copy."}}])",
                                                       folder, outside.path().native())));

  // The same kinds of bad path are left out here without a failure. The size of 14 is the length
  // of "%PDF-1.4 paper".
  const Json info =
      call("research_file_info",
           {{"paths", {(outside.path() / "paper.pdf").native(), folder, "/nowhere"}}});
  EXPECT_EQ(info, parse_json(fmt::format(R"([{{"path": "{0}/paper.pdf", "name": "paper.pdf",
      "size": 14}}])",
                                         outside.path().native())));
}

TEST_F(ResearchImportCommands, MaterialIsReadOnlyFromTheSpace) {
  // An empty body is a valid import, and reading the file back must answer empty bytes and not an
  // error.
  const Json entry = import_bytes("", "Pasted image.png", project.path());
  EXPECT_EQ(entry["kind"], "image");
  const Json space = project.path().native();
  const Answer empty = answer("research_read_file", {{"project", space}, {"path", entry["file"]}});
  EXPECT_EQ(empty.kind, Answer::Kind::Bytes);
  EXPECT_EQ(empty.body, "");

  // The readable copy of a page has the name of its card with ".page.md" at the end. The command
  // is given the card's path and finds the copy from it; the card itself need not exist.
  project.write("research/notes-k3m9x2qa.page.md", "# Page\n\xff");
  // A page is answered as text, so the stray byte comes back as the replacement character U+FFFD.
  EXPECT_EQ(call("research_read_page", {{"project", space}, {"path", "notes-k3m9x2qa.md"}}),
            "# Page\n\uFFFD");
  // The name is like that of an imported file and the target exists, so only the check for links
  // that lead outside can refuse it.
  project.link("research/files/k2link00-x.pdf", outside.path() / "paper.pdf");
  // A folder with the name of a file: reading and opening it are both refused, each with its own
  // message.
  project.folder("research/files/k2dir000-x.pdf");
  // "x.page.md" is named like the copy of a page and so isn't a card file, and "notes/a.pdf" is in
  // a folder other than files/.
  const std::pair<Json, std::string> refusals[] = {
      {{{"command", "research_read_page"}, {"path", "x.page.md"}},
       "x.page.md isn't a card file in research/."},
      {{{"command", "research_read_page"}, {"path", "other.md"}}, "No such file or directory"},
      {{{"command", "research_read_file"}, {"path", "notes/a.pdf"}},
       "notes/a.pdf isn't inside research/files."},
      {{{"command", "research_read_file"}, {"path", "files/.hidden"}},
       "files/.hidden isn't a file in research/files."},
      {{{"command", "research_read_file"}, {"path", "files/k2link00-x.pdf"}},
       "the path leads outside the project through a link"},
      {{{"command", "research_read_file"}, {"path", "files/k2dir000-x.pdf"}},
       "files/k2dir000-x.pdf: Is a directory"},
      {{{"command", "research_open_file"}, {"path", "files/k2dir000-x.pdf"}},
       "files/k2dir000-x.pdf isn't in research/files anymore."},
      {{{"command", "research_open_link"}, {"url", " mailto:a@b.org"}},
       " mailto:a@b.org isn't a web address Orvu can open."},
  };
  for (const auto& [request, message] : refusals) {
    // A copy, since the case is const and is printed whole when the check fails.
    Json arguments = request;
    const std::string command = json_text(arguments["command"]);
    // The command's name is kept beside its arguments and must not be sent as one of them.
    arguments.erase("command");
    // A web address belongs to no project, so this command is called without one.
    if (command != "research_open_link") arguments["project"] = space;
    // Matched as a part of the text, because some messages also carry a path that the case leaves
    // out.
    EXPECT_THAT(json_text(failure(command, arguments)), testing::HasSubstr(message)) << request;
  }
}

}  // namespace
}  // namespace orvu
