#pragma once

// What the initialisation scan of the expression pass hands to the binding
// of names (constant_initialisation.cpp to expression_resolution.cpp).

#include <vector>

#include "parsers/name_resolver.hpp"

namespace dravo {

struct NameResolver::InitialisationScan {
  // The statements that are no initialisations, as parsed, in scan order:
  // orderings of two labels (start(l1) < start(l2)) and all the others.
  std::vector<Node*> statements;
  std::vector<Node*> orderings;
  // Each constant of the type pass -> the same constant with its values.
  resolution::ConstantReplacements replacements;
};

}  // namespace dravo
