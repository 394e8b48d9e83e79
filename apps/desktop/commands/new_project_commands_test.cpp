/*
 * Tests project creation in a temporary parent folder: which contents win, how taken names are
 * handled, and that a refused request leaves no folder behind.
 */
#include "commands/new_project_commands.h"

#include "commands/testing/command_test.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class NewProjectCommands : public CommandTest {
 protected:
  NewProjectCommands() { add_new_project_commands(commands); }

  // A null for unique counts as not given, so most requests ask for the exact name.
  Json request(std::string name, std::string_view files, Json unique = nullptr) {
    return {{"parent", parent.path()},
            {"name", name},
            {"files", parse_json(files)},
            {"unique", unique}};
  }

  TempFolder parent;
};

TEST_F(NewProjectCommands, FillAFreshFolderAndNumberItOnRequest) {
  // The first two paths mean the same file, and the later entry wins. The image carries both text
  // and bytes, which shows which of them was used.
  constexpr auto files = R"([{"path": "main.tex", "contents": "first"},
                             {"path": "./main.tex", "contents": "second"},
                             {"path": ".config/a/b.png", "contents": "text", "bytes": [0, 255]}])";
  // The spaces around the name are trimmed, but the colon and the inner space stay.
  EXPECT_EQ(call("create_project", request(" A: B ", files)), (parent / "A: B").native());
  EXPECT_EQ(parent.read("A: B/main.tex"), "second");
  EXPECT_EQ(parent.read("A: B/.config/a/b.png"), "text");

  EXPECT_EQ(failure("create_project", request("A: B", files)),
            fmt::format("{} already exists. Pick another name.", parent / "A: B"));
  // A plain file with the name is enough to take number 2, so the new folder gets 3.
  parent.write("A: B 2");
  EXPECT_EQ(call("create_project", request("A: B", files, true)), (parent / "A: B 3").native());
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(parent.read("A: B 3/.config/a/b.png"), std::string("\0\xFF", 2));
}

TEST_F(NewProjectCommands, RefuseBeforeMakingAnything) {
  for (const char* name : {" ", "..", "a/b", "a\\b"}) {
    EXPECT_EQ(failure("create_project", request(name, "[]")),
              "A project name can't be empty or contain a slash.");
  }
  // The first path is fine and the second is not, yet nothing may be made for either.
  EXPECT_EQ(failure("create_project", request("P", R"([{"path": "a"}, {"path": "../b"}])")),
            "../b: the path points outside the project");
  // 256 doesn't fit in a byte, so the request fails while its arguments are decoded. The check
  // below covers this request and the one before it.
  failure("create_project", request("P", R"([{"path": "a", "bytes": [256]}])"));
  EXPECT_FALSE(parent.has("P"));

  Json orphan = request("P", "[]");
  // The parent exists but is a file, and it is reported as if it weren't there.
  orphan["parent"] = parent.write("file");
  EXPECT_EQ(failure("create_project", orphan), fmt::format("{} doesn't exist.", parent / "file"));
}

}  // namespace
}  // namespace orvu
