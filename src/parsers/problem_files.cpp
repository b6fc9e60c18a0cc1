#include "parsers/problem_files.hpp"

#include <fstream>
#include <istream>
#include <stdexcept>
#include <vector>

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

void check_readable(const std::string& path) {
  std::ifstream in(path);
  check_readable(in, path);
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
                                                             const std::string& problem_path) {
  PddlParser parser(env);
  const std::vector<std::string> files{domain_path, problem_path};
  ConcatIfStream stream(files);
  for (const std::string& file : files) check_readable(file);
  std::istream& in = *stream.input_;
  in.unsetf(std::ios::skipws);
  auto problem = parser.parse(in);
  if (in.bad()) {
    throw std::runtime_error("Reading the files '" + domain_path + "' and '" + problem_path +
                             "' failed!");
  }
  return problem;
}

}  // namespace dravo
