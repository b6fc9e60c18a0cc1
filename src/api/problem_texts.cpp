// The text of a problem in the ANML-like syntax, returned or written to a
// file.

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "encoders/pddl_printer.hpp"
#include "model/problem_instance.hpp"

namespace {

std::string anml_text(dravo_problem problem) {
  std::ostringstream text;
  text << dravo::api::to_problem(problem);
  return text.str();
}

// The two PDDL blocks: the domain and the problem.
std::pair<std::string, std::string> pddl_texts(dravo_problem problem) {
  dravo::PddlPrinter printer(dravo::api::to_problem(problem), "pddldomain", "pddlproblem");
  std::ostringstream domain;
  std::ostringstream text;
  printer.print_domain(domain);
  printer.print_problem(text);
  return {domain.str(), text.str()};
}

}  // namespace

extern "C" {

char* dravo_problem_get_anml(dravo_problem problem) {
  return dravo::api::guard(static_cast<char*>(nullptr),
                           [&] { return dravo::api::heap_text(anml_text(problem)); });
}

// The text is made before the file is opened: a bad problem handle, or a
// problem that cannot be printed, leaves an existing file as it was.
int dravo_dump_anml(dravo_problem problem, const char* path) {
  return dravo::api::guard(dravo::api::kFailure, [&] {
    const std::string file_name = dravo::api::file_name_arg(path, "path");
    const std::string text = anml_text(problem);
    std::ofstream out(file_name, std::ios::out | std::ios::trunc);
    if (!out) throw std::runtime_error("Unable to open file '" + file_name + "' for writing!");
    out << text << '\n';
    out.flush();
    if (!out) throw std::runtime_error("Unable to write file '" + file_name + "'!");
    return 0;
  });
}

char* dravo_problem_get_pddl(dravo_problem problem) {
  return dravo::api::guard(static_cast<char*>(nullptr), [&] {
    auto [domain, text] = pddl_texts(problem);
    return dravo::api::heap_text("Domain:\n" + domain + "\nProblem:\n" + text + "\n");
  });
}

// Both texts are made before either file is opened: a problem that cannot be
// printed leaves existing files as they were. Both files are opened before
// either is written.
int dravo_dump_pddl(dravo_problem problem, const char* domain_path, const char* problem_path) {
  return dravo::api::guard(dravo::api::kFailure, [&] {
    const std::string domain_file = dravo::api::file_name_arg(domain_path, "domain_path");
    const std::string problem_file = dravo::api::file_name_arg(problem_path, "problem_path");
    auto [domain, text] = pddl_texts(problem);
    std::ofstream domain_out(domain_file, std::ios::out | std::ios::trunc);
    if (!domain_out) {
      throw std::runtime_error("Unable to open file '" + domain_file + "' for writing!");
    }
    std::ofstream problem_out(problem_file, std::ios::out | std::ios::trunc);
    if (!problem_out) {
      throw std::runtime_error("Unable to open file '" + problem_file + "' for writing!");
    }
    domain_out << domain;
    problem_out << text;
    domain_out.flush();
    problem_out.flush();
    if (!domain_out || !problem_out) throw std::runtime_error("Unable to write the PDDL files!");
    return 0;
  });
}

}  // extern "C"
