/*
 * Uses shell scripts posing as Pandoc to check which answers count as a version and which program
 * a lookup picks. The second test puts five candidates on PATH, of which only the last will do,
 * and then adds Orvu's own copy, which must win.
 */
#include "pandoc/lookup.h"

#include <gmock/gmock.h>

#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(PandocVersion, TakesOnlyPandocsOwnFirstLine) {
  // Each refused script breaks one rule: a capital letter, more text in the name, an empty last
  // part, a part with letters, an empty first line, or a failing exit code.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"printf 'pandoc 3.1.11\\r\\nFeatures: +lua'", "3.1.11"},
      {"echo '  pandoc   3  '", "3"},
      {"echo 'Pandoc 3.1'", std::nullopt},
      {"echo 'pandoc.exe 3.1'", std::nullopt},
      {"echo 'pandoc 3.1.'", std::nullopt},
      {"echo 'pandoc 3.1-nightly'", std::nullopt},
      {"echo; echo 'pandoc 3.1'", std::nullopt},
      {"echo 'pandoc 3.1'; exit 1", std::nullopt},
  };
  for (const auto& [script, version] : cases) {
    const TempFolder folder;
    EXPECT_EQ(pandoc_version(folder.write_script("pandoc", script)), version) << script;
  }
  EXPECT_EQ(pandoc_version("/no/such/pandoc"), std::nullopt);
}

TEST(PandocLookup, PrefersOrvusOwnCopyToTheFirstPandoc3OfTheSystem) {
  const TempFolder folder;
  // In order: a folder, a file that isn't executable, too old a version, and 30.1, which only
  // begins with a 3.
  folder.folder("a/pandoc");
  folder.write("b/pandoc", "#!/bin/sh\necho pandoc 3.0");
  folder.write_script("c/pandoc", "echo pandoc 2.17");
  folder.write_script("d/pandoc", "echo pandoc 30.1");
  const Path system = folder.write_script("e/pandoc", "echo pandoc 3.4");
  const ScopedVariable path("PATH", fmt::format("{0}/a:{0}/b:{0}/c:{0}/d:{0}/e", folder.path()));
  // Moves the tools folder into the test's own folder.
  const ScopedVariable data("XDG_DATA_HOME", folder.path());

  const Path managed = pandoc_tools_dir() / "3.12.1/pandoc";
  // The version's folder exists but is still empty, so the system's program must be chosen.
  folder.folder(managed.parent_path());
  EXPECT_EQ(pandoc_path(), system);
  EXPECT_EQ(encode_json(current_pandoc_status(pandoc_tools_dir()).installed),
            (Json{{"path", system}, {"version", "3.4"}, {"origin", "system"}}));

  // This program fails whenever it is run, so finding it with a version shows that the own copy
  // isn't started.
  folder.write_script(managed, "exit 1");
  EXPECT_EQ(pandoc_path(), managed);
  EXPECT_EQ(encode_json(current_pandoc_status(pandoc_tools_dir()).installed),
            (Json{{"path", managed}, {"version", "3.12.1"}, {"origin", "orvu"}}));
}

}  // namespace
}  // namespace orvu
