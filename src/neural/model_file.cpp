// Reading a model file into a graph. The file is outside input: every size it
// declares is checked against the data before anything is allocated or
// indexed, and any JSON error becomes a ModelError.

#include <cmath>
#include <map>
#include <set>

#include "neural/float_data.hpp"
#include "neural/graph.hpp"
#include "neural/layer_description.hpp"

namespace dravo::neural {

namespace {

using nlohmann::json;

// Largest tensor a model may declare, in values.
constexpr std::size_t max_values = std::size_t{1} << 28;

// The message names where the key was expected. Indexing the const object after the contains check
// only reads it.
const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) fail(where + " has no '" + key + "'");
  return object[key];
}

// Values of a shape such as [1, 1, 1, 1, N], [N] or [null, N].
std::size_t shape_size(const json& shape) {
  // Null dimensions, such as the batch one, are skipped, so [null, 8] and [1, 1, 1, 1, 8] both
  // give 8. A zero dimension makes the size 0.
  if (!shape.is_array()) fail("a shape is not a list of sizes");
  std::size_t size = 1;
  for (const auto& dim : shape) {
    if (dim.is_null()) continue;
    if (!dim.is_number_integer() || dim.get<long long>() < 0) fail("a shape has a bad size");
    auto d = static_cast<std::size_t>(dim.get<long long>());
    // The test runs before each multiplication, so the product never exceeds max_values and cannot
    // overflow.
    if (d != 0 && size > max_values / d) fail("a shape is too large");
    size *= d;
  }
  return size;
}

// A tensor of the tests: {"shape": ..., "values": ...}.
Vector read_tensor(const json& tensor, const std::string& what) {
  std::size_t size = shape_size(member(tensor, "shape", what));
  std::vector<float> values = read_floats(member(tensor, "values", what), what);
  // The declared shape and the number of values must agree exactly.
  if (values.size() != size) {
    fail(what + " has " + std::to_string(values.size()) + " values for its shape of " +
         std::to_string(size));
  }
  return Eigen::Map<const Vector>(values.data(), static_cast<Eigen::Index>(values.size()));
}

// Names of the layers a layer reads, from either form of `inbound_nodes`:
// [[[name, node, tensor, {...}], ...]] or [{"args": [keras tensors], ...}].
void collect_inbound(const json& node, std::vector<std::string>& names) {
  if (node.is_array()) {
    // An array whose first element is a string is one connection entry, and only its first
    // element, the layer name, is taken. Other arrays are searched element by element.
    if (!node.empty() && node.front().is_string()) {
      names.push_back(node.front().get<std::string>());
      return;
    }
    for (const auto& element : node) collect_inbound(element, names);
  } else if (node.is_object()) {
    // An object whose config holds keras_history is a tensor, and the first element of that
    // history names its source layer.
    if (node.contains("config") && node["config"].is_object() &&
        node["config"].contains("keras_history")) {
      const auto& history = node["config"]["keras_history"];
      if (!history.is_array() || history.empty() || !history.front().is_string()) {
        fail("a layer input has a bad history");
      }
      names.push_back(history.front().get<std::string>());
      return;
    }
    // Any other object is searched through all its values, which reaches tensors inside args.
    for (const auto& [key, element] : node.items()) collect_inbound(element, names);
  }
}

std::vector<std::string> layer_names(const json& list, const char* what) {
  std::vector<std::string> names;
  if (!list.is_array()) fail(std::string("'") + what + "' is not a list");
  // The input and output layer lists use the same entry forms, so the same search reads them.
  collect_inbound(list, names);
  return names;
}

// has_inbound records whether the file gave connections at all. inbound may instead be filled
// later by chain_sequentially.
struct ParsedLayer {
  LayerDescription description;
  std::vector<std::string> inbound;
  bool has_inbound = false;
};

