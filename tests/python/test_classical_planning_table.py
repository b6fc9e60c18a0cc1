"""End-to-end table of classical planning: small problems solved by the
best-first planner under every heuristic, with a Python goal-count heuristic,
and by iterated width. Every plan is checked apart from the planner: it is
replayed by hand in id order on a STRIPS reading of the problem (conditions
hold, the goal is reached, each step follows the latest earlier writer of
every predicate it reads or writes), steps are numbered in path order (every
predecessor has a smaller id), and the plan, scheduled as a time-triggered
plan, is accepted by the validator."""
import pytest

import _rivoded as m
import classical_problems as cp
from problem_support import walk

ROBOTS_PLAN = ("Steps to execute:\n 1) action_move(l1, l2) with duration 2\n"
               " 2) action_move(l2, l3) with duration 2\nSubject to:\n 2 > 1\n")

PROBLEMS = {
    "robots": (cp.robots(), ROBOTS_PLAN),
    "robots without the second road": (cp.robots(more=""), None),
    "robots already there": (cp.robots(goal="l1"), "Steps to execute:\nSubject to:\n"),
    "two lamps": (cp.LAMPS, "unordered"),
    "two marks": (cp.MARKS, "2 > 1"),
    "blocksworld 3": (cp.blocksworld(3), "plan"),
    "blocksworld 4": (cp.blocksworld(4), "plan"),
    "blocksworld 5": (cp.blocksworld(5), "plan"),
    "gripper 2": (cp.gripper(2), "plan"),
    "gripper 3": (cp.gripper(3), "plan"),
    "gripper 4": (cp.gripper(4), "plan"),
    "logistics": (cp.logistics(), "plan"),
    "own end condition broken at the start": (cp.own_condition("(at end (not (pr0 ?v1)))"), None),
    "own invariant broken at the start": (cp.own_condition("(over all (not (pr0 ?v1)))"), None),
    "a plain action beside one that breaks its own end condition":
        (cp.own_condition("(at end (not (pr0 ?v1)))", plain_action=True), "plan"),
}

PLANNERS = ["hmax", "hadd", "hff", "hlandmarks", "blind", "python goal count", "iw"]


def goal_count(goals):
    def score(state, interpretation):
        return float(sum(1 for g in goals
                         if m.dravo_expr_get_anml(m.dravo_state_get_value(state, interpretation, g))
                         != "true"))
    return score


def goal_references(env, problem):
    """The fluent references the problem's [end] goals name (conjunctions opened)."""
    found = []
    for statement in walk(m._dravo_problem_get_expressions(problem), m.dravo_expr_iter_next,
                          m.dravo_expr_is_error):
        if not m.dravo_expr_is_temporal_expression(env, statement):
            continue
        body = m.dravo_expr_get_child(statement, 1)
        stack = [body]
        while stack:
            e = stack.pop()
            if m.dravo_expr_is_and(env, e):
                stack += [m.dravo_expr_get_child(e, i) for i in range(m.dravo_expr_get_arity(e))]
            elif m.dravo_expr_is_fluent_reference(env, e):
                found.append(e)
    return found


def plan_with(env, problem, planner):
    if planner == "iw":
        return m.dravo_do_iw_planning(problem)
    if planner == "python goal count":
        return m.py_dravo_do_didoror_planning_with_custom_heuristic(
            problem, goal_count(goal_references(env, problem)))
    m.dravo_env_set_string_option(env, "didoror-heuristic", planner)
    return m._dravo_do_didoror_planning(problem)


def check_plan(problem, plan):
    steps = walk(m.dravo_potplan_get_steps(plan), m.dravo_potplan_step_iter_next,
                 m.dravo_potplan_step_is_error)
    ids = sorted(m.dravo_potplan_step_get_id(s) for s in steps)
    assert ids == list(range(1, len(steps) + 1))
    for step in steps:
        own = m.dravo_potplan_step_get_id(step)
        before = walk(m.dravo_potplan_get_predecessors(plan, step), m.dravo_potplan_step_iter_next,
                      m.dravo_potplan_step_is_error)
        assert all(m.dravo_potplan_step_get_id(p) < own for p in before)
    assert m.dravo_ttplan_validate(problem, m.dravo_ttplan_from_potplan(plan)) == 1


@pytest.mark.parametrize("planner", PLANNERS)
@pytest.mark.parametrize("name", list(PROBLEMS))
def test_table(env, tmp_path, name, planner):
    (domain_text, problem_text), expected = PROBLEMS[name]
    domain = tmp_path / "domain.pddl"
    domain.write_text(domain_text)
    problem_file = tmp_path / "problem.pddl"
    problem_file.write_text(problem_text)
    problem = m.dravo_parse_pddl(env, str(domain), str(problem_file))
    plan = plan_with(env, problem, planner)
    if expected is None:
        assert m.dravo_potplan_is_error(plan) == 1
        return
    assert m.dravo_potplan_is_error(plan) == 0
    text = m.dravo_potplan_get_string(plan)
    if expected.startswith("Steps"):
        assert text == expected
    elif expected == "unordered":
        assert text.endswith("Subject to:\n")
    elif expected == "2 > 1":
        assert text.endswith("Subject to:\n 2 > 1\n")
    cp.StripsModel(domain_text, problem_text).replay(text)
    check_plan(problem, plan)
