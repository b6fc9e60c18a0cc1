#pragma once

// The PDDL reader: a PDDL domain and problem, read as one stream, in; a
// resolved problem with a closed-world initial state out.
//
// One parse runs the generated scanner (pddl_lexer.l) and grammar
// (pddl_grammar.y) over a fresh problem: every type written by name becomes a
// placeholder type and every name in an expression an unresolved symbol. The
// name resolver then binds them, and the reader sets every Boolean ground
// fluent that the initial state leaves open to false at the start. Every
// failure is a DravoError; those of the grammar are ParserErrors ending in
// " at line " and the line number.
//
// Names in the result: '-' in a name becomes '_', a variable ?x becomes the
// parameter "_param_x", and an action N becomes "action_N". The problem keeps
// the files' spelling of its declared names (pddl_spellings); two spellings of
// one model name are refused. The reader notes where each name is used and
// declared, for the checks of pddl_name_uses.hpp.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/env_object.hpp"
#include "parsers/parse_arena.hpp"
#include "parsers/pddl_name_uses.hpp"

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ModelFactory;
class ParameterImpl;
class ProblemInstanceImpl;
class UserTypeImpl;
}  // namespace model

class PddlParser : public EnvObject {
 public:
  explicit PddlParser(Environment& env);
  ~PddlParser() override;

  // Reads the whole stream and returns the resolved, closed-world problem.
  std::shared_ptr<model::ProblemInstanceImpl> parse(std::istream& in);
  // The problem as the grammar built it, before its names are resolved.
  std::shared_ptr<model::ProblemInstanceImpl> parse_unresolved(std::istream& in);
  // The resolved, closed-world problem of one that parse_unresolved returned.
  std::shared_ptr<model::ProblemInstanceImpl> resolve(
      std::shared_ptr<model::ProblemInstanceImpl> parsed);

  // The names the last parse used and declared.
  const NameUses& name_uses() const { return uses_; }
  const std::vector<Declaration>& declarations() const { return declarations_; }
  // Names that later parses read as others (kept by reset).
  void set_renames(NameRenames renames) { renames_ = std::move(renames); }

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

  // Renames a name as the scanner read it to the model's name, in place,
  // remembering the file's spelling for spelling_of.
  void take_name(std::string& name);
  // Remembers the file's spelling of a variable ("?from-loc") that the
  // scanner named `name` ("_param_from_loc").
  void take_variable(const std::string& name, const char* spelling);
  // The file's spelling of a name that take_name renamed.
  const std::string& spelling_of(const std::string& name) const;
  // The line of an identifier token read in this parse (0 for other text).
  int line_of(const std::string& name) const;
  // Notes the use of a name as `kind`, first renaming it in place when it is
  // to be read as another (set_renames).
  void use_name(NameUseKind kind, std::string& name);
  // Notes that the operands of a comparison or arithmetic are numeric: a
  // name applied there is a function, not a predicate.
  void note_numeric(Node* left, Node* right = nullptr);
  void note_numeric(const std::vector<Node*>& operands);
  // Notes a variable used in an expression; check_variables then notes, as
  // unknown, each one used since the last check that none of `parameters`
  // declares (an action's parameters; none for the initial state and goal).
  void use_variable(const std::string& name);
  void check_variables(const std::vector<std::shared_ptr<model::ParameterImpl>>& parameters);
  // Records a declaration, with the file's spelling of its name for the
  // problem (ProblemInstanceImpl::pddl_spellings); `line` 0 is the current line.
  void record_spelling(NameUseKind kind, const std::string& name, const std::string& spelling,
                       int line = 0);

  // Throws ParserError with the message, followed while a scan runs by
  // " at line " and the scanner's current line.
  [[noreturn]] void raise_error(const std::string& message) const;
  // The grammar's error routine: raise_error.
  [[noreturn]] void handle_error(const std::string& message) const;

  Environment& environment() const { return env_; }
  model::ExpressionFactory& expressions() const;
  model::ModelFactory& models() const;
  // Owner of the grammar's values during one parse.
  ParseArena& values() { return values_; }

 private:
  struct EitherType {
    std::shared_ptr<model::UserTypeImpl> type;
    std::vector<std::string> alternatives;
  };

  void link_either_types();

  void* scanner_ = nullptr;
  std::shared_ptr<model::ProblemInstanceImpl> problem_;
  ParseArena values_;
  std::vector<EitherType> either_types_;
  // The spelling of each renamed name read, by the address of the name's
  // text in the arena.
  std::unordered_map<const std::string*, std::string> spellings_;
  // The line of each identifier read, by the address of its text.
  std::unordered_map<const std::string*, int> token_lines_;
  NameUses uses_;
  std::vector<std::pair<std::string, NameUse>> pending_variables_;
  std::vector<Declaration> declarations_;
  NameRenames renames_;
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
