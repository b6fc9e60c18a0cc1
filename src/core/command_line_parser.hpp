#pragma once

// The command-line parser of an option store. CLI11 checks each option added
// against every earlier one, which makes registering the library's hundred
// options quadratic; here the names are checked by hash instead, as strictly
// (no two options share a one-letter or long name).

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace dravo {

class CommandLineParser : public CLI::App {
 public:
  CommandLineParser();

  // What `add` adds to the parser (one option named by `names`, CLI11's
  // "-f,--name" form), with the names checked here rather than by CLI11:
  // while `add` runs, the parser's earlier options are set apart, so CLI11
  // compares the new one with none. Throws CLI::OptionAlreadyAdded, as CLI11
  // would, when a name is taken.
  template <typename Add>
  CLI::Option* add_checked_by_name(const std::string& names, Add add) {
    const std::vector<std::string> taken = take_names(names);
    std::vector<CLI::Option_p> earlier;
    earlier.swap(options_);
    CLI::Option* option = nullptr;
    try {
      option = add(static_cast<CLI::App&>(*this));
    } catch (...) {
      earlier.swap(options_);
      give_back(taken);
      throw;
    }
    earlier.push_back(std::move(options_.back()));
    earlier.swap(options_);
    return option;
  }

 private:
  // Records the one-letter and long names of `names` and returns them;
  // throws when one is taken.
  std::vector<std::string> take_names(const std::string& names);
  void give_back(const std::vector<std::string>& names);

  std::unordered_set<std::string> taken_;  // "-f" and "--name"
};

}  // namespace dravo
