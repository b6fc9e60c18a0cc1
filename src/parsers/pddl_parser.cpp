#include "parsers/pddl_parser.hpp"

#include <algorithm>
#include <istream>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/shown_text.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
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

PddlParser::PddlParser(Environment& env, PddlNames names) : EnvObject(env), names_(names) {}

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
  parameter_spellings_.clear();
}

std::shared_ptr<model::ProblemInstanceImpl> PddlParser::parse(std::istream& in) {
  return resolve(parse_unresolved(in));
}

std::shared_ptr<model::ProblemInstanceImpl> PddlParser::resolve(
    std::shared_ptr<model::ProblemInstanceImpl> parsed) {
  NameResolver resolver(env_);
  auto resolved = resolver(parsed);
  auto spellings = std::move(parsed->pddl_spellings);
  parsed.reset();
  return close_initial_state(env_, resolved, std::move(spellings));
}

void PddlParser::use_name(NameUseKind kind, std::string& name, int line) {
  if (noting_uses()) {
    const NameSpace space = space_of(kind);
    auto& uses = uses_[space];
    if (uses.find(name) == uses.end()) uses.emplace(name, NameUse{kind, name, line});
    const auto& renames = renames_[space];
    if (const auto renamed = renames.find(name); renamed != renames.end()) {
      name = renamed->second;
      return;
    }
  }
  std::replace(name.begin(), name.end(), '-', '_');
}

// Two spellings of one model name ("a-b" and "a_b") would be one action or
// object to the planners and could not be written back.
std::string PddlParser::declare(NameUseKind kind, const std::string& spelling, int line) {
  std::string name = model_name(spelling);
  if (kind == NameUseKind::action) name.insert(0, "action_");
  if (noting_uses()) declarations_.push_back({name, NameUse{kind, spelling, line}});
  if (kind != NameUseKind::type) refuse_second_declaration(kind, name, spelling, line);
  refuse_name_of_other_kind(kind, name, spelling, line);
  const auto [entry, added] = problem_->pddl_spellings.emplace(name, spelling);
  if (!added && entry->second != spelling) {
    raise_error_at(line, "The names '" + entry->second + "' and '" + spelling +
                             "' are one name to the reader, which reads '-' as '_'");
  }
  return name;
}

// Reading files, a name declared twice is refused with both places; the
// model's scopes would refuse it too (RedefinitionError, as a stream is
// refused), but naming neither file nor line and echoing the name whole.
void PddlParser::refuse_second_declaration(NameUseKind kind, const std::string& name,
                                           const std::string& spelling, int line) {
  if (!locate_) return;
  const NameUseKind as = kind == NameUseKind::function ? NameUseKind::predicate : kind;
  const auto [first, added] = first_declarations_.emplace(std::make_pair(as, name), line);
  if (added) return;
  // Lists are read last-written first: the later line is the second.
  raise_error_at(std::max(line, first->second), shown_text(spelling) +
                                                    " is declared twice (first at " +
                                                    locate_(std::min(line, first->second)) + ")");
}

// The model keeps one name space for types, fluents, actions and objects:
// an object named like a type would be refused by the scopes, naming neither
// file nor line.
void PddlParser::refuse_name_of_other_kind(NameUseKind kind, const std::string& name,
                                           const std::string& spelling, int line) {
  if (!locate_) return;
  const auto [first, added] =
      declared_names_.emplace(compared(name), NameUse{kind, spelling, line});
  const NameUse& other = first->second;
  if (added || declaration_kind(other.kind) == declaration_kind(kind)) return;
  // Lists are read last-written first: name the declarations in the text's order.
  const bool later = line > other.line;
  const NameUse here{kind, spelling, line};
  const NameUse& earlier = later ? other : here;
  const NameUse& second = later ? here : other;
  raise_error_at(second.line,
                 "the " + std::string(word_for(second.kind)) + " " + shown_text(second.spelling) +
                     " has the name of the " + word_for(earlier.kind) + " " +
                     shown_text(earlier.spelling) + " (" + locate_(earlier.line) +
                     "); types, predicates, functions and objects need names of their own");
}

std::string PddlParser::compared(const std::string& name) const {
  return noting_uses() ? folded(name) : name;
}

void PddlParser::note_numeric(Node* left, Node* right) {
  if (!noting_uses()) return;
  for (Node* operand : {left, right}) {
    if (operand == nullptr || !expressions().is_unresolved_symbol(operand)) continue;
    const std::string& name = expressions().get_name_from_unresolved_symbol(operand);
    if (numeric_names_.find(name) == numeric_names_.end()) numeric_names_.insert(name);
  }
}

void PddlParser::note_numeric(const std::vector<Node*>& operands) {
  for (Node* operand : operands) note_numeric(operand);
}

void PddlParser::start_parameters() {
  list_variables_.clear();
}

