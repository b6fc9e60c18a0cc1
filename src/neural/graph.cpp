/*
 * Evaluates the graph in one forward pass. values holds one vector per node, and the input nodes
 * are filled from the arguments in input_nodes order. Every other node then reads its already
 * computed inputs by index, so correctness rests on the reader having placed each node after its
 * sources.
 */
#include "neural/graph.hpp"

namespace dravo::neural {

std::vector<Vector> Graph::evaluate(const std::vector<Vector>& inputs) const {
  std::vector<Vector> values(nodes.size());
  for (std::size_t i = 0; i < input_nodes.size(); ++i) values[input_nodes[i]] = inputs[i];
  std::vector<const Vector*> arguments;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const Node& node = nodes[n];
    if (node.inputs.empty()) continue;  // an input, already set
    arguments.clear();
    for (std::size_t from : node.inputs) arguments.push_back(&values[from]);
    // The layer gets pointers into values. Those vectors are const and may feed later nodes too.
    values[n] = node.layer->apply(arguments);
  }
  std::vector<Vector> outputs;
  outputs.reserve(output_nodes.size());
  for (std::size_t n : output_nodes) outputs.push_back(values[n]);
  return outputs;
}

}  // namespace dravo::neural
