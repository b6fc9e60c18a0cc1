/*
 * Keeps in taken_ every name that an option of the parser uses, in its written form with dashes.
 * The constructor seeds taken_ from the options the App already holds. take_names claims the names
 * of one new option, and give_back releases them if the add fails.
 */
#include "core/command_line_parser.hpp"

#include <algorithm>

namespace dravo {

CommandLineParser::CommandLineParser() : CLI::App("", "") {
  // Options that exist when the parser is built, such as CLI11's help, are recorded so that later
  // options cannot reuse their names.
  for (const CLI::Option_p& option : options_) {
    for (const std::string& name : option->get_snames()) taken_.insert("-" + name);
    for (const std::string& name : option->get_lnames()) taken_.insert("--" + name);
  }
}

std::vector<std::string> CommandLineParser::take_names(const std::string& names) {
  std::vector<std::string> added;
  std::size_t from = 0;
  // The comparison uses <= so that the name after the last comma is read. For "-f,--name" (nine
  // characters), the loop takes "-f", then "--name" with comma set to 9, and stops when from
  // reaches 10.
  while (from <= names.size()) {
    std::size_t comma = names.find(',', from);
    if (comma == std::string::npos) comma = names.size();
    std::string name = names.substr(from, comma - from);
    if (!taken_.insert(name).second) {
      // Names already claimed by this call are released, so a rejected option leaves taken_ as it
      // was.
      give_back(added);
      // The message shows the name without its leading dashes.
      const std::size_t dashes = std::min(name.find_first_not_of('-'), name.size());
      throw CLI::OptionAlreadyAdded("added option matched existing option name: " +
                                    name.substr(dashes));
    }
    added.push_back(std::move(name));
    from = comma + 1;
  }
  return added;
}

void CommandLineParser::give_back(const std::vector<std::string>& names) {
  for (const std::string& name : names) taken_.erase(name);
}

}  // namespace dravo
