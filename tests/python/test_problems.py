"""Problems from Python: built from their parts, walked, printed and dumped."""
import pytest

import rivoded
import _rivoded as m
from problem_support import build_problem, walk

DEREF = "InternalError: Error-object passed to deref function"


def names(iterator, next_function, is_error, get_name):
    return [get_name(element) for element in walk(iterator, next_function, is_error)]


def test_declarations_in_name_order(env):
    problem, _ = build_problem(env)
    assert names(m._dravo_problem_get_actions(problem), m.dravo_action_iter_next,
                 m.dravo_action_is_error, m.dravo_action_get_name) == ["charge", "move"]
    assert names(m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next,
                 m.dravo_fluent_is_error, m.dravo_fluent_get_name) == ["at", "level"]
    assert names(m._dravo_problem_get_constants(problem), m.dravo_constant_iter_next,
                 m.dravo_constant_is_error, m.dravo_constant_get_name) == ["distance"]
    assert names(m._dravo_problem_get_instances(problem), m.dravo_instance_iter_next,
                 m.dravo_instance_is_error, m.dravo_instance_get_name) == ["l1", "l2", "r1"]
    assert m.dravo_problem_is_flat(problem) == 1
    assert m.dravo_problem_has_temporal_uncertainty(problem) == 0


def test_exhausted_iteration_keeps_returning_error_proxies(env):
    problem, _ = build_problem(env)
    actions = m._dravo_problem_get_actions(problem)
    found = [m.dravo_action_iter_next(actions) for _ in range(4)]
    assert [m.dravo_action_is_error(action) for action in found] == [0, 0, 1, 1]
    assert isinstance(found[3], rivoded.dravo_action)


def test_iterating_a_temporary_problem(env):
    # The problem proxy dies at once; the cursor keeps the problem alive.
    actions = m._dravo_problem_get_actions(build_problem(env)[0])
    assert [m.dravo_action_get_name(a) for a in walk(actions, m.dravo_action_iter_next,
                                                      m.dravo_action_is_error)] == ["charge", "move"]
    parameters = m._dravo_action_get_parameters(build_problem(env)[1]["move"])
    assert [m.dravo_param_get_name(p) for p in walk(parameters, m.dravo_param_iter_next,
                                                     m.dravo_param_is_error)] == ["from", "to"]


def test_instances_of_a_user_type(env):
    problem, parts = build_problem(env)
    locations = m._dravo_problem_get_user_type_instances(problem, parts["location"])
    assert names(locations, m.dravo_instance_iter_next, m.dravo_instance_is_error,
                 m.dravo_instance_get_name) == ["l1", "l2"]
    nobody = m._dravo_problem_get_user_type_instances(problem, m.dravo_boolean_type(env))
    assert m.dravo_instance_is_error(m.dravo_instance_iter_next(nobody)) == 1


def test_walking_statements_and_expressions(env):
    problem, parts = build_problem(env)
    statements = walk(m._dravo_problem_get_expressions(problem), m.dravo_expr_iter_next,
                      m.dravo_expr_is_error)
    assert len(statements) == 3
    assert all(m.dravo_expr_is_temporal_expression(env, s) == 1 for s in statements)
    goal = [s for s in statements
            if m.dravo_expr_is_fluent_reference(env, m.dravo_expr_get_child(s, 1)) == 1]
    assert len(goal) == 1
    qualifier = m.dravo_expr_get_child(goal[0], 0)
    assert m.dravo_expr_is_point_interval(env, qualifier) == 1
    assert m.dravo_expr_is_end_anchor(env, m.dravo_expr_get_child(qualifier, 0)) == 1
    reference = m.dravo_expr_get_child(goal[0], 1)
    assert m.dravo_fluent_equality(m.dravo_expr_get_fluent(env, reference), parts["at"]) == 1
    assert m.dravo_instance_equality(
        m.dravo_expr_get_instance(env, m.dravo_expr_get_child(reference, 0)), parts["l2"]) == 1
    assert m.dravo_expr_get_anml(goal[0]) == "[end] at(l2)"

    body = walk(m._dravo_action_get_expressions(parts["move"]), m.dravo_expr_iter_next,
                m.dravo_expr_is_error)
    assert len(body) == 4
    assert m.dravo_expr_is_assign(env, body[0]) == 1  # built first: duration := 5
    assert m.dravo_action_is_temporally_uncertain(parts["move"]) == 0


