#pragma once

#include <span>
#include <string>

#include "assistant/cheatsheet_answer.h"

namespace orvu::cheatsheet {

/// A model's note as at most two short sentences of plain prose, in which the candidates' ids read
/// as their titles. Sentences with code in them are dropped: the entries show code that is known
/// to work.
std::string clean_note(std::string note, std::span<const Candidate> candidates);

}  // namespace orvu::cheatsheet
