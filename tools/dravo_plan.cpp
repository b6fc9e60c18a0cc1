// Command-line driver behind scripts/plan.sh: reads one ANML file, or a PDDL
// domain and problem, and prints the problem as the library understood it.
// Planning joins here once a planner is available.
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"

namespace {

int usage(const char* program) {
  std::cerr << "usage: " << program << " PROBLEM.anml\n"
            << "       " << program << " DOMAIN.pddl PROBLEM.pddl\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return usage(argv[0]);
  try {
    dravo::Environment env;
    const std::shared_ptr<dravo::model::ProblemInstanceImpl> problem =
        argc == 2 ? dravo::parse_anml_file(env, argv[1])
                  : dravo::parse_pddl_files(env, argv[1], argv[2]);
    std::cout << "; " << dravo::dravo_version_string() << ": no planner is available yet, "
              << "so the problem is printed as read.\n";
    std::cout << problem;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