ParsedLayer parse_layer(const json& layer, const json& params) {
  ParsedLayer parsed;
  if (!layer.is_object()) fail("a layer is not an object");
  const json& kind = member(layer, "class_name", "a layer");
  if (!kind.is_string()) fail("a layer's class name is not a text");
  parsed.description.kind = kind.get<std::string>();
  // config defaults to an empty object when absent.
  parsed.description.config = layer.value("config", json::object());
  // A top-level name wins over config.name, and a layer with neither is refused.
  if (layer.contains("name") && layer["name"].is_string()) {
    parsed.description.name = layer["name"].get<std::string>();
  } else if (parsed.description.config.is_object() && parsed.description.config.contains("name") &&
             parsed.description.config["name"].is_string()) {
    parsed.description.name = parsed.description.config["name"].get<std::string>();
  } else {
    fail("a layer of type " + parsed.description.kind + " has no name");
  }
  // An empty inbound_nodes counts as none and leaves has_inbound false.
  if (layer.contains("inbound_nodes") && !layer["inbound_nodes"].empty()) {
    const json& nodes = layer["inbound_nodes"];
    if (!nodes.is_array()) fail("layer '" + parsed.description.name + "': bad inbound nodes");
    // More than one entry means the layer is called more than once in the model.
    if (nodes.size() > 1)
      fail("layer '" + parsed.description.name + "' is shared, which is not supported");
    collect_inbound(nodes, parsed.inbound);
    parsed.has_inbound = true;
  }
  // Parameters are found by layer name. A layer without an entry has none, and a maker that asks
  // for one fails in param.
  if (params.is_object() && params.contains(parsed.description.name)) {
    const json& own = params[parsed.description.name];
    if (!own.is_object())
      fail("parameters of layer '" + parsed.description.name + "' are not an object");
    for (const auto& [key, data] : own.items()) {
      // Every parameter listed for the layer is decoded now, whether or not its kind uses it.
      parsed.description.params[key] =
          read_floats(data, "parameter '" + key + "' of layer '" + parsed.description.name + "'");
    }
  }
  return parsed;
}

// Input size of an input layer, from the file's input shapes or its own config.
std::size_t input_size(const json& shapes, std::size_t index, const LayerDescription& description) {
  // With file-level shapes, the input's position in the input list selects its shape, not its
  // position among the layers.
  if (shapes.is_array()) {
    if (index >= shapes.size()) fail("the model declares too few input shapes");
    return shape_size(shapes[index]);
  }
  // Otherwise the layer's own config is tried under either key.
  for (const char* key : {"batch_input_shape", "batch_shape"}) {
    if (description.config.is_object() && description.config.contains(key))
      return shape_size(description.config[key]);
  }
  fail("input layer '" + description.name + "' has no shape");
}

class GraphBuilder {
 public:
  GraphBuilder(const json& file) : file_(file) {}

  std::unique_ptr<Graph> build() {
    const json& architecture = member(file_, "architecture", "the model file");
    // Layers may sit under architecture.config or directly under architecture.
    const json& body = architecture.contains("config") && architecture["config"].is_object() &&
                               architecture["config"].contains("layers")
                           ? architecture["config"]
                           : architecture;
    const json& layers = member(body, "layers", "the architecture");
    if (!layers.is_array() || layers.empty()) fail("the architecture has no layers");
    // A copy of the parameters, or an empty object when the file has none.
    const json params = file_.value("trainable_params", json::object());
    for (const auto& layer : layers) add(parse_layer(layer, params));
    // Connections are inferred only when no layer lists any. A file where some layers are
    // connected leaves the others without inputs.
    if (std::none_of(parsed_.begin(), parsed_.end(), [](auto& p) { return p.has_inbound; })) {
      chain_sequentially();
    }
    // Without explicit lists, the first InputLayer is the input and the last listed layer is the
    // output.
    std::vector<std::string> inputs = body.contains("input_layers")
                                          ? layer_names(body["input_layers"], "input_layers")
                                          : first_inputs();
    std::vector<std::string> outputs =
        body.contains("output_layers") ? layer_names(body["output_layers"], "output_layers")
                                       : std::vector<std::string>{parsed_.back().description.name};
    // order needs every layer added first. check_output_shapes reads output_nodes, so it must
    // follow order.
    order(inputs, outputs);
    check_output_shapes();
    return std::move(graph_);
  }

