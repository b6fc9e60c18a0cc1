// The text of a problem in the ANML-like syntax, returned or written to a
// file.

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"

namespace {

std::string anml_text(dravo_problem problem) {
  std::ostringstream text;
  text << dravo::api::to_problem(problem);
  return text.str();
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
    const std::string file_name = dravo::api::text_arg(path);
    const std::string text = anml_text(problem);
    std::ofstream out(file_name, std::ios::out | std::ios::trunc);
    if (!out) throw std::runtime_error("Unable to open file '" + file_name + "' for writing!");
    out << text << '\n';
    out.flush();
    if (!out) throw std::runtime_error("Unable to write file '" + file_name + "'!");
    return 0;
  });
}

}  // extern "C"
