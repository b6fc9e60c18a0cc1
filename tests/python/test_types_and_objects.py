"""Types, user types, parameters, fluents, constants, function values and
simulated effects from Python."""
import pytest

import rivoded
import _rivoded as m
from problem_support import walk

DEREF = "InternalError: Error-object passed to deref function"


def raises_dravo(text):
    return pytest.raises(rivoded.DravoError, match="^" + text.replace("(", r"\(").replace(")", r"\)")
                         .replace("[", r"\[").replace("]", r"\]").replace(".", r"\.") + "$")


def test_bounded_types_are_one_object(env):
    first = m.dravo_integer_type_lub(env, 0, 10)
    second = m.dravo_integer_type_lub(env, 0, 10)
    assert m.dravo_type_equality(first, second) == 1
    assert m.dravo_type_get_hash(first) == m.dravo_type_get_hash(second)
    assert m.dravo_type_get_name(first) == "integer [0, 10]"
    with pytest.raises(OverflowError, match="in method 'dravo_integer_type_lub', argument 3 of type 'int'"):
        m.dravo_integer_type_lub(env, 0, 2**31)
    with pytest.raises(OverflowError, match="in method 'dravo_rational_type_lb', argument 2 of type 'float'"):
        m.dravo_rational_type_lb(env, 1e39)


def test_rational_bounds_pass_through_single_precision(env):
    assert m._dravo_type_get_rational_lower_bound(m.dravo_rational_type_lb(env, 0.5)) == [0, 1, 2]
    status, numerator, denominator = m._dravo_type_get_rational_lower_bound(
        m.dravo_rational_type_lb(env, 0.1))
    assert (status, denominator) == (0, 2**27)
    assert numerator != denominator // 10


def test_integer_bounds(env):
    assert m._dravo_type_get_integer_lower_bound(m.dravo_integer_type_lb(env, -3)) == [0, -3]
    assert m._dravo_type_get_integer_upper_bound(m.dravo_integer_type_lub(env, 0, 7)) == [0, 7]
    with raises_dravo("The given type is not an integer!"):
        m._dravo_type_get_integer_lower_bound(m.dravo_rational_type(env))
    with raises_dravo("InvalidParameterError: No lower bound exists."):
        m._dravo_type_get_integer_lower_bound(m.dravo_integer_type_ub(env, 4))
    assert m.dravo_type_has_lower_bound(m.dravo_boolean_type(env)) == 0


def test_user_types(env):
    robot = m.dravo_user_type_new(env, "Robot")
    charge = m._dravo_fluent_new(env, "charge", m.dravo_boolean_type(env), [], 0, [], 0)
    assert m.dravo_user_type_add_fluent(robot, charge) == 0
    with raises_dravo("RedefinitionError: Name 'charge' already defined in this scope"):
        m.dravo_user_type_add_fluent(robot, charge)
    with raises_dravo("InvalidParameterError: The given type is not a user type: integer"):
        m.dravo_user_type_add_fluent(m.dravo_integer_type(env), charge)
    machine = m.dravo_user_type_new(env, "Machine")
    assert m.dravo_user_type_add_base_type(robot, machine) == 0
    assert m.dravo_user_type_add_base_type(robot, machine) == 0
    with raises_dravo("InvalidParameterError: Base type 'Robot' of 'Machine' would close a cycle of bases"):
        m.dravo_user_type_add_base_type(machine, robot)
    assert m.dravo_type_is_user(robot) == 1
    assert m.dravo_type_is_finite_domain(robot) == 1


