#pragma once

// The check that each predicate or function a PDDL text applies gets as many
// arguments as it declares, each an object or variable of a type the
// parameter takes, as the type checker judges it (the very type; for an
// either type an alternative or a type derived from one). It runs on the text
// as the grammar read it, so that a refusal can name the line and the names
// as the file writes them: "(loc depot-A Truck-1): argument 1, depot-A, is a
// place, where loc takes a truck". What it cannot judge (an undeclared name
// of a predicate, object or type, an argument that is no plain name) it
// leaves to the checks of names and to the name resolver.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ParameterImpl;
class ProblemInstanceImpl;
}  // namespace model

using PddlParameters = std::vector<std::shared_ptr<model::ParameterImpl>>;

// A name applied to arguments, as the grammar built it (an unresolved symbol
// with children; a name written bare, as `p` for (p), has none), with the
// parameters of the action it is written in (none in an initial state or a
// goal).
struct PddlApplication {
  Node* expression;
  int line;
  std::shared_ptr<const PddlParameters> parameters;
  bool bare = false;
};

struct ArgumentFault {
  int line;
  std::string message;
};

// The file's spelling of a model name (of a declaration or a variable).
using SpellingOf = std::function<std::string(const std::string& name)>;

// The application `expression` as the file writes it, "(loc Truck-1 ...)",
// with "..." for each argument that is no plain name; a name alone, or
// `bare`, as the name.
std::string written_application(model::ExpressionFactory& expressions, Node* expression,
                                const SpellingOf& spelling_of, bool bare = false);

// The fault of the first application, by line, whose arguments do not fit.
std::optional<ArgumentFault> argument_fault(const model::ProblemInstanceImpl& problem,
                                            model::ExpressionFactory& expressions,
                                            const std::vector<PddlApplication>& applications,
                                            const SpellingOf& spelling_of);

}  // namespace dravo
