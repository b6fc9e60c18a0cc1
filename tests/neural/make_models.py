"""Writes the model files of the neural tests into the folder given as argument.

Expected outputs are computed here in plain Python, independently of the
library's evaluator, and embedded as each file's test cases.
"""
import base64
import json
import math
import os
import struct
import sys


def b64(values, parts=1):
    raw = struct.pack("<%df" % len(values), *values)
    text = base64.b64encode(raw).decode("ascii")
    if parts == 1:
        return text
    # Split at multiples of four characters, so each part is whole base64 text.
    step = max(4, (len(text) // parts) // 4 * 4)
    return [text[i:i + step] for i in range(0, len(text), step)]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def dense(x, kernel, bias, units):
    inputs = len(kernel) // units
    return [sum(x[i] * kernel[i * units + u] for i in range(inputs)) + bias[u] for u in range(units)]


def softmax(v):
    m = max(v)
    e = [math.exp(a - m) for a in v]
    return [a / sum(e) for a in e]


ACTIVATIONS = {
    "linear": lambda v: v,
    "relu": lambda v: [max(0.0, a) for a in v],
    "tanh": lambda v: [math.tanh(a) for a in v],
    "sigmoid": lambda v: [1 / (1 + math.exp(-a)) for a in v],
    "hard_sigmoid": lambda v: [min(1.0, max(0.0, 0.2 * a + 0.5)) for a in v],
    "softplus": lambda v: [math.log1p(math.exp(a)) for a in v],
    "softsign": lambda v: [a / (1 + abs(a)) for a in v],
    "selu": lambda v: [1.0507009873554805 * (a if a > 0 else 1.6732632423543772 * (math.exp(a) - 1)) for a in v],
    "elu": lambda v: [a if a > 0 else math.exp(a) - 1 for a in v],
    "softmax": softmax,
    "exponential": lambda v: [math.exp(a) for a in v],
    "swish": lambda v: [a / (1 + math.exp(-a)) for a in v],
}


def layer(kind, name, config=None, inbound=None):
    entry = {"class_name": kind, "name": name, "config": dict(config or {}, name=name)}
    entry["inbound_nodes"] = [[[n, 0, 0, {}] for n in inbound]] if inbound else []
    return entry


def model_file(layers, inputs, outputs, input_shapes, output_shapes, params, tests):
    return {
        "architecture": {"class_name": "Functional",
                         "config": {"layers": layers,
                                    "input_layers": [[n, 0, 0] for n in inputs],
                                    "output_layers": [[n, 0, 0] for n in outputs]}},
        "input_shapes": input_shapes,
        "output_shapes": output_shapes,
        "trainable_params": params,
        "tests": tests,
    }


def tensor(values, shape=None, encode=True):
    return {"shape": shape or [1, 1, 1, 1, len(values)], "values": b64(values) if encode else values}


def dense_bias(bias, expected):
    """Dense 1 -> 1 with zero weight: the output is the bias."""
    return model_file(
        [layer("InputLayer", "in"), layer("Dense", "out", {"units": 1, "activation": "linear"}, ["in"])],
        ["in"], ["out"], [[1, 1, 1, 1, 1]], [[1, 1, 1, 1, 1]],
        {"out": {"weights": b64([0.0]), "bias": b64([bias])}},
        [{"inputs": [tensor([0.7])], "outputs": [tensor([expected])]}])


def activation_model(name, index):
    kernel = [0.3, -0.8, 1.1, 0.5, 0.25, -1.4, -0.6, 0.9, 0.2]
    bias = [0.1, -0.2, 0.05]
    cases = [[0.5, -1.0, 2.0], [-3.0, 0.25, 1.5]]
    encode = index % 2 == 0
    params = {"hidden": {"weights": b64(kernel, parts=3) if encode else kernel,
                         "bias": b64(bias) if encode else bias}}
    tests = [{"inputs": [tensor(x, [3], encode)],
              "outputs": [tensor(ACTIVATIONS[name](dense(x, kernel, bias, 3)), [3], encode)]}
             for x in cases]
    return model_file(
        [layer("InputLayer", "in"), layer("Dense", "hidden", {"units": 3, "activation": name}, ["in"])],
        ["in"], ["hidden"], [[3]], [[3]], params, tests)


def every_layer_model():
    """One functional graph that passes through every layer kind."""
    k1 = [0.2, -0.5, 0.7, 0.1, 0.4, -0.3, -0.6, 0.8, 0.5, 0.3, -0.2, 0.9]
    b1 = [0.05, -0.1, 0.2]
    k2 = [-0.4, 0.6, 0.1, 0.3, -0.7, 0.2, 0.5, 0.5, -0.1, 0.2, 0.3, -0.6]
    b2 = [0.0, 0.1, -0.05]
    gamma, beta, mean, var, eps = [1.2, 0.8, 1.0], [0.1, -0.2, 0.0], [0.3, 0.1, -0.2], [0.5, 2.0, 1.0], 0.001
    alpha = [0.1, 0.25, 0.5]
    k3 = [0.1 * (i % 5) - 0.2 for i in range(9)]
    b3 = [0.3]

    def run(x):
        d1 = [max(0.0, a) for a in dense(x, k1, b1, 3)]
        bn = [gamma[i] * (d1[i] - mean[i]) / math.sqrt(var[i] + eps) + beta[i] for i in range(3)]
        lr = [a if a > 0 else 0.1 * a for a in bn]
        d2 = [math.tanh(a) for a in dense(x, k2, b2, 3)]
        pr = [d2[i] if d2[i] > 0 else alpha[i] * d2[i] for i in range(3)]
        add = [a + b for a, b in zip(lr, pr)]
        sub = [a - b for a, b in zip(lr, pr)]
        mul = [a * b for a, b in zip(lr, pr)]
        avg = [(a + b + c) / 3 for a, b, c in zip(lr, pr, add)]
        mx = [max(a, b) for a, b in zip(sub, mul)]
        cat = add + avg + mx
        elu = [a if a > 0 else 0.5 * (math.exp(a) - 1) for a in cat]
        relu = [1.5 if a >= 1.5 else (a if a >= 0.05 else 0.1 * (a - 0.05)) for a in elu]
        sm = softmax(relu)
        return dense(sm, k3, b3, 1)

    layers = [
        layer("InputLayer", "in", {"batch_input_shape": [None, 4]}),
        layer("Dense", "d1", {"units": 3, "activation": "relu"}, ["in"]),
        layer("BatchNormalization", "bn", {"epsilon": eps}, ["d1"]),
        layer("LeakyReLU", "lr", {"alpha": 0.1}, ["bn"]),
        layer("Dense", "d2", {"units": 3, "activation": "tanh"}, ["in"]),
        layer("PReLU", "pr", {}, ["d2"]),
        layer("Add", "add", {}, ["lr", "pr"]),
        layer("Subtract", "sub", {}, ["lr", "pr"]),
        layer("Multiply", "mul", {}, ["lr", "pr"]),
        layer("Average", "avg", {}, ["lr", "pr", "add"]),
        layer("Maximum", "mx", {}, ["sub", "mul"]),
        layer("Concatenate", "cat", {"axis": -1}, ["add", "avg", "mx"]),
        layer("Dropout", "drop", {"rate": 0.5}, ["cat"]),
        layer("Flatten", "flat", {}, ["drop"]),
        layer("Reshape", "shape", {"target_shape": [9]}, ["flat"]),
        layer("ELU", "elu", {"alpha": 0.5}, ["shape"]),
        layer("ReLU", "relu", {"max_value": 1.5, "negative_slope": 0.1, "threshold": 0.05}, ["elu"]),
        layer("Activation", "soft", {"activation": "softmax"}, ["relu"]),
        layer("GaussianNoise", "noise", {"stddev": 0.1}, ["soft"]),
        layer("Dense", "out", {"units": 1, "activation": "linear"}, ["noise"]),
    ]
    params = {
        "d1": {"weights": b64(k1), "bias": b64(b1)},
        "bn": {"gamma": gamma, "beta": beta, "moving_mean": mean, "moving_variance": var},
        "d2": {"weights": b64(k2, parts=4), "bias": b64(b2)},
        "pr": {"alpha": alpha},
        "out": {"weights": k3, "bias": b3},
    }
    cases = [[0.5, -1.0, 2.0, 0.3], [-2.0, 1.5, 0.0, -0.7], [3.0, 2.0, 1.0, 0.5]]
    tests = [{"inputs": [tensor(x, [4])], "outputs": [tensor(run(x), [1])]} for x in cases]
    model = model_file(layers, ["in"], ["out"], [[4]], [[1]], params, tests)
    return model, {"inputs": cases, "outputs": [run(x) for x in cases]}


def keras3_model():
    """Connections written as the later writers do: call arguments with tensor histories."""
    def call(*names):
        return [{"args": [[{"class_name": "__keras_tensor__",
                            "config": {"shape": [None, 2], "keras_history": [n, 0, 0]}} for n in names]],
                 "kwargs": {}}]
    layers = [
        {"class_name": "InputLayer", "name": "x", "config": {"batch_shape": [None, 2], "name": "x"}, "inbound_nodes": []},
        {"class_name": "Dense", "name": "a", "config": {"units": 2, "activation": "relu"}, "inbound_nodes": call("x")},
        {"class_name": "Dense", "name": "b", "config": {"units": 1, "activation": "linear", "use_bias": False},
         "inbound_nodes": call("x")},
        {"class_name": "Concatenate", "name": "c", "config": {"axis": -1}, "inbound_nodes": call("a", "b")},
    ]
    ka, ba, kb = [1.0, -1.0, 0.5, 2.0], [0.0, 0.5], [0.25, -0.75]
    x = [1.0, -2.0]
    out = [max(0.0, a) for a in dense(x, ka, ba, 2)] + dense(x, kb, [0.0], 1)
    return {
        "architecture": {"class_name": "Functional",
                         "config": {"layers": layers, "input_layers": [["x", 0, 0]], "output_layers": [["c", 0, 0]]}},
        "input_shapes": [[2]], "output_shapes": [[3]],
        "trainable_params": {"a": {"weights": ka, "bias": ba}, "b": {"weights": kb}},
        "tests": [{"inputs": [tensor(x, [2])], "outputs": [tensor(out, [3])]}],
    }


def sequential_model():
    layers = [{"class_name": "Dense", "config": {"name": "first", "units": 2, "activation": "relu",
                                                  "batch_input_shape": [None, 2]}},
              {"class_name": "Dense", "config": {"name": "second", "units": 1, "activation": "sigmoid"}}]
    k1, b1, k2, b2 = [0.5, -1.0, 1.5, 0.25], [0.1, 0.2], [2.0, -1.0], [0.0]
    x = [0.4, 0.6]
    h = [max(0.0, a) for a in dense(x, k1, b1, 2)]
    y = [1 / (1 + math.exp(-a)) for a in dense(h, k2, b2, 1)]
    return {"architecture": {"class_name": "Sequential", "config": {"layers": layers}},
            "trainable_params": {"first": {"weights": k1, "bias": b1}, "second": {"weights": k2, "bias": b2}},
            "tests": [{"inputs": [tensor(x, [2])], "outputs": [tensor(y, [1])]}]}


def broken_models():
    """Files the reader must refuse, each with a text its message contains."""
    good = dense_bias(0.25, 0.25)
    cases = {}

    def variant(name, change, message):
        model = json.loads(json.dumps(good))
        change(model)
        cases[name] = (model, message)

    layers = lambda m: m["architecture"]["config"]["layers"]
    variant("unknown_layer", lambda m: layers(m)[1].update(class_name="Conv2D"), "unknown layer type: Conv2D")
    variant("unknown_activation", lambda m: layers(m)[1]["config"].update(activation="mish"),
            "unknown activation type: mish")
    def units(count, weights, bias):
        def change(m):
            layers(m)[1]["config"].update(units=count)
            m["trainable_params"]["out"].update(weights=weights, bias=bias)
        return change
    variant("weight_count", units(2, [1.0, 2.0, 3.0], [0.0, 0.0]), "3 weights for 2 units")
    variant("bias_count", units(2, [1.0, 2.0], [0.0]), "1 biases for 2 units")
    variant("input_count", units(1, [1.0, 2.0], [0.0]), "expects 2 inputs")
    variant("bad_base64", lambda m: m["trainable_params"]["out"].update(bias="@@@@"), "invalid base64 data")
    variant("ragged_floats", lambda m: m["trainable_params"]["out"].update(bias="AAAA"),
            "not a whole number of floats")
    variant("missing_bias", lambda m: m["trainable_params"]["out"].pop("bias"), "has no parameter 'bias'")
    variant("unknown_inbound", lambda m: layers(m)[1].update(inbound_nodes=[[["nowhere", 0, 0, {}]]]),
            "unknown layer 'nowhere'")
    variant("shape_values", lambda m: m["tests"][0]["inputs"][0].update(shape=[1, 1, 1, 1, 2]),
            "has 1 values for its shape of 2")
    variant("huge_shape", lambda m: m.update(input_shapes=[[1 << 20, 1 << 20, 1 << 20]]), "too large")
    variant("wrong_output_shape", lambda m: m.update(output_shapes=[[2]]), "does not have its declared shape")
    variant("off_by_2e-4", lambda m: m["tests"][0]["outputs"][0].update(values=b64([0.25 + 2e-4])),
            "fails its test 0")
    variant("no_architecture", lambda m: m.pop("architecture"), "has no 'architecture'")
    variant("layers_not_list", lambda m: m["architecture"]["config"].update(layers=7), "has no layers")
    variant("class_name_number", lambda m: layers(m)[1].update(class_name=3), "class name is not a text")

    def cycle(m):
        layers(m).append(layer("Add", "p", {}, ["out", "q"]))
        layers(m).append(layer("Add", "q", {}, ["p", "out"]))
        m["architecture"]["config"]["output_layers"] = [["q", 0, 0]]
        m.pop("output_shapes")
        m.pop("tests")
    variant("cycle", cycle, "cycle")

    def add_sizes(m):
        layers(m).append(layer("Dense", "two", {"units": 2}, ["in"]))
        layers(m).append(layer("Add", "sum", {}, ["out", "two"]))
        m["trainable_params"]["two"] = {"weights": [1.0, 1.0], "bias": [0.0, 0.0]}
        m["architecture"]["config"]["output_layers"] = [["sum", 0, 0]]
        m.pop("output_shapes")
        m.pop("tests")
    variant("add_sizes", add_sizes, "joins inputs of different sizes")
    variant("shared_layer", lambda m: layers(m)[1].update(inbound_nodes=[[["in", 0, 0, {}]], [["in", 0, 0, {}]]]),
            "shared")
    return cases


def main(folder):
    os.makedirs(folder, exist_ok=True)

    def write(name, content):
        with open(os.path.join(folder, name), "w") as out:
            json.dump(content, out)

    write("dense_bias.json", dense_bias(0.25, 0.25))
    write("dense_bias_near.json", dense_bias(0.25, 0.25 + 5e-5))
    write("dense_zero.json", dense_bias(0.0, 0.0))
    write("dense_three.json", dense_bias(3.0, 3.0))
    for index, name in enumerate(sorted(ACTIVATIONS)):
        write("activation_%s.json" % name, activation_model(name, index))
    model, expected = every_layer_model()
    write("every_layer.json", model)
    write("every_layer_expected.json", expected)
    write("keras3.json", keras3_model())
    write("sequential.json", sequential_model())
    errors = {}
    for name, (model, message) in broken_models().items():
        write("broken_%s.json" % name, model)
        errors["broken_%s.json" % name] = message
    with open(os.path.join(folder, "broken_truncated.json"), "w") as out:
        out.write(json.dumps(dense_bias(0.25, 0.25))[:40])
    errors["broken_truncated.json"] = "malformed model file"
    write("errors.json", errors)


if __name__ == "__main__":
    main(sys.argv[1])
