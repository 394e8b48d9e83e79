/*
 * Moves a nested folder into /dev/shm, where renaming from a temporary folder on another file
 * system fails, so that the recursive copy has to do the work.
 */
#include "platform/move_directory.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(MoveDirectory, ReachesAnotherFileSystem) {
  const TempFolder source{{"figures/a.png", "a"}, {"figures/old/b.png", "b"}};
  const ScratchFolder in_memory("/dev/shm");
  move_directory(source / "figures", in_memory / "figures");
  EXPECT_EQ(read_file(in_memory / "figures/a.png") + read_file(in_memory / "figures/old/b.png"),
            "ab");
}

}  // namespace
}  // namespace orvu
