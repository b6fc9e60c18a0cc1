"""Expressions from Python: builders, kind tests, values, children and
identity."""
import textwrap

import pytest

import rivoded
import _rivoded as m
from conftest import run_python

DEREF = "InternalError: Error-object passed to deref function"


def fluent(env, name, value_type, parameters=()):
    return m._dravo_fluent_new(env, name, value_type, [], 0, list(parameters), len(parameters))


def test_rational_constants(env):
    half = m.dravo_expr_make_rational_constant(env, 1, 2)
    assert m.dravo_expr_equality(half, m.dravo_expr_make_rational_constant(env, 2, 4)) == 1
    assert m.dravo_expr_equality(half, m.dravo_expr_make_rational_constant_from_float(env, 0.5)) == 1
    assert m._dravo_expr_get_rational_constant(env, m.dravo_expr_make_rational_constant(env, 2, 4)) == [0, 1, 2]
    assert m._dravo_expr_get_rational_constant(env, m.dravo_expr_make_rational_constant(env, 1, -2)) == [0, -1, 2]
    tenth = m.dravo_expr_make_rational_constant_from_float(env, 0.1)
    assert m.dravo_expr_get_anml(tenth) == "3602879701896397/36028797018963968"
    assert m._dravo_expr_get_rational_constant(env, tenth)[2] == 2**55
    with pytest.raises(rivoded.DravoError, match="^Divide by zero.$"):
        m.dravo_expr_make_rational_constant(env, 1, 0)
    with pytest.raises(rivoded.DravoError, match="^An integer constant|^InvalidParameterError: A rational"):
        m._dravo_expr_get_rational_constant(env, m.dravo_expr_make_integer_constant(env, 3))


def test_integer_constants(env):
    assert m._dravo_expr_get_integer_constant(env, m.dravo_expr_make_integer_constant(env, -7)) == [0, -7]
    smallest = m.dravo_expr_make_integer_constant(env, -2**63)
    assert m._dravo_expr_get_integer_constant(env, smallest) == [0, -2**63]
    with pytest.raises(OverflowError,
                       match="in method 'dravo_expr_make_integer_constant', argument 2 of type 'long'"):
        m.dravo_expr_make_integer_constant(env, 2**63)
    with pytest.raises(rivoded.DravoError) as raised:
        m._dravo_expr_get_integer_constant(env, m.dravo_expr_make_rational_constant(env, 3, 1))
    assert str(raised.value) == "InvalidParameterError: An integer constant was expected"


def test_kinds_are_ints(env):
    t = m.dravo_expr_make_true(env)
    conjunction = m.dravo_expr_make_and(env, t, m.dravo_expr_make_false(env))
    assert m.dravo_expr_is_and(env, conjunction) == 1
    assert m.dravo_expr_is_and(env, t) == 0
    assert type(m.dravo_expr_is_and(env, t)) is int
    assert m.dravo_expr_get_boolean_constant(env, t) == 1
    with pytest.raises(rivoded.DravoError, match="^InvalidParameterError: A boolean constant was expected$"):
        m.dravo_expr_get_boolean_constant(env, conjunction)
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_expr_is_and(env, rivoded.dravo_expr())
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_expr_is_le', argument 2 of type 'dravo_expr'"):
        m.dravo_expr_is_le(env, None)


def test_identity(env):
    first, second = m.dravo_expr_make_true(env), m.dravo_expr_make_true(env)
    assert first is not second
    assert m.dravo_expr_equality(first, second) == 1
    assert m.dravo_expr_get_hash(first) == m.dravo_expr_get_hash(second)
    assert m.dravo_expr_equality(rivoded.dravo_expr(), rivoded.dravo_expr()) == 1
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_fluent_equality(rivoded.dravo_fluent(), rivoded.dravo_fluent())


def test_type_checking_refuses_at_once(env):
    t = m.dravo_expr_make_true(env)
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_expr_make_or(env, t, m.dravo_expr_make_integer_constant(env, 1))
    assert str(raised.value).startswith("TypeCheckingError: Found an or having a non-boolean operand: ")
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_expr_make_and', argument 3 of type 'dravo_expr'"):
        m.dravo_expr_make_and(env, t, None)


def test_fluent_references(env):
    robot = m.dravo_user_type_new(env, "Robot")
    ready = fluent(env, "ready", m.dravo_boolean_type(env))
    at = fluent(env, "at", m.dravo_boolean_type(env), [m.dravo_parameter_new("r", robot)])
    instance = m.dravo_instance_new(env, "r1", robot)  # references do not keep it alive
    r1 = m.dravo_expr_make_instance_reference(env, instance)

    bare = m._dravo_expr_make_fluent_reference(env, ready)
    assert m.dravo_expr_get_arity(bare) == 0
    applied = m._dravo_expr_make_fluent_reference(env, at, [r1], 1)
    assert m.dravo_expr_get_anml(applied) == "at(r1)"
    assert m.dravo_fluent_equality(m.dravo_expr_get_fluent(env, applied), at) == 1
    # A sequence without its count passes no arguments.
    with pytest.raises(rivoded.DravoError, match="^TypeCheckingError: "):
        m._dravo_expr_make_fluent_reference(env, at, [r1])
    with pytest.raises(TypeError, match="^Sequence object required$"):
        m._dravo_expr_make_fluent_reference(env, at, None, 0)
    with pytest.raises(TypeError, match="^Invalid type for argument, dravo_expr object expected$"):
        m._dravo_expr_make_fluent_reference(env, at, [at], 1)
    with pytest.raises(TypeError, match=r"_dravo_expr_make_fluent_reference expected at most 4 arguments, got 5"):
        m._dravo_expr_make_fluent_reference(env, at, [r1], 1, 1)
    with pytest.raises(TypeError, match=r"_dravo_expr_make_fluent_reference expected at least 2 arguments, got 1"):
        m._dravo_expr_make_fluent_reference(env)
    with pytest.raises(ValueError):
        m._dravo_expr_make_fluent_reference(env, at, [r1], 2)  # never read past the sequence


