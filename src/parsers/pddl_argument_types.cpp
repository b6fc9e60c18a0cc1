/*
 * Checks each PDDL application the grammar collected against the declared parameters of the fluent
 * it names, and phrases the first misfit in the file's own spelling. argument_fault builds one
 * ArgumentCheck over the problem, the expression factory and the spelling lookup, then keeps the
 * fault with the smallest line. fault_of tests, in order: whether the name is a fluent or an
 * object, the argument count, whether each user-typed argument is a plain name, and whether that
 * name's type fits. Its other helpers only turn types and arguments into text for the message.
 * written_application renders an application for any of these messages.
 */
#include "parsers/pddl_argument_types.hpp"

#include <algorithm>
#include <set>

#include "core/shown_text.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo {

namespace {

// The length limit handed to shown_text for a rendered application; a text longer than this gets
// no closing ')' appended.
constexpr std::size_t kShownApplication = 100;

// Holds only references, so it must not outlive the problem, the factory or the spelling function
// it was built from.
class ArgumentCheck {
 public:
  ArgumentCheck(const model::ProblemInstanceImpl& problem, model::ExpressionFactory& expressions,
                const SpellingOf& spelling_of)
      : problem_(problem), ef_(expressions), spelling_of_(spelling_of) {}

  // Returns the message for the first misfit, or nullopt when the application fits or cannot be
  // judged here. Example: if loc declares 2 parameters and the text has (loc t), then n is 1 and
  // the result is "(loc t): loc takes 2 arguments, not 1"; for a bare application the written
  // prefix is left off.
  std::optional<std::string> fault_of(const PddlApplication& application) const {
    Node* expression = application.expression;
    const std::string& applied = ef_.get_name_from_unresolved_symbol(expression);
    const auto fluent = problem_.fluents.find(applied);
    // A name that is neither a fluent nor an object is left to the name checks.
    if (fluent == problem_.fluents.end()) {
      // An object alone is an argument; in parentheses it is applied.
      if (application.bare || !problem_.has_instance(applied)) return std::nullopt;
      return written(application) + ": " + shown_text(spelling_of_(applied)) +
             " is an object, not a predicate or function";
    }
    const auto& declared = fluent->second->parameters();
    const std::string name = shown_text(spelling_of_(fluent->first));
    if (declared.size() != expression->n) {
      return (application.bare ? "" : written(application) + ": ") + name + " takes " +
             std::to_string(declared.size()) + (declared.size() == 1 ? " argument" : " arguments") +
             ", not " + std::to_string(expression->n);
    }
    for (std::size_t i = 0; i < declared.size(); ++i) {
      Node* argument = expression->children[i];
      const auto wanted = user_type(declared[i]->type());
      // A parameter whose type is no UserTypeImpl yields a null cast and is not checked.
      if (!wanted) continue;
      // Numbers and applications stand for no object.
      if (!ef_.is_unresolved_symbol(argument) || argument->n != 0) {
        return written(application) + ": argument " + std::to_string(i + 1) + " is " +
               non_object(argument) + ", where " + name + " takes " + article(*wanted);
      }
      const auto given = type_of(argument, application.parameters.get());
      // A name that is neither an object nor a parameter of the action has no known type and
      // passes here.
      if (!given || fits(*given, *wanted)) continue;
      return written(application) + ": argument " + std::to_string(i + 1) + ", " +
             argument_text(argument) + ", is " + article(*given) + ", where " + name + " takes " +
             article(*wanted);
    }
    return std::nullopt;
  }

 private:
  static std::shared_ptr<model::UserTypeImpl> user_type(
      const std::shared_ptr<model::TypeBase>& type) {
    return std::dynamic_pointer_cast<model::UserTypeImpl>(type);
  }

  // The declared type of a plain name argument: an object's or a variable's.
  std::shared_ptr<model::UserTypeImpl> type_of(Node* argument,
                                               const PddlParameters* parameters) const {
    if (!ef_.is_unresolved_symbol(argument) || argument->n != 0) return nullptr;
    const std::string name = ef_.get_name_from_unresolved_symbol(argument);
    if (const auto object = problem_.instances_by_name.find(name);
        object != problem_.instances_by_name.end()) {
      return object->second->type();
    }
    // With no parameters, as for a goal or an initial state, only objects are found.
    if (parameters == nullptr) return nullptr;
    // The first parameter with that name gives the type.
    for (const auto& parameter : *parameters) {
      if (parameter->name() == name) return user_type(parameter->type());
    }
    return nullptr;
  }

  // Whether a value of `given` may stand where `wanted` is declared, as the
  // type checker judges it (model/type_acceptance.hpp): the very type, or for
  // an either type an alternative or a type derived from one.
  bool fits(const model::UserTypeImpl& given, const model::UserTypeImpl& wanted) const {
    // A type whose name nothing declares counts as fitting, so that the name checks report it
    // rather than this check. Example: given "Truck" where only "truck" is declared.
    if (given.name == wanted.name || !declared(given) || !declared(wanted)) return true;
    // For a plain wanted type only the same name fits; derivation is followed only for the
    // alternatives of an either type.
    if (!wanted.is_either()) return false;
    const auto alternatives = wanted.alternatives();
    if (alternatives.empty()) return true;  // none declared: the resolver refuses them
    return std::any_of(alternatives.begin(), alternatives.end(), [&](const auto& alternative) {
      return derived_or_unknown(given.name, alternative->name);
    });
  }