def test_text_and_dump(env, tmp_path):
    problem, _ = build_problem(env)
    text = m.dravo_problem_get_anml(problem)
    assert "action move(Location from, Location to) {" in text
    path = tmp_path / "problem.anml"
    assert m.dravo_dump_anml(problem, str(path)) == 0
    assert path.read_text() == text + "\n"


def test_dump_failures_keep_an_existing_file(env, tmp_path):
    path = tmp_path / "kept.anml"
    path.write_text("precious\n")
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_dump_anml(rivoded.dravo_problem(), str(path))
    assert path.read_text() == "precious\n"
    problem, _ = build_problem(env)
    missing = str(tmp_path / "no" / "such" / "dir.anml")
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_dump_anml(problem, missing)
    assert str(raised.value) == "Unable to open file '" + missing + "' for writing!"


def test_equal_problems_are_one_object_but_name_twins_are_not(env):
    problem, parts = build_problem(env)
    again = m._dravo_problem_new(env, [parts["move"], parts["charge"]], 2, [parts["at"], parts["level"]],
                                 2, [parts["distance"]], 1, [parts["r1"], parts["l1"], parts["l2"]], 3,
                                 [parts["robot"], parts["location"]], 2, parts["statements"], 3)
    assert int(m.dravo_problem_repr_get(again)) != int(m.dravo_problem_repr_get(problem))  # two holders
    # A problem with another action of the same name is a problem of its own.
    other_move = m._dravo_action_new(env, "move", [], 0, [], 0, parts["move_body"][1:], 3, [], 0)
    twin = m._dravo_problem_new(env, [other_move, parts["charge"]], 2, [parts["at"], parts["level"]],
                                2, [parts["distance"]], 1, [parts["r1"], parts["l1"], parts["l2"]], 3,
                                [parts["robot"], parts["location"]], 2, parts["statements"], 3)
    twin_actions = walk(m._dravo_problem_get_actions(twin), m.dravo_action_iter_next,
                        m.dravo_action_is_error)
    assert m.dravo_action_equality(twin_actions[1], other_move) == 1
    assert m.dravo_action_equality(twin_actions[1], parts["move"]) == 0
    same_actions = walk(m._dravo_problem_get_actions(again), m.dravo_action_iter_next,
                        m.dravo_action_is_error)
    assert m.dravo_action_equality(same_actions[1], parts["move"]) == 1


def test_problem_failures(env):
    action = m._dravo_action_new(env, "a", [], 0, [], 0, [], 0, [], 0)
    with pytest.raises(rivoded.DravoError) as raised:
        m._dravo_problem_new(env, [action, action], 2, [], 0, [], 0, [], 0, [], 0, [], 0)
    assert str(raised.value) == "RedefinitionError: Name 'a' already defined in this scope"
    with pytest.raises(rivoded.DravoError) as raised:
        m._dravo_problem_new(env, [], 0, [], 0, [], 0, [], 0, [m.dravo_integer_type(env)], 1, [], 0)
    assert str(raised.value) == "InvalidParameterError: The given type is not a user type: integer"
    fluent = m._dravo_fluent_new(env, "f", m.dravo_boolean_type(env), [], 0, [], 0)
    with pytest.raises(TypeError, match="^Invalid type for argument, dravo_action object expected$"):
        m._dravo_problem_new(env, [fluent], 1, [], 0, [], 0, [], 0, [], 0, [], 0)
    with pytest.raises(ValueError):
        m._dravo_problem_new(env, [action], 2, [], 0, [], 0, [], 0, [], 0, [], 0)
    empty = m._dravo_problem_new(env, (), 0, (), 0, (), 0, (), 0, (), 0, (), 0)
    assert m.dravo_problem_is_error(empty) == 0
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m._dravo_problem_get_actions(rivoded.dravo_problem())
