/*
 * Runs the template store against temporary folders: what a listing shows and hides, the exact
 * text of a record, renaming, deleting, and the making of ids. The fixture's `add` writes sound
 * records through the store's own writer, and the cases then spoil single records by hand to see
 * how each kind of damage is met. `listed` joins id and name, so one expectation covers selection,
 * order and the source of the id.
 */
#include "templates/template_store.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

class TemplateStore : public testing::Test {
 protected:
  // The stored id is "ignored" on purpose: an id read back must come from the folder's name.
  // `folder` isn't checked, so a case can also add folders whose names are no valid ids.
  Path add(const std::string& folder, const std::string& name, const std::string& created) {
    store.folder(folder + "/files");
    write_template_info(store / folder, {.id = "ignored",
                                         .name = name,
                                         .description = "",
                                         .files = {"main.tex"},
                                         .created_at = created});
    return store / folder;
  }

  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const auto& info : list_templates(store.path()))
      names.push_back(info.id + ":" + info.name);
    return names;
  }

  TempFolder store;
};

TEST_F(TemplateStore, ListsOnlySoundTemplatesByNameThenAge) {
  EXPECT_THAT(list_templates(store / "missing"), IsEmpty());
  // Listing a missing store must not create it.
  EXPECT_FALSE(is_folder(store / "missing"));

  add("b", "beta", "2024-01-01T00:00:00Z");
  // "alpha" and "Alpha" are equal once lowered, so the time decides: "a2" from February comes
  // before "a1" from March, against the order of the ids.
  add("a2", "alpha", "2024-02-01T00:00:00Z");
  add("a1", "Alpha", "2024-03-01T00:00:00Z");
  add("z", "Zulu", "2024-01-01T00:00:00Z");
  // 64 characters is the longest id allowed, and the same name with one more is left out below.
  // The lowered "ω" starts with a byte above all ASCII, so this template sorts last.
  const std::string longest(64, 'x');
  add(longest, "Ωmega", "2024-01-01T00:00:00Z");
  // These folders hold sound records, so it is their names alone that keep them out.
  for (const char* bad : {"Upper", "with blank", "-dash", ".draft-x"}) add(bad, "bad", "");
  add(longest + "x", "bad", "");
  add("damaged", "bad", "");
  // Valid JSON, but without the other fields of the record.
  store.write("damaged/template.json", "{\"id\": \"damaged\"}");
  add("twice", "bad", "");
  // Inserted right after the opening brace, this gives the object a second "name".
  store.write("twice/template.json", store.read("z/template.json").insert(1, "\"name\": \"x\","));
  // An unknown kind and a missing "files" each make a record unsound, while an unknown extra field
  // is accepted: "extra" is in the expected list.
  for (const auto& [folder, from, to] :
       std::vector<std::array<std::string, 3>>{{"kind", "\"project\"", "\"other\""},
                                               {"nofiles", "\"files\"", "\"x\""},
                                               {"extra", "\"id\"", "\"more\": 1, \"id\""}}) {
    add(folder, folder, "2024-01-01T00:00:00Z");
    const std::string record = store.read(folder + "/template.json");
    store.write(folder + "/template.json", replace_all(record, from, to));
  }
  store.folder("empty");
  store.write("stray");

  EXPECT_THAT(listed(), ElementsAre("a2:alpha", "a1:Alpha", "b:beta", "extra:extra", "z:Zulu",
                                    longest + ":Ωmega"));
}

TEST_F(TemplateStore, WritesTheRecordInItsFixedForm) {
  const Path folder = add("t", "Thesis", "2024-05-01T09:30:00Z");
  // Pins the order of the fields, the indent of two, null for an absent optional and the lack of a
  // final line break. A change here changes the files users already have.
  EXPECT_EQ(store.read("t/template.json"), R"({
  "id": "ignored",
  "name": "Thesis",
  "description": "",
  "kind": "project",
  "className": null,
  "classOptions": [],
  "bibliographyStyle": null,
  "files": [
    "main.tex"
  ],
  "createdAt": "2024-05-01T09:30:00Z"
})");
  EXPECT_EQ(read_template_info(folder).id, "t");
}