 private:
  void add(ParsedLayer layer) {
    // Names key both connections and parameters, so a duplicate is refused.
    if (!index_.emplace(layer.description.name, parsed_.size()).second) {
      fail("two layers are named '" + layer.description.name + "'");
    }
    parsed_.push_back(std::move(layer));
  }

  // A model listed without connections reads each layer from the one before.
  void chain_sequentially() {
    // A list that starts with a computing layer gets an InputLayer in front, which takes the first
    // layer's config for its shape. Every position shifts by one, so index_ is rebuilt.
    if (parsed_.front().description.kind != "InputLayer") {
      ParsedLayer input;
      input.description.kind = "InputLayer";
      input.description.name = "input (implicit)";
      input.description.config = parsed_.front().description.config;  // may hold batch_input_shape
      parsed_.insert(parsed_.begin(), std::move(input));
      index_.clear();
      for (std::size_t i = 0; i < parsed_.size(); ++i) index_[parsed_[i].description.name] = i;
    }
    // Each layer after the first reads only the layer before it.
    for (std::size_t i = 1; i < parsed_.size(); ++i) {
      parsed_[i].inbound = {parsed_[i - 1].description.name};
    }
  }

  std::vector<std::string> first_inputs() const {
    for (const auto& layer : parsed_) {
      if (layer.description.kind == "InputLayer") return {layer.description.name};
    }
    fail("the model has no input layer");
  }

  std::size_t find(const std::string& name) const {
    auto found = index_.find(name);
    if (found == index_.end()) fail("unknown layer '" + name + "'");
    return found->second;
  }

  // Places every layer the outputs need after the layers it reads, depth first
  // with an explicit stack; a layer met again while open closes a cycle.
  void order(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    graph_ = std::make_unique<Graph>();
    const json shapes = file_.contains("input_shapes") ? file_["input_shapes"] : json();
    // placed maps a layer to its node index, or -1 while it is unplaced. open marks the layers on
    // the current search path.
    std::vector<long> placed(parsed_.size(), -1);
    std::vector<char> open(parsed_.size(), 0);
    // Inputs are placed first, in their listed order, so input_nodes[i] matches input shape i and
    // the caller's i-th input.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::size_t at = find(inputs[i]);
      if (parsed_[at].description.kind != "InputLayer")
        fail("layer '" + inputs[i] + "' is not an input");
      if (placed[at] >= 0) fail("input '" + inputs[i] + "' is listed twice");
      placed[at] = static_cast<long>(graph_->nodes.size());
      graph_->input_nodes.push_back(graph_->nodes.size());
      graph_->nodes.push_back({make_layer(parsed_[at].description),
                               {},
                               input_size(shapes, i, parsed_[at].description)});
    }
    for (const auto& name : outputs) {
      // Each stack entry pairs a layer with the index of the next inbound layer to visit.
      std::vector<std::pair<std::size_t, std::size_t>> stack{{find(name), 0}};
      while (!stack.empty()) {
        // at and next refer into the stack, so neither may be used after a push_back.
        auto& [at, next] = stack.back();
        const ParsedLayer& layer = parsed_[at];
        // A layer already placed, such as an ancestor shared by several outputs, is popped without
        // further work.
        if (placed[at] >= 0) {
          stack.pop_back();
          continue;
        }
        // An unplaced layer without connections cannot be computed. This includes an InputLayer
        // missing from the input list.
        if (layer.inbound.empty()) fail("layer '" + layer.description.name + "' has no input");
        open[at] = 1;
        if (next < layer.inbound.size()) {
          std::size_t from = find(layer.inbound[next++]);
          // Reaching a layer that is still open means it depends on itself.
          if (open[from])
            fail("the layers form a cycle at '" + parsed_[from].description.name + "'");
          if (placed[from] < 0) stack.push_back({from, 0});
          continue;
        }
        // All inbound layers are placed by now, so this node comes after every node it reads.
        place(at, placed);
        open[at] = 0;
        stack.pop_back();
      }
      // An output listed twice gets the same node twice.
      graph_->output_nodes.push_back(static_cast<std::size_t>(placed[find(name)]));
    }
  }

  void place(std::size_t at, std::vector<long>& placed) {
    const ParsedLayer& layer = parsed_[at];
    // Reached only by an InputLayer that has connections, such as one in the middle of a chained
    // list.
    if (layer.description.kind == "InputLayer")
      fail("input layer '" + layer.description.name + "' is not listed as an input");
    Graph::Node node;
    std::vector<std::size_t> sizes;
    for (const auto& from : layer.inbound) {
      auto n = static_cast<std::size_t>(placed[find(from)]);
      node.inputs.push_back(n);
      sizes.push_back(graph_->nodes[n].size);
    }
    node.layer = make_layer(layer.description);
    // output_size checks the input sizes and throws on a mismatch, so sizes are validated as the
    // graph grows.
    node.size = node.layer->output_size(sizes);
    placed[at] = static_cast<long>(graph_->nodes.size());
    graph_->nodes.push_back(std::move(node));
  }

  void check_output_shapes() const {
    // Output shapes are optional. When given, there must be one per output, and each must match
    // the computed size.
    if (!file_.contains("output_shapes")) return;
    const json& shapes = file_["output_shapes"];
    if (!shapes.is_array() || shapes.size() != graph_->output_nodes.size()) {
      fail("the output shapes do not match the outputs");
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (shape_size(shapes[i]) != graph_->nodes[graph_->output_nodes[i]].size) {
        fail("output " + std::to_string(i) + " does not have its declared shape");
      }
    }
  }

  const json& file_;
  std::vector<ParsedLayer> parsed_;
  std::map<std::string, std::size_t> index_;
  std::unique_ptr<Graph> graph_;
};