def test_children(env):
    total = m.dravo_expr_make_plus(env, m.dravo_expr_make_integer_constant(env, 1),
                                   m.dravo_expr_make_integer_constant(env, 2))
    assert m.dravo_expr_get_arity(total) == 2
    assert m._dravo_expr_get_integer_constant(env, m.dravo_expr_get_child(total, 1)) == [0, 2]
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_expr_get_child(total, 2)
    assert str(raised.value) == "vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)"
    with pytest.raises(TypeError, match="dravo_expr_get_child expected 2 arguments, got 3"):
        m.dravo_expr_get_child(total, 0, 0)


def test_temporal_expressions(env):
    start, end = m.dravo_expr_make_start_anchor(env), m.dravo_expr_make_end_anchor(env)
    interval = m.dravo_expr_make_right_open_interval(env, start, end)
    assert m.dravo_expr_is_right_open_interval(env, interval) == 1
    point = m.dravo_expr_make_point_interval(env, start)
    assert (m.dravo_expr_is_point_interval(env, point), m.dravo_expr_is_closed_interval(env, point)) == (1, 1)
    contains = m.dravo_expr_make_contains_with_label(env, interval, "l")
    assert m.dravo_expr_is_contains(env, contains) == 1
    assert m.dravo_expr_is_contains(env, m.dravo_expr_make_contains(env, interval)) == 1
    with pytest.raises(rivoded.DravoError, match="^TypeCheckingError: Found a containment expression having a non-interval"):
        m.dravo_expr_make_contains_with_duration(env, start, start)
    duration = m.dravo_expr_make_duration_anchor(env)
    bounds = m.dravo_expr_make_closed_interval(env, m.dravo_expr_make_integer_constant(env, 1),
                                               m.dravo_expr_make_integer_constant(env, 3))
    assert m.dravo_expr_is_in_assign(env, m.dravo_expr_make_in_assign(env, duration, bounds)) == 1
    scoped = m.dravo_expr_make_imply(env, m.dravo_expr_make_true(env), m.dravo_expr_make_false(env))
    assert m.dravo_expr_is_imply(env, scoped) == 1


def test_bound_warning_is_logged_on_standard_error():
    code = textwrap.dedent("""
        import rivoded, _rivoded as m
        env = m.dravo_env_new()
        m.dravo_set_logging_level(2)
        level = m._dravo_fluent_new(env, "level", m.dravo_integer_type_lub(env, 0, 10), [], 0, [], 0)
        big = m._dravo_fluent_new(env, "big", m.dravo_integer_type_lub(env, 5, 20), [], 0, [], 0)
        m.dravo_expr_make_assign(env, m._dravo_expr_make_fluent_reference(env, level),
                                 m._dravo_expr_make_fluent_reference(env, big))
        print(m.dravo_env_get_warnings_num(env), m.dravo_env_get_warning(env, 0))
    """)
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    warning = "Assignment operands bounds not compatible: integer [0, 10] and integer [5, 20]"
    assert result.stdout == "1 " + warning + "\n"
    import re
    assert re.fullmatch(r"- \d{4}/\d\d/\d\d \d\d:\d\d:\d\d WARNING: " + re.escape(warning) + "\n",
                        result.stderr), result.stderr


def test_constant_references(env):
    robot = m.dravo_user_type_new(env, "Robot")
    instance = m.dravo_instance_new(env, "r1", robot)
    r1 = m.dravo_expr_make_instance_reference(env, instance)
    size = m._dravo_constant_new(env, "size", m.dravo_integer_type(env), [], 0, [], 0,
                                 m.dravo_function_value_new_default_value(
                                     m.dravo_expr_make_integer_constant(env, 2)))
    weight = m._dravo_constant_new(env, "weight", m.dravo_integer_type(env), [], 0,
                                   [m.dravo_parameter_new("r", robot)], 1, m.dravo_function_value_new())
    bare = m.dravo_expr_make_constant_reference(env, size)
    assert m.dravo_expr_is_constant_reference(env, bare) == 1
    applied = m.dravo_expr_make_constant_reference(env, weight, [r1], 1)
    assert m.dravo_expr_get_anml(applied) == "weight(r1)"
    assert m.dravo_constant_equality(m.dravo_expr_get_constant(env, applied), weight) == 1
    with pytest.raises(rivoded.DravoError, match="^TypeCheckingError: "):
        m.dravo_expr_make_constant_reference(env, weight)
    with pytest.raises(TypeError, match="dravo_expr_make_constant_reference expected at most 4 arguments, got 5"):
        m.dravo_expr_make_constant_reference(env, weight, [r1], 1, 0)
