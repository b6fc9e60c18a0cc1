#pragma once
// The layer graph of a model in evaluation order: every node reads only nodes
// before it, so one pass over the list evaluates the model.

#include <cstddef>
#include <memory>
#include <vector>

#include "neural/layer.hpp"

namespace dravo::neural {

class Graph {
 public:
  struct Node {
    std::unique_ptr<Layer> layer;
    std::vector<std::size_t> inputs;  // earlier nodes
    std::size_t size = 0;             // length of the node's output
  };

  std::vector<Node> nodes;
  std::vector<std::size_t> input_nodes;
  std::vector<std::size_t> output_nodes;

  // Inputs must have the input nodes' sizes (checked by the caller).
  std::vector<Vector> evaluate(const std::vector<Vector>& inputs) const;
};

// Reads the graph of a model file and, with `verify`, runs its test cases.
std::unique_ptr<Graph> read_model(const std::string& json_text, bool verify);

}  // namespace dravo::neural
