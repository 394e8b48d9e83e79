#pragma once

#include <string>
#include <vector>

#include "research/card.h"
#include "research/layout.h"
#include "research/space.h"

namespace orvu {

/// A file that is still there but couldn't be taken onto the board.
struct BoardProblem {
  /// The file's name in the research folder: a card's, or `layout_file_name`. Not part of the JSON.
  std::string name;
  /// The same as the user is shown it.
  std::string path;
  std::string message;

  static constexpr auto record() {
    return Record{"BoardProblem", Field{"path", &BoardProblem::path},
                  Field{"message", &BoardProblem::message}};
  }
};

/// A snapshot of a research space.
struct Board {
  /// Whether there is a research folder yet.
  bool exists = false;
  /// In the order of `compare_card_entries`, no two with one id.
  std::vector<CardEntry> cards;
  /// The default layout when the file is among the problems.
  Layout layout;
  /// Card files in the order of their names, then the layout file.
  std::vector<BoardProblem> problems;

  static constexpr auto record() {
    return Record{"Board", Field{"exists", &Board::exists}, Field{"cards", &Board::cards},
                  Field{"layout", &Board::layout}, Field{"problems", &Board::problems}};
  }
};

/// Changes nothing but to remove the temporary files that saves of cards left long ago, and fails
/// only when the research folder can't be listed. Of several files with one id, the first by name
/// is the card.
Board load_board(const ResearchSpace& space);

}  // namespace orvu
