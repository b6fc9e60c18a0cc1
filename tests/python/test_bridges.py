"""The trampolines that let Python callables serve as heuristics and simulated
effects, driven by the probe module the way a planner drives them."""
import gc
import textwrap

import pytest

import rivoded
import _rivoded_probe as probe
from conftest import run_python


def test_heuristic_values_are_converted_to_floats():
    assert probe.py_dravo_probe_heuristic(lambda state, interpretation: 3, 2) == 6.0
    assert probe.py_dravo_probe_heuristic(lambda state, interpretation: -1, 1) == -1.0


def test_callable_receives_views_of_the_registered_classes():
    seen = []

    def heuristic(state, interpretation):
        seen.append((type(state), type(interpretation), state.this.own()))
        assert probe.dravo_probe_state_value(state) == 42
        probe.delete_dravo_classical_state(state)  # a view owns nothing: no effect
        assert probe.dravo_probe_state_value(state) == 42
        return 0

    probe.py_dravo_probe_heuristic(heuristic, 1)
    assert seen == [(rivoded.dravo_classical_state, rivoded.dravo_interpretation, False)]


def test_a_kept_view_fails_cleanly_after_the_call():
    kept = []
    probe.py_dravo_probe_heuristic(lambda state, interpretation: kept.append(state) or 0, 1)
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_probe_state_value'"):
        probe.dravo_probe_state_value(kept[0])


def test_views_made_by_the_caller_fail_with_the_deref_message():
    # Run apart: a view used without callback data would end the interpreter.
    result = run_python(textwrap.dedent("""
        import rivoded, _rivoded as m
        env = m.dravo_env_new()
        calls = [
            lambda: m.dravo_vector_get_expr(m.new_dravo_vector_expr(), 0),
            lambda: m.dravo_vector_get_expr(rivoded.dravo_vector_expr(), 3),
            lambda: m.dravo_vector_add_expr(rivoded.dravo_vector_expr(),
                                            m.dravo_expr_make_true(env)),
        ]
        for call in calls:
            try:
                call()
                print("accepted")
            except rivoded.DravoError as error:
                print(error)
    """))
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "InternalError: Error-object passed to deref function"] * 3


def test_raising_callable_stops_python_and_raises_from_the_entry():
    calls = []

    def heuristic(state, interpretation):
        calls.append(1)
        if len(calls) == 2:
            raise KeyError("boom")
        return 1.0

    with pytest.raises(KeyError, match="boom"):
        probe.py_dravo_probe_heuristic(heuristic, 5)
    assert len(calls) == 2
    # Nothing stays kept: the next call runs normally.
    assert probe.py_dravo_probe_heuristic(lambda s, i: 2, 1) == 2.0


def test_non_number_result_is_kept_as_the_error():
    with pytest.raises(TypeError):
        probe.py_dravo_probe_heuristic(lambda state, interpretation: "three", 3)


def test_handle_result_of_an_entry_whose_callable_failed_is_released():
    def heuristic(state, interpretation):
        raise RuntimeError("no score")

    # The environment's deleter is an entry of the same module, which must not
    # take the kept exception while the result is released.
    class Env:
        __swig_destroy__ = probe.delete_dravo_env

    probe.dravo_env_swigregister(Env)
    try:
        with pytest.raises(RuntimeError, match="no score"):
            probe.py_dravo_probe_env_after_heuristic(heuristic)
    finally:
        rivoded._rivoded.dravo_env_swigregister(rivoded.dravo_env)


def test_none_callable_is_refused():
    with pytest.raises(TypeError) as raised:
        probe.py_dravo_probe_heuristic(None, 1)
    assert str(raised.value) == ("in method 'py_dravo_probe_heuristic', argument 1: "
                                 "a callable is required, not None")


def test_simulated_effect_callable_gets_four_views():
    seen = []

    def effect(state, interpretation, arguments, output):
        seen.append([type(view).__name__ for view in (state, interpretation, arguments, output)])
        return "ignored"

    assert probe.py_dravo_probe_effect(effect, 2) == 2
    assert seen == [["dravo_classical_state", "dravo_interpretation", "dravo_vector_expr",
                     "dravo_vector_expr"]] * 2


def test_raising_effect_is_raised_once_after_the_call():
    calls = []

    def effect(*views):
        calls.append(1)
        raise ValueError("bad effect")

    with pytest.raises(ValueError, match="bad effect"):
        probe.py_dravo_probe_effect(effect, 3)
    assert calls == [1]


def test_nested_failure_is_raised_in_the_inner_callable_first():
    outer_saw = []

    def inner(state, interpretation):
        raise LookupError("inner")

    def outer(state, interpretation):
        try:
            probe.py_dravo_probe_heuristic(inner, 1)
        except LookupError as error:
            outer_saw.append(str(error))
        return 5

    assert probe.py_dravo_probe_heuristic(outer, 2) == 10.0
    assert outer_saw == ["inner", "inner"]


def test_views_and_arguments_are_released():
    gc.collect()
    before = len(gc.get_objects())
    for _ in range(1000):
        probe.py_dravo_probe_heuristic(lambda state, interpretation: 1, 1)
    gc.collect()
    assert len(gc.get_objects()) - before < 50
