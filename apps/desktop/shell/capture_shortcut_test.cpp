/*
 * Tests the reading of accelerators and the rules by which the grab follows wish and focus.
 * `RecordedGrab` notes each call in order, so the tests can tell a grab that was kept from one
 * that was dropped and made again.
 */
#include "shell/capture_shortcut.h"

#include <gmock/gmock.h>

#include "base/error.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(CaptureShortcut, ReadsAcceleratorsWhateverTheirCaseAndBlanks) {
  EXPECT_EQ(parse_accelerator("Control+Shift+KeyK"),
            (Shortcut{Shortcut::Control | Shortcut::Shift, "KeyK"}));
  // The blanks around "+" vanish, and the key comes back in its canonical spelling, "ArrowUp" for
  // "arrowup".
  EXPECT_EQ(parse_accelerator(" command + alt + arrowup "),
            (Shortcut{Shortcut::Command | Shortcut::Alt, "ArrowUp"}));
  EXPECT_EQ(parse_accelerator("Control+F13").key, "F13");
}

TEST(CaptureShortcut, RefusesMalformedAcceleratorsWithAReason) {
  for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
           {"Control++KeyK", "empty part"},
           {"Control+KeyK+KeyL", "not last"},
           {"KeyK+Control", "not last"},
           {"Control+Shift", "no key"},
           {"Control+Hyper", "Hyper"},
       }) {
    try {
      parse_accelerator(text);
      // Reached only when the text was accepted, which would otherwise pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(reason)) << text;
    }
  }
}

/// Stands in for the desktop, which a unit test can't share with other programs.
class RecordedGrab : public KeyGrab {
 public:
  void grab(const Shortcut& shortcut) override {
    // Noted before the refusal is thrown, so a failed attempt appears in `calls` too.
    calls.push_back("grab " + shortcut.key);
    if (shortcut.key == refused) throw Error("BadAccess");
  }
  void release(const Shortcut& shortcut) override { calls.push_back("release " + shortcut.key); }

  std::vector<std::string> calls;
  std::string refused;
};

TEST(CaptureShortcut, HoldsTheKeysOnlyWhileTheMainWindowLacksTheFocus) {
  RecordedGrab grab;
  CaptureShortcut shortcut(grab);
  shortcut.want(parse_accelerator("Control+Shift+KeyK"));
  // With the focus there is nothing to hold and nothing to release, so this first call leaves no
  // trace in `calls`.
  EXPECT_EQ(shortcut.sync(true), std::nullopt);
  EXPECT_EQ(shortcut.sync(false), std::nullopt);
  EXPECT_EQ(shortcut.sync(false), std::nullopt);  // unchanged: not dropped and made again
  EXPECT_EQ(shortcut.sync(true), std::nullopt);
  EXPECT_THAT(grab.calls, ElementsAre("grab KeyK", "release KeyK"));
}

TEST(CaptureShortcut, DropsTheOldKeysBeforeTryingNewOnesAndHoldsNoneWhenRefused) {
  RecordedGrab grab;
  CaptureShortcut shortcut(grab);
  shortcut.want(parse_accelerator("Control+KeyK"));
  ASSERT_EQ(shortcut.sync(false), std::nullopt);
  grab.refused = "KeyL";
  shortcut.want(parse_accelerator("Control+KeyL"));
  // "KeyK" is gone by the time "KeyL" is refused, so from here on nothing is held.
  EXPECT_EQ(shortcut.sync(false), "BadAccess");
  shortcut.want(std::nullopt);
  // There is no "release KeyL" in the list below: the refused keys were not recorded as held, so
  // nothing wanted equals nothing held.
  EXPECT_EQ(shortcut.sync(false), std::nullopt);
  EXPECT_THAT(grab.calls, ElementsAre("grab KeyK", "release KeyK", "grab KeyL"));
}

}  // namespace
}  // namespace orvu
