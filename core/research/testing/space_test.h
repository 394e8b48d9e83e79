#pragma once

#include <gmock/gmock.h>

#include "research/space.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {

/// A project's research space, and a folder outside it.
class SpaceTest : public testing::Test {
 protected:
  static constexpr const char* through_link = "the path leads outside the project through a link";

  /// Writes a note card as a person might, with further front-matter `lines`.
  void write_card(const std::string& name, std::string_view id, std::string_view lines = "") {
    project.write("research/" + name, fmt::format("---\nid: {}\nkind: note\n{}\n---\n", id, lines));
  }

  TempFolder project;
  TempFolder outside;
  ResearchSpaces spaces;
  ResearchSpace space = spaces.resolve_research_space(project.path());
};

}  // namespace orvu
