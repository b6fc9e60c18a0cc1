"""Bounded-horizon SMT planning from Python."""
import pathlib

import _rivoded as m
import rivoded

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "smt"


def test_a_plan_is_found_and_walked(env):
    problem = m.dravo_parse_anml(env, str(FIXTURES / "one_action.anml"))
    plan = m.dravo_do_smt_planning(problem, 10)
    assert m.dravo_ttplan_is_error(plan) == 0
    assert m.dravo_ttplan_get_size(plan) == 1
    text = m.dravo_ttplan_get_string(plan)
    assert "a() [5]" in text


def test_an_unsolvable_problem_gives_an_error_proxy_without_raising(env):
    problem = m.dravo_parse_anml(env, str(FIXTURES / "unsolvable.anml"))
    plan = m.dravo_do_smt_planning(problem, 5)
    assert isinstance(plan, rivoded.dravo_ttplan)
    assert m.dravo_ttplan_is_error(plan) == 1