// A variable declared twice would make the model refuse the action or
// predicate (RedefinitionError), naming neither file nor line; read as PDDL,
// ?from and ?FROM are one variable too. The variables of a list are declared
// last-written first (typed_parameters): the one noted first is the later.
std::shared_ptr<model::ParameterImpl> PddlParser::declare_variable(
    const std::string& spelling, const std::shared_ptr<model::TypeBase>& type, int line) {
  auto parameter = std::make_shared<model::ParameterImpl>(variable_name(spelling), type);
  if (locate_) {
    const NameUse here{NameUseKind::variable, spelling, line};
    const auto [later, added] = list_variables_.emplace(compared(parameter->name()), here);
    if (!added) {
      raise_error_at(later->second.line, shown_text(later->second.spelling) +
                                             " is declared twice (first at " + locate_(line) + ")");
    }
  }
  if (noting_uses()) parameter_spellings_.emplace(parameter.get(), spelling);
  variable_spellings_.emplace(parameter->name(), spelling);
  return parameter;
}

void PddlParser::use_variable(std::string& name, int line) {
  if (noting_uses()) pending_variables_.push_back(NameUse{NameUseKind::variable, name, line});
  name = variable_name(name);
}

std::unordered_map<Node*, Node*> PddlParser::check_variables(
    const std::vector<std::shared_ptr<model::ParameterImpl>>& parameters) {
  std::unordered_map<Node*, Node*> renames;
  for (const NameUse& use : pending_variables_) {
    const model::ParameterImpl* named = nullptr;
    for (const auto& parameter : parameters) {
      const std::string& spelling = parameter_spellings_[parameter.get()];
      if (spelling == use.spelling) {
        named = parameter.get();
        break;
      }
      if (named == nullptr && folded(spelling) == folded(use.spelling)) named = parameter.get();
    }
    if (named == nullptr) {
      uses_[NameSpace::variables].emplace(use.spelling, use);
    } else if (named->name() != variable_name(use.spelling)) {
      renames.emplace(expressions().make_unresolved_symbol(variable_name(use.spelling), {}),
                      expressions().make_unresolved_symbol(named->name(), {}));
    }
  }
  pending_variables_.clear();
  const auto scope = std::make_shared<const PddlParameters>(parameters);
  for (PddlApplication& application : pending_applications_) {
    application.parameters = scope;
    applications_.push_back(std::move(application));
  }
  pending_applications_.clear();
  return renames;
}

void PddlParser::note_duration(const std::string& action, int line, Node* duration) {
  durations_.push_back({action, line, duration});
}

void PddlParser::note_application(int line, Node* application, bool bare) {
  pending_applications_.push_back({application, line, nullptr, bare});
}

std::string PddlParser::spelling_of(const std::string& name) const {
  if (const auto variable = variable_spellings_.find(name); variable != variable_spellings_.end())
    return variable->second;
  const auto declared = problem_->pddl_spellings.find(name);
  return declared == problem_->pddl_spellings.end() ? name : declared->second;
}

void PddlParser::note_part_line(Node* part, int line) {
  part_lines_.emplace(part, line);
}

void PddlParser::forget_part_lines() {
  part_lines_.clear();
}

int PddlParser::part_line(Node* part, int otherwise) const {
  const auto found = part_lines_.find(part);
  return found == part_lines_.end() ? otherwise : found->second;
}

void PddlParser::note_definition(PddlDefinitionKind kind, const std::string& spelling, int line) {
  definitions_.push_back({kind, spelling, line});
}

void PddlParser::check_arguments() const {
  const SpellingOf spelling = [this](const std::string& name) { return spelling_of(name); };
  if (auto fault = argument_fault(*problem_, expressions(), applications_, spelling)) {
    raise_error_at(fault->line, fault->message);
  }
}

std::shared_ptr<model::ProblemInstanceImpl> PddlParser::parse_unresolved(std::istream& in) {
  reset();
  uses_.clear();
  numeric_names_.clear();
  pending_variables_.clear();
  declarations_.clear();
  definitions_.clear();
  first_declarations_.clear();
  pending_applications_.clear();
  applications_.clear();
  variable_spellings_.clear();
  declared_names_.clear();
  part_lines_.clear();
  initial_values_.clear();
  durations_.clear();
  problem_ = std::make_shared<model::ProblemInstanceImpl>(env_);
  {
    ScanRun run(kPddlScanner, scanner_, values_, in);
    dravo_pddl_parser_parse(scanner_, this);
  }
  link_either_types();
  check_arguments();
  refuse_durations_without_duration(*this, durations_);
  refuse_division_by_zero(*this, durations_);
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
  raise_error_at(dravo_pddl_parser_get_lineno(scanner_), message);
}

void PddlParser::raise_error_at(int line, const std::string& message) const {
  if (locate_) throw ParserError(locate_(line)) << ": " << message;
  throw ParserError(message) << " at line " << line;
}

void PddlParser::handle_error(const std::string& message) const {
  raise_error(message);
}

std::string PddlParser::where(int line) const {
  return locate_ ? locate_(line) : "line " + std::to_string(line);
}

}  // namespace dravo
