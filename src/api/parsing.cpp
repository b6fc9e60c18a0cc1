// Reading problems from ANML files and from PDDL domain and problem files.

#include <fstream>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/concat_stream.hpp"
#include "core/environment.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/pddl_parser.hpp"

namespace {

// A file that opens but cannot be read (a directory) reads as empty: it
// must fail rather than give an empty problem.
[[noreturn]] void throw_unreadable(const std::string& path) {
  throw std::runtime_error("File '" + path + "' cannot be read!");
}

void check_readable(std::istream& in, const std::string& path) {
  in.peek();
  if (in.bad()) throw_unreadable(path);
}

void check_readable(const std::string& path) {
  std::ifstream in(path);
  check_readable(in, path);
}

}  // namespace

extern "C" {

dravo_problem dravo_parse_anml(dravo_env env, const char* path) {
  return dravo::api::guard(dravo_problem{}, [&] {
    dravo::AnmlParser parser(dravo::api::to_env(env));
    const std::string file_name = dravo::api::text_arg(path);
    std::ifstream in(file_name);
    if (!in.is_open()) throw std::runtime_error("File '" + file_name + "' does not exist!");
    in.unsetf(std::ios::skipws);
    check_readable(in, file_name);
    auto problem = parser.parse(in);
    if (in.bad()) throw_unreadable(file_name);
    return dravo::api::make_problem_handle(std::move(problem));
  });
}

dravo_problem dravo_parse_pddl(dravo_env env, const char* domain_path, const char* problem_path) {
  return dravo::api::guard(dravo_problem{}, [&] {
    dravo::PddlParser parser(dravo::api::to_env(env));
    const std::vector<std::string> files{dravo::api::text_arg(domain_path),
                                         dravo::api::text_arg(problem_path)};
    dravo::ConcatIfStream stream(files);
    for (const std::string& file : files) check_readable(file);
    std::istream& in = *stream.input_;
    in.unsetf(std::ios::skipws);
    auto problem = parser.parse(in);
    if (in.bad()) {
      throw std::runtime_error("Reading the files '" + files[0] + "' and '" + files[1] +
                               "' failed!");
    }
    return dravo::api::make_problem_handle(std::move(problem));
  });
}

}  // extern "C"
