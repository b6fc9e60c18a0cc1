// The SMV model of a problem, with its LTL specification.

#include <sstream>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "encoders/ltl_encoder.hpp"
#include "model/problem_instance.hpp"

extern "C" {

// A failing encoding leaves a partial model in the stream; only the error
// reaches the caller.
char* dravo_problem_get_ltl(dravo_problem problem) {
  return dravo::api::guard(static_cast<char*>(nullptr), [&] {
    auto instance = dravo::api::to_problem(problem);
    dravo::ltl::LtlEncoder encoder(instance->environment(), instance);
    std::ostringstream text;
    encoder.print_smv_planning_model(text);
    return dravo::api::heap_text(text.str());
  });
}

}  // extern "C"
