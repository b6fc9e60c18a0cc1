#include "parsers/problem_files.hpp"

#include <algorithm>
#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/concat_stream.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

[[noreturn]] void throw_unreadable(const std::string& path) {
  throw std::runtime_error("File '" + path + "' cannot be read!");
}

// A directory opens as a stream but fails on the first read: refuse it rather
// than reading it as an empty problem.
void check_readable(std::istream& in, const std::string& path) {
  in.peek();
  if (in.bad()) throw_unreadable(path);
}

// Appends the whole file to `text`. Each file is opened and read once, and
// only after the files before it: a pipe cannot be read twice, and the writer
// of a later pipe may be waiting for an earlier one to be drained.
void append_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw_missing_input(path);
  check_readable(in, path);
  char buffer[1 << 14];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw_unreadable(path);
}

std::shared_ptr<model::ProblemInstanceImpl> parse_text(PddlParser& parser,
                                                       const std::string& text) {
  std::istringstream in(text);
  in.unsetf(std::ios::skipws);
  return parser.parse_unresolved(in);
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> parse_anml_file(Environment& env,
                                                            const std::string& path) {
  AnmlParser parser(env);
  std::ifstream in(path);
  if (!in.is_open()) throw std::runtime_error("File '" + path + "' does not exist!");
  in.unsetf(std::ios::skipws);
  check_readable(in, path);
  auto problem = parser.parse(in);
  if (in.bad()) throw_unreadable(path);
  return problem;
}

std::shared_ptr<model::ProblemInstanceImpl> parse_pddl_files(Environment& env,
                                                             const std::string& domain_path,
                                                             const std::string& problem_path,
                                                             PddlNames names) {
  std::string text;
  append_file(domain_path, text);
  if (!text.empty() && text.back() != '\n') text += '\n';
  const auto domain_lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  append_file(problem_path, text);
  PddlParser parser(env, names);
  auto parsed = parse_text(parser, text);
  if (names == PddlNames::as_pddl) {
    const LineLocator locate = [&](int line) {
      return line <= domain_lines ? domain_path + ":" + std::to_string(line)
                                  : problem_path + ":" + std::to_string(line - domain_lines);
    };
    NameRenames renames =
        renames_for_uses(parser.name_uses(), parser.declarations(), parser.numeric_names(), locate);
    if (!renames.empty()) {
      parser.set_renames(std::move(renames));
      parsed = parse_text(parser, text);
    }
  }
  return parser.resolve(std::move(parsed));
}

}  // namespace dravo
