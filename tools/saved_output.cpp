#include "saved_output.hpp"

#include <ostream>
#include <string_view>
#include <vector>

namespace dravo::tool {

namespace {

// The lines of `text`, each without its newline.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  }
  return lines;
}

std::string_view without_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool passed_over_anyway(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == ';';
}

bool is_verdict(std::string_view line) {
  line = without_return(line);
  return line == "Plan valid" || line.rfind("Plan invalid: ", 0) == 0;
}

// The index of the first line that is not passed over anyway.
std::size_t first_read(const std::vector<std::string_view>& lines) {
  std::size_t index = 0;
  while (index < lines.size() && passed_over_anyway(lines[index])) ++index;
  return index;
}

// The index after a partial-order plan that starts at `index`, or `index`.
std::size_t after_partial_order(const std::vector<std::string_view>& lines, std::size_t index) {
  if (index == lines.size() || without_return(lines[index]) != "Steps to execute:") return index;
  for (std::size_t end = index + 1; end < lines.size(); ++end) {
    if (without_return(lines[end]) == "Scheduled as:") return end + 1;
  }
  return index;  // no schedule follows: the reader says what is wrong
}

}  // namespace

void write_note(std::ostream& out, const std::string& text, bool commented) {
  if (!commented) {
    out << text;
    return;
  }
  for (const std::string_view line : lines_of(text)) out << "; " << line << '\n';
}

std::string plan_lines_of_output(const std::string& text) {
  const std::vector<std::string_view> lines = lines_of(text);
  const std::size_t steps = after_partial_order(lines, first_read(lines));
  std::string kept(steps, '\n');
  for (std::size_t index = steps; index < lines.size(); ++index) {
    if (is_verdict(lines[index])) break;
    kept.append(lines[index]).push_back('\n');
  }
  return kept;
}

}  // namespace dravo::tool
