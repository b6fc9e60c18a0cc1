#include "plans/ttp_parser.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/decimal_text.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/file_fault.hpp"
#include "core/numbers.hpp"
#include "core/shown_text.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/plan_line.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

using model::ActionImpl;
using model::InstanceImpl;
using model::ProblemInstanceImpl;

// Places an error of the plan text at its line: "<file>:<line>: <message>"
// for a named file, "<message> at line <line>" for text without a name.
class ErrorPlace {
 public:
  explicit ErrorPlace(const std::string& file) : file_(file) {}

  [[noreturn]] void fail(unsigned long line, const std::string& message) const {
    if (!file_.empty()) throw ParserError(file_) << ':' << line << ": " << message;
    throw ParserError(message) << " at line " << line;
  }

  // A line that is no step line, with what is wrong in it (`fault`); without
  // a file name "at line <line>: <fault>".
  [[noreturn]] void fail_line(unsigned long line, const std::string& fault) const {
    if (!file_.empty()) fail(line, fault);
    throw ParserError("at line ") << line << ": " << fault;
  }

 private:
  const std::string& file_;
};

// Reads the steps of one stream; one per parse call.
class StepReader {
 public:
  StepReader(Environment& env, const ProblemInstanceImpl& problem, const ErrorPlace& place)
      : factory_(env.expression_factory), problem_(problem), place_(place) {}

  const ErrorPlace& place() const { return place_; }

  std::shared_ptr<TimeTriggeredStep> read(const StepLine& line, unsigned long number) const {
    const rational start = number_value(line.start_time);
    std::shared_ptr<InstanceImpl> instance;
    if (line.object) {
      instance = find_object(*line.object);
      if (!instance) place_.fail(number, "Object not found");
    }
    const std::shared_ptr<ActionImpl> action = find_action(line.action);
    if (!action) place_.fail(number, "Action not found");
    const std::vector<Node*> arguments = read_arguments(line.arguments, number);
    if (arguments.size() != action->parameters().size()) {
      place_.fail(number, "Wrong number of parameters");
    }
    if (!line.has_duration) {
      return std::make_shared<TimeTriggeredStep>(start, action, arguments, nullptr, instance);
    }
    const rational duration = number_value(line.duration);
    return std::make_shared<TimeTriggeredStep>(start, action, arguments, duration, nullptr,
                                               instance);
  }

  // A step as PDDL planners print it: each name is the declared name that
  // the files spell alike but for case.
  std::shared_ptr<TimeTriggeredStep> read(const PddlStepLine& line, unsigned long number) const {
    const rational start = number_value(line.start_time);
    const std::shared_ptr<ActionImpl> action =
        find_spelled(problem_.actions, line.action, "action_");
    if (!action) place_.fail(number, "Action " + shown_text(line.action) + " not found");
    std::vector<Node*> arguments;
    for (std::string_view name : line.arguments) {
      const auto object = find_spelled(problem_.instances_by_name, name, "");
      if (!object) place_.fail(number, "Parameter not correct: " + shown_text(name));
      arguments.push_back(factory_.make_instance_reference(object));
    }
    if (arguments.size() != action->parameters().size()) {
      place_.fail(number, "Wrong number of parameters");
    }
    if (!line.duration) {
      return std::make_shared<TimeTriggeredStep>(start, action, arguments, nullptr, nullptr);
    }
    const rational duration = number_value(*line.duration);
    return std::make_shared<TimeTriggeredStep>(start, action, arguments, duration, nullptr,
                                               nullptr);
  }

 private:
  // Under the limit for plan texts, which every number the system prints is
  // under (decimal_text.hpp).
  static rational number_value(std::string_view text) {
    return rational_from_plan_text(std::string(text));
  }

