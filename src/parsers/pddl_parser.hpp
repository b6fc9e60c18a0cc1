#pragma once

// The PDDL reader: a PDDL domain and problem, read as one stream, in; a
// resolved problem with a closed-world initial state out.
//
// One parse runs the generated scanner (pddl_lexer.l) and grammar
// (pddl_grammar.y) over a fresh problem: every type written by name becomes a
// placeholder type and every name in an expression an unresolved symbol. The
// name resolver then binds them, and the reader sets every Boolean ground
// fluent that the initial state leaves open to false at the start. Every
// failure is a DravoError; those of the grammar and of the reader's own checks
// are ParserErrors ending in " at line " and the line number, or, for a
// reader given a locator (set_locator), starting with the file and line.
// Keywords are read in any case. Each predicate and function applied gets
// arguments that fit its declaration (pddl_argument_types.hpp).
//
// Names in the result: '-' in a name becomes '_', a variable ?x becomes the
// parameter "_param_x", and an action N becomes "action_N". The tokens carry
// the names as the text writes them; the reader makes the model's name where
// the grammar declares or uses one. The problem keeps the files' spelling of
// its declared names (pddl_spellings); two spellings of one model name are
// refused. Reading PddlNames::as_pddl, the reader notes the first use of each
// spelling and every declaration, for the checks of pddl_name_uses.hpp.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/env_object.hpp"
#include "expressions/node.hpp"
#include "parsers/parse_arena.hpp"
#include "parsers/pddl_argument_types.hpp"
#include "parsers/pddl_definitions.hpp"
#include "parsers/pddl_durations.hpp"
#include "parsers/pddl_initial_values.hpp"
#include "parsers/pddl_name_uses.hpp"

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ModelFactory;
class ParameterImpl;
class ProblemInstanceImpl;
class TypeBase;
class UserTypeImpl;
}  // namespace model

class PddlParser : public EnvObject {
 public:
  explicit PddlParser(Environment& env, PddlNames names = PddlNames::as_written);
  ~PddlParser() override;

  // Reads the whole stream and returns the resolved, closed-world problem.
  std::shared_ptr<model::ProblemInstanceImpl> parse(std::istream& in);
  // The problem as the grammar built it, before its names are resolved.
  std::shared_ptr<model::ProblemInstanceImpl> parse_unresolved(std::istream& in);
  // The resolved, closed-world problem of one that parse_unresolved returned.
  std::shared_ptr<model::ProblemInstanceImpl> resolve(
      std::shared_ptr<model::ProblemInstanceImpl> parsed);

  // The names the last parse used and declared (as_pddl), and the model
  // names of the applications it used as numbers.
  const NameUses& name_uses() const { return uses_; }
  const std::vector<Declaration>& declarations() const { return declarations_; }
  const std::unordered_set<std::string>& numeric_names() const { return numeric_names_; }
  // Spellings that later parses read as other names (kept by reset).
  void set_renames(NameRenames renames) { renames_ = std::move(renames); }
  // The domains, problems and (:domain NAME) references the last parse read.
  const std::vector<PddlDefinition>& definitions() const { return definitions_; }
  // Where later parses place a line in their errors (kept by reset): with a
  // locator an error reads "<locate(line)>: <message>", without one
  // "<message> at line <line>".
  void set_locator(LineLocator locate) { locate_ = std::move(locate); }

  // Forgets the problem under construction.
  void reset();

  // ---- Used by the grammar's actions ----------------------------------------
  std::shared_ptr<model::ProblemInstanceImpl> result() const { return problem_; }

  // The assignments that a PDDL effect formula denotes, in the order they are
  // written: p gives p := true, (not p) p := false, (= f v) f := v, a
  // conjunction the effects of its parts and (at t e) those of e, each
  // qualified by t. Anything else is "Found a malformed effect". Expects
  // conjunctions as the grammar builds them, children last-written first.
  std::vector<Node*> condition_to_effect(Node* formula) const;

  // Records a type made for (either a b ...): once the text is read, the
  // declared types a, b, ... get it as a base type, so that the problem
  // counts their objects among the objects of the either type, and become
  // its alternatives, whose objects it takes as values.
  void add_either_type(const std::shared_ptr<model::UserTypeImpl>& either,
                       const std::vector<std::string>& alternatives);