std::vector<Vector> read_tensors(const json& list, std::size_t count, const std::string& what) {
  // The number of tensors must equal the model's input or output count.
  if (!list.is_array() || list.size() != count) {
    fail(what + " do not match the model's " + std::to_string(count));
  }
  std::vector<Vector> tensors;
  for (std::size_t i = 0; i < count; ++i) tensors.push_back(read_tensor(list[i], what));
  return tensors;
}

void run_tests(const Graph& graph, const json& tests) {
  if (!tests.is_array()) fail("the model's tests are not a list");
  for (std::size_t t = 0; t < tests.size(); ++t) {
    std::string name = "test " + std::to_string(t);
    auto inputs =
        read_tensors(member(tests[t], "inputs", name), graph.input_nodes.size(), name + " inputs");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Sizes are checked here because Graph::evaluate assumes them.
      if (static_cast<std::size_t>(inputs[i].size()) != graph.nodes[graph.input_nodes[i]].size) {
        fail(name + " input " + std::to_string(i) + " has the wrong size");
      }
    }
    auto expected = read_tensors(member(tests[t], "outputs", name), graph.output_nodes.size(),
                                 name + " outputs");
    auto outputs = graph.evaluate(inputs);
    for (std::size_t o = 0; o < outputs.size(); ++o) {
      if (outputs[o].size() != expected[o].size()) {
        fail(name + " output " + std::to_string(o) + " has the wrong size");
      }
      for (Eigen::Index v = 0; v < outputs[o].size(); ++v) {
        float got = outputs[o][v], want = expected[o][v];
        // The test is negated so that a NaN output, which compares false, also fails. For a target
        // of 0.5, 0.50005 passes and 0.5002 fails.
        if (!(std::fabs(got - want) <= Model::test_tolerance)) {
          fail("the model fails its " + name + ": output " + std::to_string(o) + " value " +
               std::to_string(v) + " is " + std::to_string(got) + ", expected " +
               std::to_string(want));
        }
      }
    }
  }
}

}  // namespace

std::unique_ptr<Graph> read_model(const std::string& json_text, bool verify) {
  try {
    // JSON errors, from parsing or from a wrong-type access while building, are rethrown below as
    // ModelError. ModelErrors pass through unchanged.
    json file = json::parse(json_text);
    if (!file.is_object()) fail("the model file is not a JSON object");
    auto graph = GraphBuilder(file).build();
    // Tests run only with verify set, and only when the file has them.
    if (verify && file.contains("tests")) run_tests(*graph, file["tests"]);
    return graph;
  } catch (const json::exception& error) {
    throw ModelError(std::string("malformed model file: ") + error.what());
  }
}

}  // namespace dravo::neural