  static bool same_without_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }

  // How the files spell a model name of `named` (the name after `prefix`
  // when the problem keeps no spelling of it).
  std::string_view spelling_of(const std::string& name, std::string_view prefix) const {
    const auto spelled = problem_.pddl_spellings.find(name);
    if (spelled != problem_.pddl_spellings.end()) return spelled->second;
    std::string_view model(name);
    if (model.substr(0, prefix.size()) == prefix) model.remove_prefix(prefix.size());
    return model;
  }

  // The one of `named` (keyed by `prefix` and the model name) that the files
  // spell as `written`, else the first, in name order, that they spell so but
  // for case. '-' and '_' differ, as in PDDL.
  template <typename Map>
  typename Map::mapped_type find_spelled(const Map& named, std::string_view written,
                                         std::string_view prefix) const {
    std::string name(prefix);
    name += written;
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), '-', '_');
    if (const auto exact = named.find(name);
        exact != named.end() && spelling_of(exact->first, prefix) == written) {
      return exact->second;
    }
    for (const auto& [key, value] : named) {
      if (same_without_case(key, name) && same_without_case(spelling_of(key, prefix), written)) {
        return value;
      }
    }
    return nullptr;
  }

  std::shared_ptr<InstanceImpl> find_object(std::string_view name) const {
    const auto object = problem_.instances_by_name.find(std::string(name));
    return object == problem_.instances_by_name.end() ? nullptr : object->second;
  }

  // The problem's own action, else the first user type (in name order) that
  // declares one of that name.
  std::shared_ptr<ActionImpl> find_action(std::string_view text) const {
    const std::string name(text);
    if (const auto action = problem_.actions.find(name); action != problem_.actions.end()) {
      return action->second;
    }
    for (const auto& [type_name, type] : problem_.user_types) {
      if (const auto action = type->actions.find(name); action != type->actions.end()) {
        return action->second;
      }
    }
    return nullptr;
  }

  std::vector<Node*> read_arguments(const std::optional<std::string_view>& text,
                                    unsigned long number) const {
    std::vector<Node*> arguments;
    if (!text || text->empty()) return arguments;
    std::string remaining(1, ',');  // each argument is read after a comma
    remaining += *text;
    std::size_t position = 0;
    while (const auto argument = match_step_argument(remaining, position)) {
      arguments.push_back(to_expression(*argument, number));
    }
    if (position != remaining.size()) {
      place_.fail(number, "Action parameters not correct");
    }
    return arguments;
  }

  Node* to_expression(const StepArgument& argument, unsigned long number) const {
    const std::string text(argument.text);
    switch (argument.kind) {
      case StepArgument::Kind::kNumber:
        if (argument.has_fraction) return factory_.make_rational_constant(number_value(text));
        return factory_.make_integer_constant(number_value(text).numerator());
      case StepArgument::Kind::kTrue:
        return factory_.make_boolean_constant(true);
      case StepArgument::Kind::kFalse:
        return factory_.make_boolean_constant(false);
      case StepArgument::Kind::kWord:
        break;
    }
    const std::shared_ptr<InstanceImpl> object = find_object(text);
    if (!object) place_.fail(number, "Parameter not correct: " + shown_text(text));
    return factory_.make_instance_reference(object);
  }

  model::ExpressionFactory& factory_;
  const ProblemInstanceImpl& problem_;
  const ErrorPlace& place_;
};

// Plan files are outside input: a number the number types refuse (a zero
// denominator, say) is reported as a reader error with its line.
template <typename Line>
std::shared_ptr<TimeTriggeredStep> read_step(const StepReader& reader, const Line& step,
                                             unsigned long number) {
  try {
    return reader.read(step, number);
  } catch (const DravoError&) {
    throw;
  } catch (const std::exception& error) {
    reader.place().fail(number, std::string("Number not correct (") + error.what() + ")");
  }
}

}  // namespace

TTPParser::TTPParser(Environment& env, const std::shared_ptr<ProblemInstanceImpl>& problem)
    : EnvObject(env), problem_(problem) {}

TTPParser::~TTPParser() = default;

std::shared_ptr<TimeTriggeredPlan> TTPParser::parse(std::istream& in) const {
  auto plan = std::make_shared<TimeTriggeredPlan>(env_);
  const ErrorPlace place(file_name_);
  const StepReader reader(env_, *problem_, place);
  for_each_plan_line(in, [&](std::string_view text, unsigned long number) {
    std::string fault;
    const std::optional<StepLine> step = match_printed_step_line(text, fault);
    if (!step) place.fail_line(number, fault);
    plan->add_step(read_step(reader, *step, number));
  });
  return plan;
}

std::shared_ptr<TimeTriggeredPlan> TTPParser::parse_pddl(std::istream& in) const {
  auto plan = std::make_shared<TimeTriggeredPlan>(env_);
  const ErrorPlace place(file_name_);
  const StepReader reader(env_, *problem_, place);
  for_each_plan_line(in, [&](std::string_view text, unsigned long number) {
    std::string fault;
    const std::optional<PddlStepLine> step = match_pddl_step_line(text, fault);
    if (!step) place.fail_line(number, fault);
    plan->add_step(read_step(reader, *step, number));
  });
  return plan;
}

std::shared_ptr<TimeTriggeredPlan> TTPParser::parse_either(std::istream& in) const {
  // Copying the buffer below does not touch the stream's state: a read error
  // (a directory) shows here, or the text would read as an empty plan.
  in.peek();
  if (in.bad()) ErrorPlace(file_name_).fail(1, "Could not read the plan text");
  std::ostringstream whole;
  whole << in.rdbuf();
  // The first step line decides.
  std::istringstream text(whole.str());
  bool pddl = false;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (is_skipped_line(line)) continue;
    pddl = has_pddl_step_head(line);
    break;
  }
  std::istringstream again(whole.str());
  return pddl ? parse_pddl(again) : parse(again);
}

std::shared_ptr<TimeTriggeredPlan> TTPParser::parse_file(const std::string& path) const {
  std::ifstream in;
  if (!open_for_reading(in, path)) return nullptr;
  in >> std::noskipws;
  return parse(in);
}

std::string TTPParser::missing_file_message(const std::string& path) {
  return "File '" + path + "' does not exist!";
}

}  // namespace dravo
