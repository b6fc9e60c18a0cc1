/*
 * Checks each fact of the initial state as it is read, and keeps its value under its target node
 * so that later checks, such as the division check, can ask what a function starts at. add looks
 * up the target's fluent by name. It refuses a value that is not a boolean for a predicate, a
 * boolean for a function, and a value that contains any unresolved symbol. It then keeps the first
 * value for each target and refuses a different second value, citing the first line.
 */
#include "parsers/pddl_initial_values.hpp"

#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_argument_types.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

// Whether `value` reads a name: a fluent, an object or a variable.
bool reads_a_name(model::ExpressionFactory& ef, Node* value) {
  std::vector<Node*> open{value};
  while (!open.empty()) {
    Node* e = open.back();
    open.pop_back();
    // Numbers and arithmetic on them hold no unresolved symbol and pass; (= (f) (g)) or (= (f)
    // obj) is refused.
    if (ef.is_unresolved_symbol(e)) return true;
    open.insert(open.end(), e->children, e->children + e->n);
  }
  return false;
}

}  // namespace

void InitialValues::add(PddlParser& reader, Node* fact, int line) {
  auto& ef = reader.expressions();
  Node* target = fact->children[0];
  Node* value = fact->children[1];
  const auto fluent = reader.result()->fluents.find(ef.get_name_from_unresolved_symbol(target));
  // An unknown fluent is skipped here so that the checks of names can report it with their own
  // message.
  if (fluent == reader.result()->fluents.end()) return;  // for the checks of names
  const SpellingOf spelling = [&reader](const std::string& name) {
    return reader.spelling_of(name);
  };
  auto written = [&](Node* e) {
    // A symbol without arguments that names no fluent, such as an object, is passed to
    // written_application as bare.
    const bool bare = ef.is_unresolved_symbol(e) && e->n == 0 &&
                      reader.result()->fluents.count(ef.get_name_from_unresolved_symbol(e)) == 0;
    return written_application(ef, e, spelling, bare);
  };
  const bool boolean_value = ef.is_boolean_constant(value);
  if (fluent->second->type()->is_boolean()) {
    if (!boolean_value) {
      reader.raise_error_at(line, written(target) +
                                      " is a predicate: the initial state lists it, or (not ...) "
                                      "it, and gives it no value");
    }
  } else if (boolean_value) {
    reader.raise_error_at(line, written(target) +
                                    " is a function: the initial state gives it a number, as "
                                    "(= " +
                                    written(target) + " 5)");
  } else if (reads_a_name(ef, value)) {
    reader.raise_error_at(
        line, "the initial value of " + written(target) + " is " +
                  (ef.is_unresolved_symbol(value) ? written(value) : "an expression of names") +
                  ", not a number");
  }
  const auto [first, added] = values_.emplace(target, std::make_pair(value, line));
  // A repeated fact passes only when its value is the same node, since values are compared by
  // pointer.
  if (added || first->second.first == value) return;
  reader.raise_error_at(line, written(target) + " is given two initial values (first at " +
                                  reader.where(first->second.second) + ")");
}

}  // namespace dravo
