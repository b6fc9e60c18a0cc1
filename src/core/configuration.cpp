/*
 * Holds the program's options in one map per value type, keyed by name. Each add_*_option stores a
 * default in its map and binds CLI11 to that stored value, so parsing writes straight into the
 * maps. forms_ records each option's name, one-letter flag and whether it takes a value, for the
 * lookups. Getters and setters work only on names that were added and throw for any other.
 */
#include "core/configuration.hpp"

#include <iostream>
#include <type_traits>

#include "core/command_line_parser.hpp"

#include "core/errors.hpp"

namespace dravo {

namespace {

const char* const kGenericGroup = "generic";

// stored_value returns a reference, so the setters write through it. Getters and setters alike
// throw for a name that was never added.
template <typename Map>
auto& stored_value(Map& values, const std::string& name) {
  const auto found = values.find(name);
  if (found == values.end()) throw InvalidParameterError("Undefined option ") << name;
  return found->second;
}

void set_group(CLI::Option* option, const std::string& group) {
  // Options in the generic group stay in CLI11's default section. Any other group is shown as
  // "<group> options".
  if (group != kGenericGroup) option->group(group + " options");
}

void set_allowed(CLI::Option* option, const Configuration::StringSet& allowed) {
  // An empty allowed set accepts any value.
  if (!allowed.empty()) option->check(CLI::IsMember(allowed));
}

}  // namespace

Configuration::Configuration() : app_(std::make_unique<CommandLineParser>()) {
  // Help is recorded as a form but not bound, because the parser adds it itself.
  forms_.push_back({"help", 'h', false});  // the parser's own
  bind("version", 'v', boolean_values_["version"] = false, "Print version");
  std::string& function = string_values_["function"];
  // The function positional accepts only the listed actions.
  app_->add_option("function", function, "Indicates the action to perform.")
      ->check(CLI::IsMember(std::vector<std::string>{"code-generate", "convert-to", "solve",
                                                     "transform", "validate", "trace-to-plan",
                                                     "repl"}));
}

Configuration::~Configuration() = default;

template <typename Value>
CLI::Option* Configuration::bind(const std::string& name, char flag, Value& value,
                                 const std::string& help) {
  // A bool becomes a flag that takes no value. Every other type becomes an option that takes one.
  constexpr bool is_flag = std::is_same_v<Value, bool>;
  const std::string form = command_line_form(name, flag, !is_flag);
  return app_->add_checked_by_name(form, [&](CLI::App& app) {
    if constexpr (is_flag) {
      return app.add_flag(form, value, help);
    } else {
      return app.add_option(form, value, help);
    }
  });
}

// Records the form and builds CLI11's name list. For example, "timeout" with 't' gives
// "-t,--timeout", and with flag 0 gives "--timeout".
std::string Configuration::command_line_form(const std::string& name, char flag, bool takes_value) {
  forms_.push_back({name, flag, takes_value});
  std::string form;
  if (flag != 0) form = std::string("-") + flag + ",";
  return form + "--" + name;
}

const Configuration::CommandLineForm* Configuration::form_named(const std::string& name) const {
  for (const CommandLineForm& form : forms_) {
    // The first form with a matching name is returned, found by a linear scan.
    if (form.name == name) return &form;
  }
  return nullptr;
}

const Configuration::CommandLineForm* Configuration::form_flagged(char flag) const {
  for (const CommandLineForm& form : forms_) {
    // A flag of 0 never matches, so options without a one-letter name cannot be found by passing
    // 0.
    if (flag != 0 && form.flag == flag) return &form;
  }
  return nullptr;
}

void Configuration::add_boolean_option(const std::string& name, const std::string& help,
                                       const std::string& group, char flag) {
  // The assignment creates or resets the stored value to its default and yields the reference that
  // bind attaches to.
  set_group(bind(name, flag, boolean_values_[name] = false, help), group);
}

void Configuration::add_integer_option(const std::string& name, const std::string& help,
                                       const std::string& group, long default_value, char flag) {
  set_group(bind(name, flag, integer_values_[name] = default_value, help), group);
}

void Configuration::add_float_option(const std::string& name, const std::string& help,
                                     const std::string& group, double default_value, char flag) {
  set_group(bind(name, flag, float_values_[name] = default_value, help), group);
}

void Configuration::add_string_option(const std::string& name, const std::string& help,
                                      const std::string& group, const std::string& default_value,
                                      const StringSet& allowed, char flag) {
  // The group is set before the allowed values are checked.
  CLI::Option* option = bind(name, flag, string_values_[name] = default_value, help);
  set_group(option, group);
  set_allowed(option, allowed);
}

void Configuration::add_vector_string_option(const std::string& name, const std::string& help,
                                             const std::string& group,
                                             const StringList& default_value,
                                             const StringSet& allowed, char flag) {
  CLI::Option* option = bind(name, flag, vector_string_values_[name] = default_value, help);
  set_group(option, group);
  set_allowed(option, allowed);
}

bool Configuration::get_boolean_value(const std::string& name) const {
  return stored_value(boolean_values_, name);
}
long Configuration::get_integer_value(const std::string& name) const {
  return stored_value(integer_values_, name);
}
double Configuration::get_float_value(const std::string& name) const {
  return stored_value(float_values_, name);
}
const std::string& Configuration::get_string_value(const std::string& name) const {
  return stored_value(string_values_, name);
}
const Configuration::StringList& Configuration::get_vector_string_value(
    const std::string& name) const {
  return stored_value(vector_string_values_, name);
}

void Configuration::set_value(const std::string& name, bool value) {
  stored_value(boolean_values_, name) = value;
}
void Configuration::set_value(const std::string& name, long value) {
  stored_value(integer_values_, name) = value;
}
void Configuration::set_value(const std::string& name, double value) {
  stored_value(float_values_, name) = value;
}
void Configuration::set_value(const std::string& name, const std::string& value) {
  stored_value(string_values_, name) = value;
}
void Configuration::set_value(const std::string& name, const StringList& value) {
  stored_value(vector_string_values_, name) = value;
}

int Configuration::parse_from_command_line(int argc, const char* const* argv,
                                           StringList& input_files) {
  // The input files are added as a positional for this one parse only.
  CLI::Option* files = app_->add_option("input-files", input_files, "The list of input files.");
  int result = 0;
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app_->help();
    result = 1;
  } catch (const CLI::ParseError& error) {
    result = app_->exit(error);
  }
  // The positional is bound to the caller's vector: never keep it past this call.
  app_->remove_option(files);
  return result;
}

}  // namespace dravo
