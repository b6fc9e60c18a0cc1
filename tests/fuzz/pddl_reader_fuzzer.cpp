// libFuzzer harness of the PDDL reader: any input must end in a problem or in
// an exception, never in a crash, a leak or a hang. Built only with
// -DDRAVO_BUILD_FUZZERS=ON and clang; see tests/fuzz/README.md.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  dravo::Environment env;
  dravo::PddlParser reader(env);
  try {
    auto problem = reader.parse(in);
    std::ostringstream text;
    text << problem;
  } catch (const std::exception&) {
    // Every failure the library reports is an exception; the C interface
    // turns them all into its last error message.
  }
  return 0;
}
