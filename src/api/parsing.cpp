// Reading problems from ANML files and from PDDL domain and problem files.

#include <memory>
#include <string>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"

extern "C" {

// Reads one ANML file into a new problem. The environment handle is dereferenced before the path
// is read, so a bad environment is reported ahead of a bad path. The path is checked before
// parse_anml_file runs.
dravo_problem dravo_parse_anml(dravo_env env, const char* path) {
  return dravo::api::guard(dravo_problem{}, [&] {
    dravo::Environment& environment = dravo::api::to_env(env);
    return dravo::api::make_problem_handle(
        dravo::parse_anml_file(environment, dravo::api::file_name_arg(path, "path")));
  });
}

// Checks arguments in a fixed order: the environment, then domain_path, then problem_path. Both
// names are checked before either file is parsed.
dravo_problem dravo_parse_pddl(dravo_env env, const char* domain_path, const char* problem_path) {
  return dravo::api::guard(dravo_problem{}, [&] {
    dravo::Environment& environment = dravo::api::to_env(env);
    const std::string domain = dravo::api::file_name_arg(domain_path, "domain_path");
    const std::string problem = dravo::api::file_name_arg(problem_path, "problem_path");
    return dravo::api::make_problem_handle(dravo::parse_pddl_files(environment, domain, problem));
  });
}

}  // extern "C"
