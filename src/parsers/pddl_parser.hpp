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
// the files' spelling of its actions and objects (pddl_spellings); two
// spellings of one model name are refused.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/env_object.hpp"
#include "parsers/parse_arena.hpp"

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ModelFactory;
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
  // The file's spelling of a name that take_name renamed.
  const std::string& spelling_of(const std::string& name) const;
  // Records the file's spelling of an action or object for the problem
  // (ProblemInstanceImpl::pddl_spellings).
  void record_spelling(const std::string& name, const std::string& spelling);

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
