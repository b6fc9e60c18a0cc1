#pragma once

// Problems for the LTL encoder tests, written in ANML, and the model text the
// encoder writes for them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "encoders/ltl_encoder.hpp"
#include "parsers/problem_files.hpp"
#include "support/dravo_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace dravo::testing {

class LtlEncoderTest : public ::testing::Test {
 protected:
  std::shared_ptr<model::ProblemInstanceImpl> read(const std::string& anml) {
    const ScratchFolder scratch;
    return parse_anml_file(env, scratch.write("problem.anml", anml));
  }

  std::string model_text(const std::string& anml) {
    ltl::LtlEncoder encoder(env, read(anml));
    std::ostringstream out;
    encoder.print_smv_planning_model(out);
    return out.str();
  }

  Environment env;
};

// `text` holds `piece`, with the text shown when it does not.
inline ::testing::AssertionResult holds(const std::string& text, const std::string& piece) {
  if (text.find(piece) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing " << piece << "\nin\n" << text;
}

}  // namespace dravo::testing
