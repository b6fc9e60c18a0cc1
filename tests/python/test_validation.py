"""Plan validation from Python: a verdict of 1 or 0, and DravoError with the
validator's text for what it cannot evaluate."""
import pytest

import rivoded
import _rivoded as m

END_GOAL = """
fluent boolean g;
[start] g := false;
action a() { duration := 5; [end] g := true; };
[end] g;
"""


def verdict(env, tmp_path, problem_text, plan_text):
    problem_path = tmp_path / "problem.anml"
    problem_path.write_text(problem_text)
    plan_path = tmp_path / "plan.txt"
    plan_path.write_text(plan_text)
    problem = m.dravo_parse_anml(env, str(problem_path))
    plan = m.dravo_parse_ttplan(problem, str(plan_path))
    return m.dravo_ttplan_validate(problem, plan)


@pytest.mark.parametrize("plan_text, expected", [
    ("1: a() [5]\n", 1),
    ("", 0),                          # the goal is read at time 1
    ("1: a() [6]\n", 0),              # the duration is 5
    ("1: a() [5.00001]\n", 1),        # within the tolerance
    ("1: a() [5.0001]\n", 0),
    ("1: a() [5]\n1: a() [5]\n", 0),  # g assigned twice at 6
])
def test_verdicts(env, tmp_path, plan_text, expected):
    assert verdict(env, tmp_path, END_GOAL, plan_text) == expected


TYPED = """
type robot;
type place;
instance robot r1;
instance place p1;
fluent boolean ready(place p);
[start] ready(p1) := true;
action go(robot r, place p) { duration := 2; [start] ready(p); };
"""

UNCERTAIN = """
fluent boolean f := false;
fluent boolean g := false;
action a() { duration :in [2, 5]; [end] f := true; };
action b() { duration := 1; [start] f; [end] g := true; };
goal [end] g;
"""


@pytest.mark.parametrize("problem_text, plan_text, expected", [
    (TYPED, "0: go(r1, p1) [2]\n", 1),
    (TYPED, "0: go(p1, p1) [2]\n", 0),       # p1 is no robot
    (TYPED, "0: go(r1, r1) [2]\n", 0),       # r1 is no place: invalid, not an error
    (UNCERTAIN, "0: a()\n5.01: b() [1]\n", 1),  # right for every duration of a
    (UNCERTAIN, "0: a()\n4: b() [1]\n", 0),
])
def test_step_checks(env, tmp_path, problem_text, plan_text, expected):
    assert verdict(env, tmp_path, problem_text, plan_text) == expected


def test_failures_raise_the_validators_text(env, tmp_path):
    unset = "fluent boolean h; action a() { duration := 1; [start] h; };"
    with pytest.raises(rivoded.DravoError,
                       match=r"^InvalidParameterError: Unable to simplify to a constant! h -> h$"):
        verdict(env, tmp_path, unset, "0: a() [1]\n")
    at_end = "fluent boolean g; [start] g := false; [end] g := true;"
    with pytest.raises(rivoded.DravoError,
                       match=r"^InvalidParameterError: Unsupported timing for expression: "):
        verdict(env, tmp_path, at_end, "")


def test_error_plan_handle_fails_after_the_problem_is_compiled(env, tmp_path):
    problem_path = tmp_path / "problem.anml"
    problem_path.write_text(END_GOAL)
    problem = m.dravo_parse_anml(env, str(problem_path))
    no_plan = m.new_dravo_ttplan()
    assert m.dravo_ttplan_is_error(no_plan) == 1
    with pytest.raises(rivoded.DravoError,
                       match="^InternalError: Error-object passed to deref function$"):
        m.dravo_ttplan_validate(problem, no_plan)
