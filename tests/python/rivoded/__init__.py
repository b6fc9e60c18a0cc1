"""Minimal stand-in for the companion package, for the module's tests only.

The real package lies outside this repository. The module relies on three
things of it, which this stand-in provides: the exception class DravoError,
one proxy class per handle kind registered through the kind's swigregister
entry, and the deleter of the kind as each class's __swig_destroy__.
"""
import _rivoded

HANDLE_KINDS = (
    "dravo_env", "dravo_expr", "dravo_vector_expr", "dravo_action", "dravo_type",
    "dravo_problem", "dravo_fluent", "dravo_constant", "dravo_function_value", "dravo_param",
    "dravo_instance", "dravo_simulated_effect", "dravo_interpretation", "dravo_ttplan",
    "dravo_ttplan_step", "dravo_potplan", "dravo_simulator", "dravo_state",
    "dravo_classical_state", "dravo_potplan_step", "dravo_action_iter", "dravo_fluent_iter",
    "dravo_constant_iter", "dravo_param_iter", "dravo_instance_iter", "dravo_expr_iter",
    "dravo_ttplan_step_iter", "dravo_potplan_step_iter",
)


class DravoError(Exception):
    """A failure reported by the C interface."""


def _proxy_class(kind):
    def __init__(self):
        getattr(_rivoded, kind + "_swiginit")(self, getattr(_rivoded, "new_" + kind)())

    def __repr__(self):
        return "<%s proxy of %r>" % (kind, self.this)

    cls = type(kind, (object,), {
        "__init__": __init__,
        "__repr__": __repr__,
        "__swig_destroy__": getattr(_rivoded, "delete_" + kind),
    })
    getattr(_rivoded, kind + "_swigregister")(cls)
    return cls


PROXY_CLASSES = {kind: _proxy_class(kind) for kind in HANDLE_KINDS}
globals().update(PROXY_CLASSES)
