"""The best-first planner from Python: plans of the robots fixture under every
heuristic, its refusals, and custom heuristics through the bridge."""
import math

import pytest

import rivoded
import _rivoded as m
from conftest import last_error_message
from problem_support import walk

DOMAIN = """(define (domain robots) (:requirements :strips :typing :durative-actions) (:types loc)
 (:predicates (robot-at ?l - loc) (conn ?a ?b - loc))
 (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration 2)
  :condition (and (at start (robot-at ?a)) (at start (conn ?a ?b)))
  :effect (and (at start (not (robot-at ?a))) (at end (robot-at ?b)))))
"""

PROBLEM = """(define (problem p1) (:domain robots) (:objects l1 l2 l3 - loc)
 (:init (robot-at l1) (conn l1 l2) {more}) (:goal (robot-at {goal})))
"""

PLAN = ("Steps to execute:\n 1) action_move(l1, l2) with duration 2\n"
        " 2) action_move(l2, l3) with duration 2\nSubject to:\n 2 > 1\n")


def robots(env, tmp_path, more="(conn l2 l3)", goal="l3"):
    domain = tmp_path / "domain.pddl"
    domain.write_text(DOMAIN)
    problem = tmp_path / "problem.pddl"
    problem.write_text(PROBLEM.format(more=more, goal=goal))
    return m.dravo_parse_pddl(env, str(domain), str(problem))


@pytest.mark.parametrize("heuristic", ["hmax", "hadd", "hff", "hlandmarks", "blind"])
def test_every_heuristic_finds_the_two_moves(env, tmp_path, heuristic):
    m.dravo_env_set_string_option(env, "didoror-heuristic", heuristic)
    problem = robots(env, tmp_path)
    plan = m._dravo_do_didoror_planning(problem)
    assert m.dravo_potplan_get_string(plan) == PLAN


def test_log_lines(env, tmp_path, capfd):
    problem = robots(env, tmp_path)
    m.dravo_set_logging_level(4)
    try:
        m._dravo_do_didoror_planning(problem)
        m.dravo_env_set_string_option(env, "didoror-heuristic", "hff")
        m._dravo_do_didoror_planning(problem)
    finally:
        m.dravo_set_logging_level(1)
    lines = [line.split(": ", 1)[1] for line in capfd.readouterr().err.splitlines() if ": " in line]
    first = lines.index("Start Didoror")
    assert lines[first:first + 7] == [
        "Start Didoror", "Goals 1", "Landmarks 0", "Initial H=102",
        "Final depth: 2, Open size: 0, Closed size: 3, Ratio: 0, H: 0", "Plan Found!",
        "Explored 3 states"]
    assert "Initial H=2" in lines[first + 7:]


def test_variants(env, tmp_path):
    no_plan = m._dravo_do_didoror_planning(robots(env, tmp_path, more=""))
    assert m.dravo_potplan_is_error(no_plan) == 1
    assert last_error_message() is None

    problem = robots(env, tmp_path, goal="l1")
    there = m._dravo_do_didoror_planning(problem)
    assert m.dravo_potplan_get_string(there) == "Steps to execute:\nSubject to:\n"

    with pytest.raises(rivoded.DravoError, match="^InternalError: Search planner does not support TILs!$"):
        m._dravo_do_didoror_planning(robots(env, tmp_path, more="(at 10 (robot-at l2))"))

    m.dravo_env_set_string_option(env, "didoror-heuristic", "foo")
    with pytest.raises(rivoded.DravoError, match="^InternalError: Heuristic not implemented!$"):
        m._dravo_do_didoror_planning(robots(env, tmp_path))


def test_custom_heuristics(env, tmp_path):
    problem = robots(env, tmp_path)
    calls = []

    def zero(state, interpretation):
        calls.append(1)
        return 0.0

    plan = m.py_dravo_do_didoror_planning_with_custom_heuristic(problem, zero)
    assert m.dravo_potplan_get_string(plan) == PLAN
    assert len(calls) == 3

    for value in (-1.0, -2.0, math.nan):
        calls.clear()

        def dead(state, interpretation, value=value):
            calls.append(1)
            return value

        plan = m.py_dravo_do_didoror_planning_with_custom_heuristic(problem, dead)
        assert m.dravo_potplan_is_error(plan) == 1
        assert len(calls) == 2

    def failing(state, interpretation):
        raise ValueError("no score")

    with pytest.raises(ValueError, match="no score"):
        m.py_dravo_do_didoror_planning_with_custom_heuristic(problem, failing)


def test_custom_heuristic_reads_the_callers_fluents(env, tmp_path):
    problem = robots(env, tmp_path)
    fluents = walk(m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next,
                   m.dravo_fluent_is_error)
    fluent = next(f for f in fluents if m.dravo_fluent_get_name(f) == "robot_at")
    objects = walk(m._dravo_problem_get_instances(problem), m.dravo_instance_iter_next,
                   m.dravo_instance_is_error)
    l3 = next(o for o in objects if m.dravo_instance_get_name(o) == "l3")
    at_l3 = m._dravo_expr_make_fluent_reference(
        env, fluent, [m.dravo_expr_make_instance_reference(env, l3)], 1)
    seen = []

    def reads(state, interpretation):
        value = m.dravo_state_get_value(state, interpretation, at_l3)
        seen.append(m.dravo_expr_get_anml(value))
        return 0.0

    m.py_dravo_do_didoror_planning_with_custom_heuristic(problem, reads)
    assert seen and set(seen) <= {"true", "false"}
    assert "true" in seen


TIMED_BY_LENGTH = DOMAIN.replace("(:predicates", "(:functions (len ?a ?b - loc))\n (:predicates") \
    .replace("(= ?duration 2)", "(= ?duration (len ?a ?b))")


@pytest.mark.parametrize("planner", ["didoror", "iw"])
def test_a_duration_given_by_a_function_is_refused_before_the_search(env, tmp_path, capfd,
                                                                     planner):
    """The goal is out of reach, so a search would end without any plan to
    time: the refusal must come first."""
    domain = tmp_path / "domain.pddl"
    domain.write_text(TIMED_BY_LENGTH)
    problem_file = tmp_path / "problem.pddl"
    problem_file.write_text(PROBLEM.format(more="(= (len l1 l2) 3)", goal="l3"))
    problem = m.dravo_parse_pddl(env, str(domain), str(problem_file))
    run = m._dravo_do_didoror_planning if planner == "didoror" else m.dravo_do_iw_planning
    m.dravo_set_logging_level(4)
    try:
        with pytest.raises(rivoded.DravoError) as refused:
            run(problem)
    finally:
        m.dravo_set_logging_level(1)
    # The specified text, then the action in the caller's terms (as the files
    # spell it) and why.
    assert str(refused.value).splitlines() == [
        "InternalError: Actions duration not specified!",
        "The duration of (move l1 l2) is given by a function, (len l1 l2): this planner "
        "does not take a duration given by a function."]
    assert "Start Didoror" not in capfd.readouterr().err
