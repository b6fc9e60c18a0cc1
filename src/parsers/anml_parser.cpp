/*
 * Runs one ANML parse at a time over a fresh problem. parse_unresolved clears all state, runs the
 * generated scanner and grammar with this reader as their context, adds any requested action-cost
 * metric, then clears state again and returns the problem. The grammar reports braces through
 * open_brace and close_brace, which bound how deeply bodies nest. Errors carry the scanner's line
 * while a scanner exists.
 */
#include "parsers/anml_parser.hpp"

#include <istream>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_grammar.hpp"
#include "parsers/name_resolver.hpp"
#include "parsers/scan_run.hpp"

// The scanner's entry points (anml_lexer.l).
int dravo_anml_parser_lex_init(void** scanner);
int dravo_anml_parser_lex_destroy(void* scanner);
void dravo_anml_parser_set_extra(std::istream* in, void* scanner);
int dravo_anml_parser_get_lineno(void* scanner);

namespace dravo {

namespace {

// Binds the scanner's entry points for ScanRun.
const ScannerEntryPoints kAnmlScanner{"ANML", dravo_anml_parser_lex_init,
                                      dravo_anml_parser_lex_destroy, dravo_anml_parser_set_extra};

}  // namespace

AnmlParser::AnmlParser(Environment& env) : EnvObject(env) {}

AnmlParser::~AnmlParser() {
  reset();
}

model::ExpressionFactory& AnmlParser::expressions() const {
  return env_.expression_factory;
}

model::ModelFactory& AnmlParser::models() const {
  return *env_.model_factory;
}

void AnmlParser::reset() {
  problem_.reset();
  braces_.clear();
  body_depth_ = 0;
  body_pending_ = false;
  minimize_cost_ = false;
  costs_.clear();
  default_cost_ = nullptr;
}

std::shared_ptr<model::ProblemInstanceImpl> AnmlParser::parse(std::istream& in) {
  auto problem = parse_unresolved(in);
  NameResolver resolver(env_);
  return resolver(problem);
}

std::shared_ptr<model::ProblemInstanceImpl> AnmlParser::parse_unresolved(std::istream& in) {
  // A grammar error throws out of the parse and leaves its state behind, so each parse starts by
  // clearing it.
  reset();
  problem_ = std::make_shared<model::ProblemInstanceImpl>(env_);
  {
    // The scope ends the scan before the cost metric is added.
    ScanRun run(kAnmlScanner, scanner_, values_, in);
    dravo_anml_parser_parse(scanner_, this);
  }
  add_cost_metric();
  // The pointer is kept before reset drops problem_.
  auto problem = problem_;
  reset();
  return problem;
}

void AnmlParser::add_cost_metric() {
  if (!minimize_cost_) return;
  // emplace leaves existing annotated costs alone. With a annotated at 5 and b unannotated, the
  // table becomes {a: 5, b: default}.
  for (const auto& [name, action] : problem_->actions) costs_.emplace(action, default_cost_);
  auto metric = std::make_shared<model::MinimizeActionCost>();
  metric->costs = costs_;
  problem_->add_metric(metric);
}

void AnmlParser::open_brace() {
  // Records per brace whether it opened a body, so close_brace knows whether to lower the depth.
  braces_.push_back(body_pending_);
  // Only body braces count. The 256th nested body is allowed and the 257th raises.
  if (body_pending_ && ++body_depth_ > kMaxBodyNesting) {
    raise_error("Types and quantifiers nested more than " + std::to_string(kMaxBodyNesting) +
                " levels deep");
  }
  body_pending_ = false;
}

void AnmlParser::close_brace() {
  // An unmatched closing brace is ignored.
  if (braces_.empty()) return;
  if (braces_.back()) --body_depth_;
  braces_.pop_back();
}

void AnmlParser::raise_error(const std::string& message) const {
  // Outside a scan there is no line to report.
  if (scanner_ == nullptr) throw ParserError(message);
  throw ParserError(message) << " at line " << dravo_anml_parser_get_lineno(scanner_);
}

void AnmlParser::handle_error(const std::string& message) const {
  raise_error(message);
}

}  // namespace dravo
