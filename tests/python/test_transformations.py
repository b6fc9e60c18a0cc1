"""Problem transformations from Python: flatten, ground with its optional
switches, bound, uncertain durations."""
import pathlib

import pytest

import rivoded
import _rivoded as m
from problem_support import walk

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "api"


@pytest.fixture
def structured(env):
    return m.dravo_parse_anml(env, str(FIXTURES / "depot.anml"))


def action_names(problem):
    return [m.dravo_action_get_name(a) for a in walk(
        m._dravo_problem_get_actions(problem), m.dravo_action_iter_next, m.dravo_action_is_error)]


def fluent_names(problem):
    return [m.dravo_fluent_get_name(f) for f in walk(
        m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next, m.dravo_fluent_is_error)]


def test_flatten_then_ground(structured):
    assert m.dravo_problem_is_flat(structured) == 0
    flat = m.dravo_problem_flatten(structured)
    assert m.dravo_problem_is_flat(flat) == 1
    ground = m.dravo_problem_ground(flat)
    assert len(action_names(ground)) == 3
    for action in walk(m._dravo_problem_get_actions(ground), m.dravo_action_iter_next,
                       m.dravo_action_is_error):
        assert m.dravo_param_iter_is_error(m._dravo_action_get_parameters(action)) == 0
        assert m.dravo_param_is_error(m.dravo_param_iter_next(
            m._dravo_action_get_parameters(action))) == 1


def test_ground_switches(structured):
    flat = m.dravo_problem_flatten(structured)
    lifted = fluent_names(flat)
    assert action_names(m.dravo_problem_ground(flat)) == action_names(
        m.dravo_problem_ground(flat, 0, 1))
    assert fluent_names(m.dravo_problem_ground(flat, 1)) != lifted
    assert fluent_names(m.dravo_problem_ground(flat, 2)) == lifted
    with pytest.raises(TypeError, match=r"^dravo_problem_ground expected at most 3 arguments, got 4$"):
        m.dravo_problem_ground(flat, 0, 1, 0)
    with pytest.raises(TypeError, match=r"^dravo_problem_ground expected at least 1 arguments, got 0$"):
        m.dravo_problem_ground()


def test_transformations_need_flat_problems(structured):
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_ground(structured)
    assert str(raised.value) == (
        "InternalError: The grounding phase can be only applied to flattened models!")
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_bound(structured, structured)
    assert str(raised.value) == (
        "InternalError: The bounding phase can be only applied to flattened models!")


def test_bound(structured):
    flat = m.dravo_problem_flatten(structured)
    bounded = m.dravo_problem_bound(flat, flat)
    assert m.dravo_problem_is_flat(bounded) == 1
    assert action_names(bounded) == action_names(flat)


def test_error_object_problem():
    with pytest.raises(rivoded.DravoError,
                       match="^InternalError: Error-object passed to deref function$"):
        m.dravo_problem_flatten(rivoded.dravo_problem())
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_problem_flatten'"):
        m.dravo_problem_flatten(None)


def uncertain_robots(env, domain):
    return m.dravo_parse_pddl(env, str(FIXTURES / domain),
                              str(FIXTURES / "uncertain_robots_problem.pddl"))


def test_temporal_uncertainty_compiler(env):
    uncertain = uncertain_robots(env, "uncertain_robots_domain.pddl")
    assert m.dravo_problem_has_temporal_uncertainty(uncertain) == 1
    compiled = m.dravo_problem_temporal_uncertainty_compiler(uncertain)
    assert fluent_names(compiled) == ["conn", "robot_at", "robot_at_sigma"]
    assert m.dravo_problem_has_temporal_uncertainty(compiled) == 0
    clash = m.dravo_problem_temporal_uncertainty_compiler(
        uncertain_robots(env, "uncertain_robots_sigma_domain.pddl"))
    assert fluent_names(clash) == ["conn", "robot_at", "robot_at_sigma", "robot_at_sigma1"]


def test_temporal_uncertainty_compiler_needs_a_flat_problem(structured):
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_temporal_uncertainty_compiler(structured)
    assert str(raised.value) == (
        "InternalError: The compile away uncertainty phase can be only applied to flattened "
        "models!")


COMPILER_FIXTURES = FIXTURES.parent / "compilers"


def test_intermediate_effects_compiler(env):
    problem = m.dravo_parse_anml(env, str(COMPILER_FIXTURES / "intermediate_effects.anml"))
    chained = m.dravo_problem_intermediate_effects_compiler(problem)
    assert action_names(chained) == [
        "move_c", "move_c1", "move_c2", "move_e", "move_e1", "move_e2", "move_s"]
    assert action_names(problem) == ["move"]
    m.dravo_env_set_string_option(env, "plan-epsilon", "0.5")
    text = m.dravo_problem_get_anml(m.dravo_problem_intermediate_effects_compiler(problem))
    assert "(duration := 1.0)" in text


def test_usertype_fluents_compiler(env):
    problem = m.dravo_parse_anml(env, str(FIXTURES / "positions.anml"))
    text = m.dravo_problem_get_anml(m.dravo_problem_usertype_fluents_compiler(problem))
    assert "[start] (pos(r1, l2) := true);" in text
    assert "[start] (pos(r1, l3) := false);" in text
    lifted = m.dravo_parse_anml(env, str(COMPILER_FIXTURES / "intermediate_effects.anml"))
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_usertype_fluents_compiler(lifted)
    assert str(raised.value) == (
        "InternalError: UserTypeFluentsCompiler transformer only works with ground actions!")


@pytest.mark.parametrize("name", ["dravo_problem_intermediate_effects_compiler",
                                  "dravo_problem_usertype_fluents_compiler"])
def test_error_object_problem_of_compilers(name):
    with pytest.raises(rivoded.DravoError,
                       match="^InternalError: Error-object passed to deref function$"):
        getattr(m, name)(rivoded.dravo_problem())
