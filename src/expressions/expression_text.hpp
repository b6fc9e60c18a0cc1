#pragma once

// The printed syntax of one expression as a string, for names and messages
// built outside an output stream.

#include <string>

#include "expressions/node.hpp"

namespace dravo {

std::string expression_text(Node* expr);

}  // namespace dravo
