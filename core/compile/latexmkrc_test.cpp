/*
 * Points HOME, XDG_CONFIG_HOME and LATEXMKRCSYS at a temporary folder and checks which settings
 * files trusted_latexmk_settings returns, the system's before the user's.
 */
#include "compile/latexmkrc.h"

#include <gmock/gmock.h>

#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(LatexmkSettings, FollowLatexmksOwnOrderOfPlaces) {
  const TempFolder home;
  const Path system = home.write("system-rc");
  const Path traditional = home.write(".latexmkrc");
  const Path config = home.write(".config/latexmk/latexmkrc");
  const Path chosen = home.write("chosen/latexmk/latexmkrc");
  home.folder("bare");

  // An unset config_home falls back to .config under the home, while an empty one goes straight to
  // .latexmkrc.
  struct Case {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> config_home;
    std::optional<std::string> system;
    std::vector<Path> files;
  };
  const std::string at = home.path().string();
  for (const Case& test : {
           // Files exist at every place at once, so a row also shows which one wins: here "chosen"
           // beats both .latexmkrc and .config.
           Case{"configured", at, at + "/chosen", system, {system, chosen}},
           Case{"configured without a file", at, at + "/bare", system, {system, traditional}},
           Case{"unset", at, std::nullopt, system, {system, config}},
           Case{"set but empty", at, "", system, {system, traditional}},
           Case{"no home", "", at + "/chosen", system, {system}},
           Case{"missing system file", at, at + "/chosen", at + "/gone", {chosen}},
       }) {
    // HOME counts as set even when empty, so USERPROFILE is not consulted in the row without a
    // home.
    const ScopedVariable home_variable("HOME", test.home);
    const ScopedVariable config_variable("XDG_CONFIG_HOME", test.config_home);
    const ScopedVariable system_variable("LATEXMKRCSYS", test.system);
    EXPECT_EQ(trusted_latexmk_settings(), test.files) << test.name;
  }
}

}  // namespace
}  // namespace orvu
