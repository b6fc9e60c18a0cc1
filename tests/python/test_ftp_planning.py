"""The forward temporal planner from Python: plain and with a Python
heuristic; every plan found is checked by the validator."""
import pytest

import rivoded
import _rivoded as m
from problem_support import walk

TWO_STEPS = """
fluent boolean g;
fluent boolean h;
[start] g := false;
[start] h := false;
action a() { duration := 5; [end] h := true; };
action b() { duration := 2; [start] h; [end] g := true; };
[end] g;
"""


@pytest.fixture
def problem(env, tmp_path):
    path = tmp_path / "problem.anml"
    path.write_text(TWO_STEPS)
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["blind"], 1)
    return m.dravo_parse_anml(env, str(path))


def fluent_reference(env, problem, name):
    fluents = walk(m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next,
                   m.dravo_fluent_is_error)
    (fluent,) = [f for f in fluents if m.dravo_fluent_get_name(f) == name]
    return m._dravo_expr_make_fluent_reference(env, fluent)


def test_plain_planning_gives_a_valid_plan(problem):
    plan = m._dravo_do_ftp_planning(problem)
    assert m.dravo_ttplan_get_string(plan) == "0: a() [5]\n5.01: b() [2]\n"
    assert m.dravo_ttplan_validate(problem, plan) == 1


def test_a_heuristic_reading_values_guides_to_a_valid_plan(env, problem):
    g = fluent_reference(env, problem, "g")
    h = fluent_reference(env, problem, "h")
    seen = []

    def heuristic(state, interpretation):
        values = [m.dravo_expr_get_boolean_constant(env, m.dravo_state_get_value(state, interpretation, f))
                  for f in (g, h)]
        seen.append(values)
        return 0.0 if values[0] else 2.0 - values[1]

    plan = m.py_dravo_do_ftp_planning_with_custom_heuristic(problem, heuristic)
    assert m.dravo_ttplan_validate(problem, plan) == 1
    assert [True, True] in seen


def test_dead_ends_everywhere_give_no_plan_and_no_error(problem):
    plan = m.py_dravo_do_ftp_planning_with_custom_heuristic(problem, lambda state, index: -1)
    assert m.dravo_ttplan_is_error(plan) == 1


def test_a_raising_heuristic_raises_from_the_entry(problem):
    def heuristic(state, interpretation):
        raise KeyError("no value")

    with pytest.raises(KeyError, match="no value"):
        m.py_dravo_do_ftp_planning_with_custom_heuristic(problem, heuristic)
