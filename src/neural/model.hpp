#pragma once
// A feed-forward network read from a JSON model file and evaluated on flat
// float vectors.
//
// The file holds the layer graph (`architecture`), the input and output shapes,
// the trained parameters (`trainable_params`, base64 little-endian float32 or
// plain number arrays) and test cases (`tests`: inputs with expected outputs).
// Every tensor is a flat vector: a shape [1, 1, 1, 1, N] or [N] is N features.
// Loading checks every declared size against the data before anything is
// allocated or indexed, and, with verification on, runs each embedded test once
// and refuses the file when an output strays more than 1e-4 from its target.
//
// The model is immutable after loading; predictions are independent.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dravo::neural {

// Every failure of reading, checking or evaluating a model.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Graph;

class Model {
 public:
  // Tolerance of the embedded test cases.
  static constexpr float test_tolerance = 1e-4f;

  static Model load(const std::string& path, bool verify = true);
  static Model from_text(const std::string& json_text, bool verify = true);

  Model(Model&&) noexcept;
  Model& operator=(Model&&) noexcept;
  ~Model();

  std::size_t input_count() const;
  std::size_t input_size(std::size_t input) const;
  std::size_t output_count() const;
  std::size_t output_size(std::size_t output) const;

  // One vector per input in, one vector per output out.
  std::vector<std::vector<float>> predict(const std::vector<std::vector<float>>& inputs) const;

  // The common case of one input and one output holding one value.
  float predict_single(const std::vector<float>& input) const;

 private:
  explicit Model(std::unique_ptr<Graph> graph);
  std::unique_ptr<Graph> graph_;
};

}  // namespace dravo::neural