  // Notes the use of the name spelled `name` as `kind` on `line`, and turns
  // it into the model's name in place: the declared name it is to be read as
  // (set_renames), or its own.
  void use_name(NameUseKind kind, std::string& name, int line);
  // Records the declaration of a name spelled `spelling` on `line`, with its
  // spelling for the problem (ProblemInstanceImpl::pddl_spellings), and
  // returns its model name.
  std::string declare(NameUseKind kind, const std::string& spelling, int line);
  // Notes that the operands of a comparison or arithmetic are numeric: a
  // name applied there is a function, not a predicate.
  void note_numeric(Node* left, Node* right = nullptr);
  void note_numeric(const std::vector<Node*>& operands);
  // Starts a parameter list, whose variables must differ (as files are read).
  void start_parameters();
  // A parameter declared as the variable `spelling` ("?from-loc") on `line`.
  std::shared_ptr<model::ParameterImpl> declare_variable(
      const std::string& spelling, const std::shared_ptr<model::TypeBase>& type, int line);
  // Notes the use of the variable spelled `name` on `line` and turns it into
  // the model's name in place.
  void use_variable(std::string& name, int line);
  // The variables used since the last call, read as the `parameters` (an
  // action's; none for the initial state and goal) they name: each use that
  // names none is noted as unknown, and each written in another case than
  // its declaration has an entry in the returned map, from its symbol to the
  // declaration's (as_pddl).
  // The applications noted since the last call get the parameters' scope.
  std::unordered_map<Node*, Node*> check_variables(
      const std::vector<std::shared_ptr<model::ParameterImpl>>& parameters);
  // Notes a domain or problem definition, or a problem's (:domain NAME),
  // spelled `spelling` on `line`.
  void note_definition(PddlDefinitionKind kind, const std::string& spelling, int line);
  // Notes the :duration of the action spelled `action`, written on `line`,
  // for the checks of pddl_durations.hpp once the text is read.
  void note_duration(const std::string& action, int line, Node* duration);
  // Notes an application on `line` (`bare`: a name written alone), for the
  // check of its arguments once the text is read (pddl_argument_types).
  void note_application(int line, Node* application, bool bare = false);
  // The file's spelling of a model name read so far: a declaration's or a
  // variable's; the name itself if none.
  std::string spelling_of(const std::string& name) const;
  // The reader places the parts of each list in an action, an initial state
  // or a goal on their lines (note_part_line) for part_line, until it is
  // done with that action, initial state or goal (forget_part_lines).
  void note_part_line(Node* part, int line);
  void forget_part_lines();
  // The line of a part just read; `otherwise` if none was noted.
  int part_line(Node* part, int otherwise) const;

  // Throws ParserError with the message, placed while a scan runs at the
  // scanner's current line (raise_error_at).
  [[noreturn]] void raise_error(const std::string& message) const;
  // Throws ParserError with the message placed at the line of the text read,
  // as set_locator says.
  [[noreturn]] void raise_error_at(int line, const std::string& message) const;
  // The grammar's error routine: raise_error.
  [[noreturn]] void handle_error(const std::string& message) const;
  // A line of the text read as errors name it: "domain.pddl:7", or "line 7"
  // without a locator.
  std::string where(int line) const;

  Environment& environment() const { return env_; }
  model::ExpressionFactory& expressions() const;
  model::ModelFactory& models() const;
  // Owner of the grammar's values during one parse.
  ParseArena& values() { return values_; }
  // The values the initial state read so far gives at its start.
  InitialValues& initial_values() { return initial_values_; }

 private:
  struct EitherType {
    std::shared_ptr<model::UserTypeImpl> type;
    std::vector<std::string> alternatives;
  };

  void link_either_types();
  void check_arguments() const;
  void refuse_second_declaration(NameUseKind kind, const std::string& name,
                                 const std::string& spelling, int line);
  void refuse_name_of_other_kind(NameUseKind kind, const std::string& name,
                                 const std::string& spelling, int line);

  bool noting_uses() const { return names_ == PddlNames::as_pddl; }
  // A model name as the checks of declarations compare it: without case
  // when the text is read as PDDL reads it (as_pddl).
  std::string compared(const std::string& name) const;

  void* scanner_ = nullptr;
  std::shared_ptr<model::ProblemInstanceImpl> problem_;
  ParseArena values_;
  std::vector<EitherType> either_types_;
  PddlNames names_;
  NameUses uses_;
  std::unordered_set<std::string> numeric_names_;
  std::vector<NameUse> pending_variables_;
  // The spelling of each parameter declared in this parse.
  std::unordered_map<const model::ParameterImpl*, std::string> parameter_spellings_;
  std::vector<Declaration> declarations_;
  NameRenames renames_;
  std::vector<PddlDefinition> definitions_;
  // The line of each declaration, by kind (functions as predicates) and name.
  std::map<std::pair<NameUseKind, std::string>, int> first_declarations_;
  // The first declaration of each model name (compared), of whatever kind.
  std::unordered_map<std::string, NameUse> declared_names_;
  // Each variable of the parameter list being read, by model name (compared).
  std::unordered_map<std::string, NameUse> list_variables_;
  // The line of each part of a list in the action, initial state or goal
  // being read.
  std::unordered_map<Node*, int> part_lines_;
  // Applications since the last check_variables, then with their scope.
  std::vector<PddlApplication> pending_applications_;
  std::vector<PddlApplication> applications_;
  // The file's spelling of each variable declared, by model name.
  std::map<std::string, std::string> variable_spellings_;
  LineLocator locate_;
  InitialValues initial_values_;
  std::vector<PddlDuration> durations_;
};

// The problem with every Boolean ground fluent that no assignment at the
// start (or at time 0) sets assigned false at the start (the closed-world
// assumption of PDDL initial states).
// It keeps the files' `spellings` of the problem's names.
std::shared_ptr<model::ProblemInstanceImpl> close_initial_state(
    Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
    std::map<std::string, std::string> spellings);

}  // namespace dravo

// Zero at load and set by nothing in the library: while non-zero the PDDL
// grammar traces its work on standard error.
extern int dravo_pddl_parser_debug;