def test_parameters_and_function_values(env):
    robot = m.dravo_user_type_new(env, "Robot")
    first = m.dravo_parameter_new("r", robot)
    second = m.dravo_parameter_new("r", robot)
    assert m.dravo_param_equality(first, second) == 0
    assert m.dravo_param_get_name(first) == "r"
    assert m.dravo_type_equality(m.dravo_param_get_type(first), robot) == 1

    table = m.dravo_function_value_new()
    none = m.dravo_function_value_get_jth_param_of_ith_assignment(table, 0, 0)
    assert m.dravo_expr_is_error(none) == 1
    assert m.dravo_expr_is_error(m.dravo_function_value_get_default_value(table)) == 1
    assert m.dravo_function_value_set_default_value(table, m.dravo_expr_make_integer_constant(env, 4)) == 0
    with raises_dravo(DEREF):
        m.dravo_function_value_set_default_value(table, rivoded.dravo_expr())
    a = m.dravo_expr_make_instance_reference(env, m.dravo_instance_new(env, "a", robot))
    assert m._dravo_function_value_add_assignment(table, [a], 1, m.dravo_expr_make_integer_constant(env, 9)) == 0
    found = m.dravo_function_value_get_assignment(table, [a, a], 2)
    assert m.dravo_expr_equality(found, m.dravo_expr_make_integer_constant(env, 9)) == 1
    # Two entries in the table's order: the default value's has no argument 0.
    arguments = []
    for i in (0, 1):
        try:
            arguments.append(m.dravo_function_value_get_jth_param_of_ith_assignment(table, i, 0))
        except rivoded.DravoError as error:
            assert str(error) == "vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)"
    assert len(arguments) == 1 and m.dravo_expr_equality(arguments[0], a) == 1


def test_fluents_and_constants(env):
    robot = m.dravo_user_type_new(env, "Robot")
    params = [m.dravo_parameter_new("r", robot), m.dravo_parameter_new("s", robot)]
    at = m._dravo_fluent_new(env, "near", m.dravo_boolean_type(env), [], 0, params, 2)
    assert m.dravo_fluent_get_anml(at) == "near(Robot r, Robot s)"
    assert m.dravo_fluent_get_arity(at) == 2
    assert [m.dravo_param_get_name(p) for p in walk(m._dravo_fluent_get_parameters(at),
                                                     m.dravo_param_iter_next, m.dravo_param_is_error)] == ["r", "s"]
    with raises_dravo("RedefinitionError: Parameter 'r' already defined for this fluent"):
        m._dravo_fluent_new(env, "f", m.dravo_boolean_type(env), [], 0, [params[0], params[0]], 2)
    with pytest.raises(TypeError, match="^not a list$"):
        m._dravo_fluent_new(env, "f", m.dravo_boolean_type(env), ("Robot",), 1, [], 0)
    with pytest.raises(TypeError, match="^Invalid type for argument, dravo_param object expected$"):
        m._dravo_fluent_new(env, "f", m.dravo_boolean_type(env), [], 0, "r", 1)

    r1 = m.dravo_instance_new(env, "r1", robot)
    assert m.dravo_instance_equality(r1, m.dravo_instance_new(env, "r1", robot)) == 1
    speed = m._dravo_constant_field_new(env, "speed", m.dravo_integer_type(env), [], 0, [], 0, [r1],
                                        m.dravo_function_value_new(), 1)
    value = m.dravo_constant_get_value(speed)
    assert m.dravo_function_value_is_error(value) == 0
    with raises_dravo(DEREF):
        m.dravo_function_value_get_default_value(value)
    empty_field = m._dravo_constant_field_new(env, "size", m.dravo_integer_type(env), [], 0, [], 0, [],
                                              None, 0)
    assert m.dravo_constant_get_anml(empty_field) == "size"


def test_simulated_effects(env):
    level = m._dravo_fluent_new(env, "level", m.dravo_integer_type(env), [], 0, [], 0)
    reference = m._dravo_expr_make_fluent_reference(env, level)
    effect = m._dravo_simulated_effect_new(m.dravo_expr_make_start_anchor(env), [reference], 1,
                                           None, None)
    assert m.dravo_simulated_effect_is_error(effect) == 0
    bridged = m.py_dravo_simulated_effect_new(m.dravo_expr_make_end_anchor(env), [reference], 1,
                                              lambda *views: None)
    action = m._dravo_action_new(env, "tick", [], 0, [], 0, [], 0, [effect, bridged], 2)
    assert m.dravo_action_is_error(action) == 0
    with pytest.raises(ValueError):
        m.py_dravo_simulated_effect_new(m.dravo_expr_make_end_anchor(env), [reference], 2, print)
    with raises_dravo(DEREF):
        m._dravo_simulated_effect_new(rivoded.dravo_expr(), [reference], 1, None, None)
