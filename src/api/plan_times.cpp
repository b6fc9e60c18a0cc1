// Times of plan steps as they cross the C interface.

#include <sstream>

#include "api/border.hpp"
#include "api/plan_steps.hpp"
#include "core/numbers.hpp"

namespace dravo::api {

rational time_arg(const char* text) {
  return rational(text_arg(text));
}

char* time_text(const rational& time) {
  std::ostringstream text;
  text << time;
  return heap_text(text.str());
}

}  // namespace dravo::api