TEST_F(TemplateStore, RenamesInPlaceAndRemovesWhole) {
  add("t-1", "Old", "2024-05-01T09:30:00Z");
  add("t-2", "Middle", "2024-05-01T09:30:00Z");
  EXPECT_THAT(listed(), ElementsAre("t-2:Middle", "t-1:Old"));
  const TemplateInfo renamed = rename_template(store.path(), "t-1", "  New  ", " Said ");
  EXPECT_THAT(listed(), ElementsAre("t-2:Middle", "t-1:New"));
  EXPECT_EQ(read_template_info(store / "t-1").description, "Said");
  // The new name moves the template to the front of the listing, while its id and folder stay the
  // same.
  EXPECT_EQ(rename_template(store.path(), "t-1", "Alpha", "").id, "t-1");
  EXPECT_THAT(listed(), ElementsAre("t-1:Alpha", "t-2:Middle"));
  EXPECT_EQ(renamed.id, "t-1");
  EXPECT_EQ(renamed.name, "New");
  EXPECT_EQ(renamed.description, "Said");
  EXPECT_EQ(read_template_info(store / "t-1").created_at, "2024-05-01T09:30:00Z");

  const std::string before = store.read("t-1/template.json");
  EXPECT_EQ(failure_of([&] { rename_template(store.path(), "t-1", " \t", ""); }),
            "A template name can't be empty.");
  // Comparing the whole text shows that the refused rename wrote nothing.
  EXPECT_EQ(store.read("t-1/template.json"), before);

  // Text that isn't JSON gets the same message as a record with wrong fields, and the message
  // names the record's path.
  store.write("t-1/template.json", "[");
  EXPECT_EQ(failure_of([&] { rename_template(store.path(), "t-1", "x", ""); }),
            fmt::format("The template file {} is damaged. Delete the template and import it "
                        "again.",
                        store / "t-1/template.json"));

  // The link sits inside the template's files, so a delete that followed it would take "keep.tex"
  // along.
  const TempFolder outside{{"keep.tex", "kept"}};
  store.link("t-1/files/outside", outside.path());
  remove_template(store.path(), "t-1");
  EXPECT_FALSE(entry_exists(store / "t-1"));
  EXPECT_EQ(outside.read("keep.tex"), "kept");

  const std::string gone = "This template no longer exists. Reopen the template list.";
  // Here "template.json" is a folder, which doesn't count as a record.
  store.folder("dir/template.json");
  // Malformed ids and well-formed ones without a template get the same answer; "t-1" was removed
  // just above.
  for (const std::string& id : std::vector<std::string>{"t-1", "", "-abc", "ABC", "a.b", "../x",
                                                        std::string(65, 'a'), "dir"}) {
    EXPECT_EQ(failure_of([&] { remove_template(store.path(), id); }), gone) << id;
  }
}

TEST(TemplateIds, AreSlugsWithAFreshSuffix) {
  // The second name is cut at 32 characters, in the middle of "keeps". "Über" loses its first
  // letter without leaving a hyphen, since nothing stands before it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"My Paper (second try)", "my-paper-second-try"},
      {"A very long template name that keeps going", "a-very-long-template-name-that-k"},
      {"Über", "ber"},
      {"???", "template"},
      {"Thesis (2024)!", "thesis-2024"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slugify_template_name(name), slug) << name;

  const TempFolder store;
  const std::string first = new_template_id(store.path(), "Thesis (2024)!");
  EXPECT_THAT(first, MatchesRegex("thesis-2024-[0-9a-z]{8}"));
  // Nothing was created in the store between the calls, so the difference comes from the suffix
  // alone.
  EXPECT_NE(new_template_id(store.path(), "Thesis (2024)!"), first);
  EXPECT_TRUE(is_valid_template_id(first));
}

}  // namespace
}  // namespace orvu
