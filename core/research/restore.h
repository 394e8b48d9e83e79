#pragma once

#include <string>

#include "research/card.h"
#include "research/space.h"

namespace orvu {

/// Moves back what `remove_card` set aside under `token`: all of it, or nothing when a name is
/// taken or a move fails. The card gets no place in the layout.
CardEntry restore_card(const ResearchSpace& space, const std::string& token);

}  // namespace orvu
