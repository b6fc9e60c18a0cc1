#pragma once

// The ANML reader: ANML text in, a resolved problem out.
//
// One parse runs the generated scanner (anml_lexer.l) and grammar
// (anml_grammar.y) over a fresh problem; the grammar's actions add types,
// objects, fluents, constants, actions, statements and metrics to it and fill
// the action cost table. The reader then turns a requested action-cost metric
// into a metric of the problem and hands the problem to the name resolver,
// whose result it returns. Every failure is a DravoError; those of the
// grammar are ParserErrors ending in " at line " and the line number.

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/env_object.hpp"
#include "parsers/parse_arena.hpp"

namespace dravo {

struct Node;

namespace model {
class ActionImpl;
class ExpressionFactory;
class ModelFactory;
class ProblemInstanceImpl;
}  // namespace model

class AnmlParser : public EnvObject {
 public:
  using CostTable = std::unordered_map<std::shared_ptr<model::ActionImpl>, Node*>;

  explicit AnmlParser(Environment& env);
  ~AnmlParser() override;

  // Reads the whole stream and returns the resolved problem.
  std::shared_ptr<model::ProblemInstanceImpl> parse(std::istream& in);
  // The problem as the grammar built it, with the action-cost metric the
  // text asked for, before its names are resolved.
  std::shared_ptr<model::ProblemInstanceImpl> parse_unresolved(std::istream& in);

  // Forgets the problem under construction, the cost table, the flag and the
  // default cost.
  void reset();

  // ---- Used by the grammar's actions ----------------------------------------
  std::shared_ptr<model::ProblemInstanceImpl> result() const { return problem_; }
  void do_minimize_cost() { minimize_cost_ = true; }
  void set_default_cost(Node* cost) { default_cost_ = cost; }
  CostTable& costs() { return costs_; }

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

  // The bodies of types ("with {") and of quantifiers ("forall (...) {") are
  // walked recursively by later passes, so their nesting is bounded: the
  // grammar reports each brace it reads, and a body opened deeper than
  // kMaxBodyNesting is an error. Real problems nest a few levels.
  static constexpr std::size_t kMaxBodyNesting = 256;
  void expect_body() { body_pending_ = true; }
  void open_brace();
  void close_brace();

 private:
  // Adds the action-cost metric that the text asked for, if any.
  void add_cost_metric();

  void* scanner_ = nullptr;
  std::shared_ptr<model::ProblemInstanceImpl> problem_;
  bool minimize_cost_ = false;
  CostTable costs_;
  Node* default_cost_ = nullptr;
  ParseArena values_;
  std::vector<bool> braces_;  // per open brace: whether it opened a body
  std::size_t body_depth_ = 0;
  bool body_pending_ = false;
};

}  // namespace dravo

// Zero at load and set by nothing in the library: while non-zero the ANML
// grammar traces its work on standard error.
extern int dravo_anml_parser_debug;
