/*
 * Implements the public Model over a Graph it owns. Loading reads the whole file and hands the
 * text to read_model, while the accessors and the predictions read the graph's node lists. predict
 * checks the caller's inputs against the graph's input sizes before evaluating, because
 * Graph::evaluate relies on them.
 */
#include "neural/model.hpp"

#include <fstream>
#include <sstream>

#include "neural/graph.hpp"

namespace dravo::neural {

Model::Model(std::unique_ptr<Graph> graph) : graph_(std::move(graph)) {}
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
// These special members are defined here, where Graph is a complete type, which unique_ptr<Graph>
// needs in order to delete it.
Model::~Model() = default;

Model Model::load(const std::string& path, bool verify) {
  // Binary mode passes the bytes to the JSON parser unchanged.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // A file that cannot be opened, or fails while being read, gives one ModelError naming the path.
  if (!file || file.bad()) throw ModelError("cannot read the model file '" + path + "'");
  return from_text(text.str(), verify);
}

Model Model::from_text(const std::string& json_text, bool verify) {
  return Model(read_model(json_text, verify));
}

std::size_t Model::input_count() const {
  return graph_->input_nodes.size();
}
std::size_t Model::output_count() const {
  return graph_->output_nodes.size();
}

std::size_t Model::input_size(std::size_t input) const {
  // at() turns a bad index into std::out_of_range, not ModelError.
  return graph_->nodes.at(graph_->input_nodes.at(input)).size;
}

std::size_t Model::output_size(std::size_t output) const {
  return graph_->nodes.at(graph_->output_nodes.at(output)).size;
}

std::vector<std::vector<float>> Model::predict(
    const std::vector<std::vector<float>>& inputs) const {
  // Both the count and each size are checked before any evaluation.
  if (inputs.size() != input_count()) {
    fail("the model takes " + std::to_string(input_count()) + " inputs, not " +
         std::to_string(inputs.size()));
  }
  std::vector<Vector> vectors;
  vectors.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].size() != input_size(i)) {
      fail("input " + std::to_string(i) + " has " + std::to_string(inputs[i].size()) +
           " values, the model expects " + std::to_string(input_size(i)));
    }
    // Each input is copied into an Eigen vector; the caller's vectors are not kept.
    vectors.push_back(
        Eigen::Map<const Vector>(inputs[i].data(), static_cast<Eigen::Index>(inputs[i].size())));
  }
  std::vector<std::vector<float>> outputs;
  for (const Vector& output : graph_->evaluate(vectors)) {
    outputs.emplace_back(output.data(), output.data() + output.size());
  }
  return outputs;
}

float Model::predict_single(const std::vector<float>& input) const {
  // Only the output side is checked here; predict checks the input count and size.
  if (output_count() != 1 || output_size(0) != 1) fail("the model's output is not one value");
  return predict({input})[0][0];
}

}  // namespace dravo::neural
