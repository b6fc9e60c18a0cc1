#pragma once

// The resolver's uses of the environment's expression type checker and
// simplifier, gathered in one place.

#include <memory>

namespace dravo {

class Environment;
struct Node;

namespace model {
class TypeBase;
}

// The type the environment's type checker gives the expression; its
// TypeCheckingError when the expression is ill-typed.
std::shared_ptr<model::TypeBase> checked_type(Environment& env, Node* expression);

// The expression with its constant parts folded.
Node* simplified(Environment& env, Node* expression);

}  // namespace dravo
