#include "parsers/pddl_parser.hpp"

#include <algorithm>
#include <istream>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "parsers/name_resolver.hpp"
#include "parsers/pddl_grammar.hpp"
#include "parsers/scan_run.hpp"

// The scanner's entry points (pddl_lexer.l).
int dravo_pddl_parser_lex_init(void** scanner);
int dravo_pddl_parser_lex_destroy(void* scanner);
void dravo_pddl_parser_set_extra(std::istream* in, void* scanner);
int dravo_pddl_parser_get_lineno(void* scanner);

namespace dravo {

namespace {

const ScannerEntryPoints kPddlScanner{"PDDL", dravo_pddl_parser_lex_init,
                                      dravo_pddl_parser_lex_destroy, dravo_pddl_parser_set_extra};

}  // namespace

PddlParser::PddlParser(Environment& env) : EnvObject(env) {}

PddlParser::~PddlParser() {
  reset();
}

model::ExpressionFactory& PddlParser::expressions() const {
  return env_.expression_factory;
}

model::ModelFactory& PddlParser::models() const {
  return *env_.model_factory;
}

void PddlParser::reset() {
  problem_.reset();
  either_types_.clear();
  spellings_.clear();
}

std::shared_ptr<model::ProblemInstanceImpl> PddlParser::parse(std::istream& in) {
  auto parsed = parse_unresolved(in);
  NameResolver resolver(env_);
  auto resolved = resolver(parsed);
  auto spellings = std::move(parsed->pddl_spellings);
  parsed.reset();
  return close_initial_state(env_, resolved, std::move(spellings));
}

// PDDL allows '-' in names, the model does not.
void PddlParser::take_name(std::string& name) {
  if (name.find('-') == std::string::npos) return;
  spellings_.emplace(&name, name);
  std::replace(name.begin(), name.end(), '-', '_');
}

const std::string& PddlParser::spelling_of(const std::string& name) const {
  const auto found = spellings_.find(&name);
  return found == spellings_.end() ? name : found->second;
}

// Two spellings of one model name ("a-b" and "a_b") would be one action or
// object to the planners and could not be written back.
void PddlParser::record_spelling(const std::string& name, const std::string& spelling) {
  const auto [entry, added] = problem_->pddl_spellings.emplace(name, spelling);
  if (!added && entry->second != spelling) {
    raise_error("The names '" + entry->second + "' and '" + spelling +
                "' are one name to the reader, which reads '-' as '_'");
  }
}

std::shared_ptr<model::ProblemInstanceImpl> PddlParser::parse_unresolved(std::istream& in) {
  reset();
  problem_ = std::make_shared<model::ProblemInstanceImpl>(env_);
  {
    ScanRun run(kPddlScanner, scanner_, values_, in);
    dravo_pddl_parser_parse(scanner_, this);
  }
  link_either_types();
  auto problem = problem_;
  reset();
  return problem;
}

void PddlParser::add_either_type(const std::shared_ptr<model::UserTypeImpl>& either,
                                 const std::vector<std::string>& alternatives) {
  either_types_.push_back({either, alternatives});
}

// The grammar makes the either type a base of the placeholders of its
// alternatives, which the name resolver never looks at: it binds the bases
// of declared types only. Without this link the objects of the alternatives
// would not be among the objects of the either type (instances() of the
// problem). The declared types also become the either type's alternatives,
// whose objects it takes as values when typing and grounding. The link is
// made once the whole text is read, since the alternatives may be declared
// after their use.
void PddlParser::link_either_types() {
  for (const auto& either : either_types_) {
    for (const auto& name : either.alternatives) {
      auto declared = problem_->user_types.find(name);
      if (declared == problem_->user_types.end()) continue;
      declared->second->add_base_type(either.type);
      either.type->add_alternative(declared->second);
    }
  }
}

void PddlParser::raise_error(const std::string& message) const {
  if (scanner_ == nullptr) throw ParserError(message);
  throw ParserError(message) << " at line " << dravo_pddl_parser_get_lineno(scanner_);
}

void PddlParser::handle_error(const std::string& message) const {
  raise_error(message);
}

}  // namespace dravo
