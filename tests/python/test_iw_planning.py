"""Iterated width from Python: the widths it tries and logs, its plan and its
refusals."""
import re

import pytest

import rivoded
import _rivoded as m
import classical_problems as cp
from conftest import last_error_message

ROBOTS_PLAN = ("Steps to execute:\n 1) action_move(l1, l2) with duration 2\n"
               " 2) action_move(l2, l3) with duration 2\nSubject to:\n 2 > 1\n")


def parse(env, tmp_path, texts):
    domain = tmp_path / "domain.pddl"
    domain.write_text(texts[0])
    problem = tmp_path / "problem.pddl"
    problem.write_text(texts[1])
    return m.dravo_parse_pddl(env, str(domain), str(problem))


def started_widths(err):
    return [int(w) for w in re.findall(r"INFO: Start IW\((\d+)\)$", err, re.M)]


def logged(capfd, action):
    m.dravo_set_logging_level(3)
    try:
        result = action()
    finally:
        m.dravo_set_logging_level(1)
    return result, capfd.readouterr().err


def test_width_one_solves_the_fixture(env, tmp_path, capfd):
    problem = parse(env, tmp_path, cp.robots())
    plan, err = logged(capfd, lambda: m.dravo_do_iw_planning(problem))
    assert m.dravo_potplan_get_string(plan) == ROBOTS_PLAN
    assert started_widths(err) == [1]


def test_no_plan_tries_every_width(env, tmp_path, capfd):
    problem = parse(env, tmp_path, cp.robots(more=""))
    plan, err = logged(capfd, lambda: m.dravo_do_iw_planning(problem))
    assert m.dravo_potplan_is_error(plan) == 1
    assert last_error_message() is None
    assert started_widths(err) == list(range(1, 13))


def test_refusals(env, tmp_path, capfd):
    tils = parse(env, tmp_path, cp.robots(more="(at 10 (robot-at l2))"))
    with pytest.raises(rivoded.DravoError, match="^InternalError: Search planner does not support TILs!$"):
        m.dravo_do_iw_planning(tils)
    capfd.readouterr()
    m.dravo_env_set_string_option(env, "didoror-heuristic", "foo")
    problem = parse(env, tmp_path, cp.robots())
    with pytest.raises(rivoded.DravoError, match="^InternalError: Heuristic not implemented!$"):
        logged(capfd, lambda: m.dravo_do_iw_planning(problem))
    assert started_widths(capfd.readouterr().err) == [1]


@pytest.mark.parametrize("serialised, widths", [(False, [1, 2, 3]), (True, [1, 2])])
def test_goal_serialisation_narrows_the_width(env, tmp_path, capfd, serialised, widths):
    """Gripper with two balls: both balls in room b is a pair of goals that no
    state reaches through novel pairs alone, so plain iterated width needs
    width 3; starting the novelty table anew at each goal made true (goal
    serialisation) lets width 2 through."""
    texts = cp.gripper(2)
    m.dravo_env_set_boolean_option(env, "didoror-goals-serialization", serialised)
    problem = parse(env, tmp_path, texts)
    plan, err = logged(capfd, lambda: m.dravo_do_iw_planning(problem))
    assert started_widths(err) == widths
    assert m.dravo_potplan_is_error(plan) == 0
    cp.StripsModel(*texts).replay(m.dravo_potplan_get_string(plan))
    assert m.dravo_ttplan_validate(problem, m.dravo_ttplan_from_potplan(plan)) == 1
