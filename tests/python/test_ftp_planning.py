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


LIGHT_DOMAIN = """
(define (domain light) (:requirements :durative-actions)
 (:predicates (lit) (fixed))
 (:durative-action light :parameters () :duration (= ?duration 10)
   :condition (at start (not (lit))) :effect (and (at start (lit)) (at end (not (lit)))))
 (:durative-action fix :parameters () :duration (= ?duration 3)
   :condition (and (at start (lit)) (over all (lit))) :effect (at end (fixed))))
"""
LIGHT_PROBLEM = "(define (problem p) (:domain light) (:init) (:goal (fixed)))"


@pytest.fixture
def light(env, tmp_path):
    domain = tmp_path / "domain.pddl"
    domain.write_text(LIGHT_DOMAIN)
    problem = tmp_path / "problem.pddl"
    problem.write_text(LIGHT_PROBLEM)
    return m.dravo_parse_pddl(env, str(domain), str(problem))


@pytest.mark.parametrize("options, second", [
    ({}, "0.01: action_fix() [3]\n"),
    ({"plan-epsilon": "0.5"}, "0.5: action_fix() [3]\n"),
    ({"plan-epsilon": "1/3", "rational-precision": True}, "1/3: action_fix() [3]\n"),
])
def test_the_default_heuristic_starts_the_fix_right_after_the_light(env, light, options, second):
    for name, value in options.items():
        if isinstance(value, bool):
            m.dravo_env_set_boolean_option(env, name, int(value))
        else:
            m.dravo_env_set_string_option(env, name, value)
    plan = m._dravo_do_ftp_planning(light)
    assert m.dravo_ttplan_get_string(plan) == "0: action_light() [10]\n" + second
    assert m.dravo_ttplan_validate(light, plan) == 1


@pytest.mark.parametrize("heuristic, diamond", [
    ("blind", -1), ("hsize", -1), ("hff", -1), ("hadd", -1), ("hmax", -1), ("hlandmarks", -1),
    ("hlandmarks", 0),
])
def test_every_heuristic_plans_validly(env, light, heuristic, diamond):
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", [heuristic], 1)
    m.dravo_env_set_integer_option(env, "ftp-diamond", diamond)
    plan = m._dravo_do_ftp_planning(light)
    assert m.dravo_ttplan_is_error(plan) == 0
    assert m.dravo_ttplan_get_string(plan).startswith("0: action_light() [10]\n")
    assert m.dravo_ttplan_validate(light, plan) == 1


def test_a_misspelt_heuristic_is_refused(env, light):
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd", "had"], 2)
    with pytest.raises(Exception, match="Heuristic not implemented!"):
        m._dravo_do_ftp_planning(light)


@pytest.mark.parametrize("duration, exact", [("0.0001", "1/10000"), ("0.00005", "1/20000"),
                                             ("0", "0")])
def test_a_tiny_or_zero_duration_is_kept(env, tmp_path, duration, exact):
    """Durations no longer than a hundredth of the time quantum: the plan keeps
    the action's own duration, and the validator takes it."""
    path = tmp_path / "tiny.anml"
    path.write_text("fluent boolean g;\n[start] g := false;\n"
                    f"action a() {{ duration := {duration}; [end] g := true; }};\n[end] g;\n")
    problem = m.dravo_parse_anml(env, str(path))
    plan = m._dravo_do_ftp_planning(problem)
    (step,) = walk(m._dravo_ttplan_get_steps(plan), m.dravo_ttplan_step_iter_next,
                   m.dravo_ttplan_step_is_error)
    assert m.dravo_ttplan_step_get_duration(step) == exact
    assert m.dravo_ttplan_validate(problem, plan) == 1


@pytest.mark.parametrize("epsilon", ["0", "-0.5", "abc"])
def test_a_time_quantum_that_is_no_positive_number_is_refused(env, problem, epsilon):
    refusal = ('^InvalidParameterError: The option plan-epsilon needs a number above zero, '
               f'not "{epsilon}"$')
    plan = m._dravo_do_didoror_planning(problem)
    assert m.dravo_potplan_is_error(plan) == 0
    m.dravo_env_set_string_option(env, "plan-epsilon", epsilon)
    with pytest.raises(rivoded.DravoError, match=refusal):
        m._dravo_do_ftp_planning(problem)
    with pytest.raises(rivoded.DravoError, match=refusal):
        m.dravo_ttplan_from_potplan(plan)
    with pytest.raises(rivoded.DravoError, match=refusal):
        m.dravo_problem_intermediate_effects_compiler(problem)


WEIGHT_PLANNERS = {
    "forward": lambda problem: m._dravo_do_ftp_planning(problem),
    "forward, Python heuristic":
        lambda problem: m.py_dravo_do_ftp_planning_with_custom_heuristic(problem, lambda s, i: 1.0),
    "best-first": lambda problem: m.dravo_ttplan_from_potplan(m._dravo_do_didoror_planning(problem)),
    "iterated width": lambda problem: m.dravo_ttplan_from_potplan(m.dravo_do_iw_planning(problem)),
}


# The forward planner reads the weight before its search, also where no
# state is ever scored.
REFUSING_PLANNERS = dict(WEIGHT_PLANNERS, **{
    "forward, every state a dead end":
        lambda problem: m.py_dravo_do_ftp_planning_with_custom_heuristic(problem, lambda s, i: -1.0),
})


@pytest.mark.parametrize("planner", REFUSING_PLANNERS)
@pytest.mark.parametrize("weight, shown", [(float("nan"), "nan"), (float("inf"), "inf"),
                                           (-1, "-1"), (7, "7"),
                                           (1.0000001, "1.0000001")])
def test_a_weight_outside_zero_to_one_is_refused(env, problem, planner, weight, shown):
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd"], 1)
    m.dravo_env_set_float_option(env, "weight", weight)
    refusal = f"^InvalidParameterError: The option weight needs a number from 0 to 1, not {shown}$"
    with pytest.raises(rivoded.DravoError, match=refusal):
        REFUSING_PLANNERS[planner](problem)


@pytest.mark.parametrize("planner", WEIGHT_PLANNERS)
@pytest.mark.parametrize("weight", [0, 0.5, 1])
def test_weights_from_zero_to_one_plan(env, problem, planner, weight):
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd"], 1)
    m.dravo_env_set_float_option(env, "weight", weight)
    plan = WEIGHT_PLANNERS[planner](problem)
    assert m.dravo_ttplan_validate(problem, plan) == 1
