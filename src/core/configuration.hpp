#pragma once

// The option store of one environment. Options are registered with a kind,
// a default, a help text and a group, and read or written by name at the point
// of use. The store also binds every option to a command-line parser, so a
// command line can be parsed straight into it.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace CLI {
class Option;
}

namespace dravo {

class CommandLineParser;

class Configuration {
 public:
  using StringSet = std::unordered_set<std::string>;
  using StringList = std::vector<std::string>;

  // Registers "version" and "function" itself.
  Configuration();
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;
  ~Configuration();

  // Registration; flag is the one-letter command-line form, 0 for none. An
  // allowed set restricts the values accepted on the command line only.
  void add_boolean_option(const std::string& name, const std::string& help,
                          const std::string& group, char flag = 0);
  void add_integer_option(const std::string& name, const std::string& help,
                          const std::string& group, long default_value, char flag = 0);
  void add_float_option(const std::string& name, const std::string& help, const std::string& group,
                        double default_value, char flag = 0);
  void add_string_option(const std::string& name, const std::string& help, const std::string& group,
                         const std::string& default_value, const StringSet& allowed = {},
                         char flag = 0);
  void add_vector_string_option(const std::string& name, const std::string& help,
                                const std::string& group, const StringList& default_value,
                                const StringSet& allowed = {}, char flag = 0);

  // Reading and writing by exact name within one kind; a name not registered
  // with that kind raises InvalidParameterError "Undefined option <name>".
  bool get_boolean_value(const std::string& name) const;
  long get_integer_value(const std::string& name) const;
  double get_float_value(const std::string& name) const;
  const std::string& get_string_value(const std::string& name) const;
  const StringList& get_vector_string_value(const std::string& name) const;

  void set_value(const std::string& name, bool value);
  void set_value(const std::string& name, long value);
  void set_value(const std::string& name, double value);
  void set_value(const std::string& name, const std::string& value);
  void set_value(const std::string& name, const StringList& value);
  // Keep literals out of the bool overload and plain ints out of ambiguity.
  void set_value(const std::string& name, const char* value) {
    set_value(name, std::string(value));
  }
  void set_value(const std::string& name, int value) { set_value(name, static_cast<long>(value)); }

  // How a registered option is written on a command line: "--name", "-flag"
  // (0 for none), and whether a value follows it. The parser's own "help"
  // and "version" flags are listed too.
  struct CommandLineForm {
    std::string name;
    char flag;
    bool takes_value;
  };
  // The form of the option with that long name or one-letter form; null for none.
  const CommandLineForm* form_named(const std::string& name) const;
  const CommandLineForm* form_flagged(char flag) const;

  // Parses a command line into the store; the remaining positional words after
  // "function" go to input_files. Returns 0 on success, 1 after printing the
  // help text, and the parser's exit code after reporting any other error.
  int parse_from_command_line(int argc, const char* const* argv, StringList& input_files);

 private:
  // "-a,--algorithm" or "--rlftp-gamma", recorded in forms_.
  std::string command_line_form(const std::string& name, char flag, bool takes_value);
  // Binds `value` to the parser under `name` and `flag`, as a flag or as an
  // option taking a value.
  template <typename Value>
  CLI::Option* bind(const std::string& name, char flag, Value& value, const std::string& help);

  std::unique_ptr<CommandLineParser> app_;
  std::vector<CommandLineForm> forms_;
  // Node-based maps: the parser keeps pointers to the stored values.
  std::unordered_map<std::string, bool> boolean_values_;
  std::unordered_map<std::string, long> integer_values_;
  std::unordered_map<std::string, double> float_values_;
  std::unordered_map<std::string, std::string> string_values_;
  std::unordered_map<std::string, StringList> vector_string_values_;
};

}  // namespace dravo
