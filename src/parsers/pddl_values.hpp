#pragma once

// The values that the PDDL grammar's symbols carry. Every list lives in the
// reader's ParseArena for the length of one parse, so the grammar passes plain
// pointers around and never deletes anything itself.
//
// Lists are built by right-recursive rules: the innermost (last written)
// element's list is made first and each enclosing rule appends its own
// element, so every list holds its elements last-written first. Consumers
// that need the written order walk the list backwards.

#include <memory>
#include <string>
#include <vector>

namespace dravo {
struct Node;
namespace model {
class ParameterImpl;
class UnresolvedType;
}  // namespace model
}  // namespace dravo

namespace dravo::pddl {

// One element of a typed list such as "a b - T c": a name (type empty) or
// the marker "- T" (type set). Either has its spelling in the file beside it.
struct PDDLTypedString {
  std::shared_ptr<model::UnresolvedType> type;
  std::string spelling;  // of the name or the type
  int line = 0;
};

// A variable of a parameter list, as the text writes it ("?from-loc").
struct PddlVariable {
  std::string spelling;
  int line = 0;
};

using NodeList = std::vector<Node*>;
using NameList = std::vector<PddlVariable>;
using ParameterList = std::vector<std::shared_ptr<model::ParameterImpl>>;
using TypedNameList = std::vector<PDDLTypedString>;
using EitherList = std::vector<std::shared_ptr<model::UnresolvedType>>;

}  // namespace dravo::pddl
