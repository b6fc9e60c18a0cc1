// Model files are written by make_models.py, which computes every expected
// output itself; loading with verification runs them against our evaluator.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "neural/model.hpp"

namespace dravo::neural {
namespace {

// NEURAL_MODELS_DIR comes from the build as a string macro, and every model and expected-output
// file is looked up under it.
std::string path(const std::string& name) {
  return std::string(NEURAL_MODELS_DIR) + "/" + name;
}

nlohmann::json read_json(const std::string& name) {
  std::ifstream in(path(name));
  return nlohmann::json::parse(in);
}

// The prediction is 0.25 for the input 123, so the output does not follow the input.
TEST(NeuralModel, DenseBiasIsTheOutput) {
  Model model = Model::load(path("dense_bias.json"));
  EXPECT_EQ(model.input_count(), 1u);
  EXPECT_EQ(model.input_size(0), 1u);
  EXPECT_FLOAT_EQ(model.predict_single({123.0f}), 0.25f);
}

// Loading alone is the test: it runs each file's recorded cases and throws when they disagree.
TEST(NeuralModel, EveryActivationMatchesItsTests) {
  for (const char* name : {"linear", "relu", "tanh", "sigmoid", "hard_sigmoid", "softplus",
                           "softsign", "selu", "elu", "softmax", "exponential", "swish"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(Model::load(path(std::string("activation_") + name + ".json")));
  }
}

TEST(NeuralModel, GraphThroughEveryLayerKind) {
  Model model = Model::load(path("every_layer.json"));
  auto expected = read_json("every_layer_expected.json");
  // Only the first value of each expected output row is compared, within 1e-5.
  for (std::size_t i = 0; i < expected["inputs"].size(); ++i) {
    auto input = expected["inputs"][i].get<std::vector<float>>();
    EXPECT_NEAR(model.predict_single(input), expected["outputs"][i][0].get<float>(), 1e-5);
  }
}

TEST(NeuralModel, LaterWritersConnectionsAndSequentialLists) {
  Model keras3 = Model::load(path("keras3.json"));
  EXPECT_EQ(keras3.output_size(0), 3u);
  Model sequential = Model::load(path("sequential.json"));
  EXPECT_EQ(sequential.input_size(0), 2u);
}

TEST(NeuralModel, TestsWithinToleranceAreAccepted) {
  EXPECT_NO_THROW(Model::load(path("dense_bias_near.json")));
}

TEST(NeuralModel, BadFilesAreRefusedWithTheirReason) {
  auto errors = read_json("errors.json");
  // errors.json maps each bad file to a fragment that the ModelError text must contain; any other
  // exception type escapes the try and fails the test.
  for (const auto& [file, message] : errors.items()) {
    SCOPED_TRACE(file);
    try {
      Model::load(path(file));
      ADD_FAILURE() << "accepted";
    } catch (const ModelError& error) {
      EXPECT_NE(std::string(error.what()).find(message.get<std::string>()), std::string::npos)
          << error.what();
    }
  }
}

TEST(NeuralModel, VerificationCanBeTurnedOff) {
  // Passing false as the second argument skips the recorded cases, so this file loads without them
  // being run.
  EXPECT_NO_THROW(Model::load(path("broken_off_by_2e-4.json"), false));
}

TEST(NeuralModel, MissingFileAndWrongInputs) {
  EXPECT_THROW(Model::load(path("no_such_model.json")), ModelError);
  // A directory path fails with ModelError, just like a missing file.
  EXPECT_THROW(Model::load(NEURAL_MODELS_DIR), ModelError);
  Model model = Model::load(path("every_layer.json"));
  // Inputs of the wrong width, or no inputs at all, are refused with ModelError.
  EXPECT_THROW(model.predict({{1.0f, 2.0f}}), ModelError);
  EXPECT_THROW(model.predict({}), ModelError);
  Model wide = Model::load(path("keras3.json"));
  EXPECT_THROW(wide.predict_single({1.0f, 2.0f}), ModelError);
}

}  // namespace
}  // namespace dravo::neural