  // A type written by a name no declaration has (maybe one in another case,
  // which a later reading renames) is for the name checks to refuse.
  bool declared(const model::UserTypeImpl& type) const {
    return type.name == "object" || problem_.user_types.count(type.name) != 0;
  }

  // Whether the type named `given` is `wanted` or derives from it through
  // declared types; true when a type on the way is not declared.
  bool derived_or_unknown(const std::string& given, const std::string& wanted) const {
    // Depth-first walk from `given` up its base types. Example: truck with base vehicle, wanted
    // vehicle: pop truck, push vehicle, pop vehicle, and it matches.
    std::vector<std::string> open{given};
    std::set<std::string> seen;
    while (!open.empty()) {
      const std::string name = open.back();
      open.pop_back();
      if (name == wanted) return true;
      // The seen set keeps a cycle of base declarations from looping forever.
      if (!seen.insert(name).second) continue;
      const auto declared = problem_.user_types.find(name);
      // A name missing from user_types ends the walk with true, leaving the undeclared type to be
      // refused elsewhere.
      if (declared == problem_.user_types.end()) return true;
      for (const auto& base : declared->second->base_types()) {
        const auto named = user_type(base);
        // Either bases are not followed, only named plain types.
        if (named && !named->is_either()) open.push_back(named->name);
      }
    }
    return false;
  }

  std::string type_text(const model::UserTypeImpl& type) const {
    if (!type.is_either()) return shown_text(spelling_of_(type.name));
    // The alternatives come last-written first, as the grammar lists them.
    const auto alternatives = type.alternatives();
    std::string text = "(either";
    // Reverse iteration restores written order: stored alternatives [b, a] print as "(either a
    // b)".
    for (auto alternative = alternatives.rbegin(); alternative != alternatives.rend();
         ++alternative) {
      text.append(" ").append(shown_text(spelling_of_((*alternative)->name)));
    }
    return text + ")";
  }

  std::string article(const model::UserTypeImpl& type) const {
    const std::string text = type_text(type);
    // An either type is shown without an article.
    if (type.is_either()) return text;
    // The article depends only on the first character of the shown text: "an object", "a place".
    const bool vowel = std::string("aeiouAEIOU").find(text.front()) != std::string::npos;
    return (vowel ? "an " : "a ") + text;
  }

  std::string argument_text(Node* argument) const {
    return written_application(ef_, argument, spelling_of_, true);
  }

  // Reached only for an argument that is not a plain name, so an unresolved symbol here always has
  // arguments.
  std::string non_object(Node* argument) const {
    if (ef_.is_rational_constant(argument) || ef_.is_integer_constant(argument)) return "a number";
    if (ef_.is_unresolved_symbol(argument))
      return "an application, " + written_application(ef_, argument, spelling_of_);
    return "an expression";
  }

  std::string written(const PddlApplication& application) const {
    return written_application(ef_, application.expression, spelling_of_, application.bare);
  }

  const model::ProblemInstanceImpl& problem_;
  model::ExpressionFactory& ef_;
  const SpellingOf& spelling_of_;
};

}  // namespace

// Arguments that are no plain name are shown as "...".
std::string written_application(model::ExpressionFactory& expressions, Node* expression,
                                const SpellingOf& spelling_of, bool bare) {
  // Anything that is not an unresolved symbol is shown as "...".
  if (!expressions.is_unresolved_symbol(expression)) return "...";
  const std::string name = spelling_of(expressions.get_name_from_unresolved_symbol(expression));
  if (bare) return shown_text(name);
  std::string text = "(" + name;
  for (std::size_t i = 0; i < expression->n; ++i) {
    Node* argument = expression->children[i];
    const bool plain = expressions.is_unresolved_symbol(argument) && argument->n == 0;
    text.append(" ").append(
        plain ? shown_text(spelling_of(expressions.get_name_from_unresolved_symbol(argument)))
              : "...");
  }
  // When the text exceeds the limit, the ')' is left off.
  return shown_text(text, kShownApplication) + (text.size() > kShownApplication ? "" : ")");
}

// Application lists with no misfit give nullopt.
std::optional<ArgumentFault> argument_fault(const model::ProblemInstanceImpl& problem,
                                            model::ExpressionFactory& expressions,
                                            const std::vector<PddlApplication>& applications,
                                            const SpellingOf& spelling_of) {
  const ArgumentCheck check(problem, expressions, spelling_of);
  std::optional<ArgumentFault> first;
  for (const PddlApplication& application : applications) {
    if (first && first->line <= application.line) continue;
    if (auto message = check.fault_of(application))
      first = ArgumentFault{application.line, *message};
  }
  return first;
}

}  // namespace dravo
