/*
 * Checks how archives are told apart, read and refused, by packing small files with the system's
 * own tar, gzip and zip. An archive is packed as "out", may have its bytes edited, and is then
 * unpacked into a list of strings or into the text of its failure. Within a test all steps share
 * one folder, so a later step can use what an earlier command left there.
 */
#include "io/archive.h"

#include <gmock/gmock.h>

#include "base/hash.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class Archives : public testing::Test {
 protected:
  /// Runs a real archiver, whose `command` writes the file "out".
  Path pack(const std::string& command) {
    // Old output goes first, because zip would add to an existing "out.zip". The UTF-8 locale is
    // for the accented file name. A failing command is recorded but doesn't end the test.
    const RunResult result = run_process({.program = "sh",
                                          .args = {"-c", "rm -f out out.zip; " + command},
                                          .folder = folder.path(),
                                          .environment = {{"LC_ALL", "C.UTF-8"}}});
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return folder / "out";
  }

  Path zip(const std::string& arguments) {
    return pack("zip -q out.zip " + arguments + " && mv out.zip out");
  }

  // Changes pile up: the edited bytes replace "out", so a second call works on the result of the
  // first.
  Path edited(const std::function<void(std::string&)>& edit) {
    std::string bytes = folder.read("out");
    edit(bytes);
    return folder.write("out", bytes);
  }

  /// "name=content" for files, and "name:kind" for the rest.
  std::vector<std::string> unpack(const Path& path, std::uint64_t limit = max_unpacked_bytes) {
    // Indexed by the value of `FileKind`, so the names must keep the order of its enumerators.
    constexpr std::array kinds{"file", "folder", "link", "other"};
    std::vector<std::string> entries;
    ArchiveReader reader(path, sniff_archive_kind(path));
    while (const auto entry = reader.next()) {
      if (entry->kind == FileKind::File) reader.write_to(folder / "entry", limit);
      entries.push_back(entry->name + (entry->kind == FileKind::File
                                           ? "=" + folder.read("entry")
                                           : ":"s + kinds[static_cast<int>(entry->kind)]));
    }
    return entries;
  }

  std::string refusal(const Path& path) {
    return failure_of([&] { unpack(path); });
  }

  TempFolder folder{{"paper/main.tex", "Hello"}, {"paper/Résumé.tex", "CV"}};
};

TEST_F(Archives, KnowsAFileByItsFirstBytes) {
  EXPECT_EQ(sniff_archive_kind(zip("-r paper")), ArchiveKind::Zip);
  EXPECT_EQ(sniff_archive_kind(pack("tar -cf out paper")), ArchiveKind::Tar);
  EXPECT_EQ(sniff_archive_kind(pack("tar -czf out paper")), ArchiveKind::TarGz);
  EXPECT_EQ(sniff_archive_kind(pack("gzip < paper/main.tex > out")), ArchiveKind::Gzip);
  EXPECT_THAT(refusal(edited([](std::string& bytes) { bytes.resize(14); })), HasSubstr("damaged"));

  // Near misses: a signature cut short, another format's signature, and a tar mark at offset 257
  // without its last letter.
  for (const auto& bytes : {""s, "P"s, "PK\x03"s, "%PDF-1.7"s, std::string(257, 'x') + "usta"}) {
    EXPECT_THAT(refusal(folder.write("a.zip", bytes)), HasSubstr("isn't a .zip"));
  }
  EXPECT_THROW(sniff_archive_kind(folder / "missing"), FileError);
}

TEST_F(Archives, ReadsEntriesWithTheirNamesInAnyLocale) {
  const auto whole =
      UnorderedElementsAre("paper/:folder", "paper/main.tex=Hello", "paper/Résumé.tex=CV");
  EXPECT_THAT(unpack(zip("-r paper")), whole);
  EXPECT_THAT(unpack(pack("tar --format=pax -cf out paper")), whole);
  EXPECT_THAT(unpack(pack("tar --format=gnu -czf out paper")), whole);
  // Two gzip members, split at byte 700 and so inside the tar's second 512-byte block: reading
  // must carry on across the seam.
  EXPECT_THAT(unpack(pack("tar -cf t paper; (head -c 700 t | gzip; tail -c +701 t | gzip) > out")),
              whole);
  EXPECT_THAT(unpack(folder.write("empty", "PK\x05\x06"s + std::string(18, '\0'))), IsEmpty());

  // Byte 0x82 is "é" in the old DOS code page, and `-UN=no` keeps zip from storing a UTF-8 name as
  // well.
  folder.write("caf\x82.tex", "DOS");
  EXPECT_THAT(unpack(zip("-UN=no caf*.tex")), UnorderedElementsAre("café.tex=DOS"));
}

TEST_F(Archives, TellsLinksAndDevicesFromFiles) {
  EXPECT_THAT(
      unpack(pack("echo > a; ln a hard; ln -s a soft; mkfifo pipe; tar -cf out a hard soft pipe")),
      UnorderedElementsAre("a=\n", "hard:link", "soft:link", "pipe:other"));
  // Needs the "soft" that the command above left in the folder; `-y` stores the link itself.
  EXPECT_THAT(unpack(zip("-y soft")), UnorderedElementsAre("soft:link"));
}

TEST_F(Archives, NeverHandsOverDamagedDataAsSound) {
  folder.write("noise", random_bytes(200'000));
  const auto flip_a_bit = [](std::string& bytes) { bytes[100'000] ^= 1; };
  const auto cut_off = [](std::string& bytes) { bytes.resize(150'000); };

  zip("noise");
  EXPECT_THAT(refusal(edited(flip_a_bit)), HasSubstr("CRC"));
  EXPECT_THAT(refusal(edited(cut_off)), HasSubstr("damaged"));
  pack("tar -czf out noise");
  EXPECT_NE(refusal(edited(flip_a_bit)), "no failure");
  // The zeros push the gzip checksum far behind the end of the tar, so it is checked only if
  // reading goes on to the end of the stream.
  pack("(tar -cf - noise; head -c 300000 /dev/zero) | gzip > out");
  EXPECT_THAT(refusal(edited(flip_a_bit)), HasSubstr("damaged"));
  pack("tar -cf out noise");
  EXPECT_NE(refusal(edited(cut_off)), "no failure");
  EXPECT_THAT(refusal(zip("-P secret noise")), HasSubstr("password protected"));
}

TEST_F(Archives, StopsAtTheLimit) {
  const Path path = zip("paper/main.tex");
  EXPECT_THAT(unpack(path, 5), UnorderedElementsAre("paper/main.tex=Hello"));
  EXPECT_THAT(failure_of([&] { unpack(path, 4); }), HasSubstr("unpacks to more than"));
}

TEST(EntryPaths, StayInsideTheFolder) {
  EXPECT_EQ(safe_entry_path("./a//b\\c.tex"), Path("a/b/c.tex"));
  EXPECT_EQ(safe_entry_path("a..b/..c"), Path("a..b/..c"));
  EXPECT_EQ(safe_entry_path("./"), std::nullopt);
  // The fifth name goes down one folder and up two, and the `s` suffix keeps the zero byte inside
  // the last.
  for (const auto& name : {"../x"s, "/etc/x"s, "\\x"s, "C:\\x"s, "a\\..\\..\\b"s, "a\0b"s}) {
    EXPECT_THROW(safe_entry_path(name), ArchiveError) << name;
  }
}

}  // namespace
}  // namespace orvu
