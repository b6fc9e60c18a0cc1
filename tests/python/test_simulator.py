"""The reinforcement-learning simulator from Python: one episode on P1."""
import pathlib

import pytest

import _rivoded as m
import rivoded

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "simulation"
P1 = FIXTURES / "p1.anml"

# fluents, actions, is-applicable, was-applied, will-be-applicable, constants,
# goals, tn, heuristic, makespan, cache capacity
FLUENTS_AND_ACTIONS = (1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4)


def simulator(env, max_plan_size=10, parts=FLUENTS_AND_ACTIONS, path=P1):
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["blind"], 1)
    problem = m.dravo_parse_anml(env, str(path))
    return m.dravo_new_simulator(env, problem, max_plan_size, *parts)


def test_an_episode_reaches_the_goal(env):
    sim = simulator(env)
    assert m.dravo_get_state_size(sim) == 3
    assert m.dravo_get_action_number(sim) == 2
    first = m.dravo_get_initial_state(sim)
    values = lambda s: m.dravo_get_state_values(sim, s, m.dravo_get_state_size(sim))
    assert values(first) == [0.0, 1.0, 0.0]
    assert m.dravo_simulation_done(sim, first) == 0

    # The goal list cannot come first: an error state, no exception.
    pruned = m.dravo_do_step(sim, first, 1, 1)
    assert m.dravo_state_is_error(pruned) == 1
    with pytest.raises(rivoded.DravoError, match=r"__n \(which is 1\) >= this->size\(\) \(which is 1\)"):
        m.dravo_do_step(sim, first, 2, 1)

    opened = m.dravo_do_step(sim, first, 0, 1)
    assert values(opened) == [0.0, 1.0, 1.0]
    assert m.dravo_simulation_is_action_running(sim, opened, 0) == 1
    ended = m.dravo_do_step(sim, opened, 0, 1)
    assert values(ended) == [1.0, 1.0, 0.0]
    goal = m.dravo_do_step(sim, ended, 1, 1)
    assert values(goal) == [1.0, 0.0, 0.0]
    assert [m.dravo_state_goal_eval(s) for s in (first, opened, ended, goal)] == [0, 0, 0, 1]
    assert m.dravo_simulation_done(sim, goal) == 1
    assert m.dravo_simulation_reward(sim, ended, goal) == 1.0
    assert m.dravo_simulator_reset(sim) == 0

    bounded = simulator(env, 0)
    assert m.dravo_simulation_done(bounded, m.dravo_get_initial_state(bounded)) == 1


def test_state_values_refuse_a_count_beyond_the_state_size(env):
    sim = simulator(env)
    state = m.dravo_get_initial_state(sim)
    assert m.dravo_get_state_values(sim, state, 2) == [0.0, 1.0]
    with pytest.raises(ValueError):
        m.dravo_get_state_values(sim, state, 4)
    empty = simulator(env, parts=(0,) * 11)
    assert m.dravo_get_state_size(empty) == 0
    assert m.dravo_get_state_values(empty, m.dravo_get_initial_state(empty), 0) == []


def test_state_values_never_end_before_the_state_size(env):
    # The state size counts h and k, which hold no value: the vector has one
    # fluent and one goal entry less each, and the list ends in zeros rather
    # than in memory past the array.
    sim = simulator(env, parts=(1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4), path=FIXTURES / "unset_fluents.anml")
    n = m.dravo_get_state_size(sim)
    assert n == 3 + 2 + 3
    assert m.dravo_get_state_values(sim, m.dravo_get_initial_state(sim), n) == [0, 1, 0, -1, 0, 0, 0, 0]

    # A size that cannot be counted is no bound on n: the call fails.
    sim = simulator(env, path=FIXTURES / "infinite_parameter.anml")
    with pytest.raises(rivoded.DravoError, match="Infinite domain parameters not supported"):
        m.dravo_get_state_size(sim)
    with pytest.raises(rivoded.DravoError, match="Infinite domain parameters not supported"):
        m.dravo_get_state_values(sim, m.dravo_get_initial_state(sim), 100)


def test_states_of_another_simulator_are_refused(env):
    sim, other = simulator(env), simulator(env)
    foreign = m.dravo_do_step(other, m.dravo_get_initial_state(other), 0, 1)
    del other
    for call in (lambda: m.dravo_get_state_values(sim, foreign, 3),
                 lambda: m.dravo_do_step(sim, foreign, 0, 1),
                 lambda: m.dravo_get_heuristic_value(sim, foreign)):
        with pytest.raises(rivoded.DravoError, match="InvalidParameterError: The state was made by another simulator"):
            call()


def test_the_goal_test_takes_the_state_alone(env):
    # Any simulator's state, also once its simulator is gone; an error state
    # is no state.
    sim = simulator(env)
    first = m.dravo_get_initial_state(sim)
    ended = m.dravo_do_step(sim, m.dravo_do_step(sim, first, 0, 1), 0, 1)
    goal = m.dravo_do_step(sim, ended, 1, 1)
    del sim
    assert (m.dravo_state_goal_eval(first), m.dravo_state_goal_eval(goal)) == (0, 1)
    with pytest.raises(TypeError, match=r"dravo_state_goal_eval\(\) takes exactly one argument \(2 given\)"):
        m.dravo_state_goal_eval(goal, goal)
    other = simulator(env)
    error_state = m.dravo_do_step(other, m.dravo_get_initial_state(other), 1, 1)
    with pytest.raises(rivoded.DravoError):
        m.dravo_state_goal_eval(error_state)


@pytest.mark.parametrize("position", [0, 11])
def test_negative_counts_are_refused(env, position):
    args = [10, *FLUENTS_AND_ACTIONS]
    args[position] = -1
    problem = m.dravo_parse_anml(env, str(P1))
    with pytest.raises(rivoded.DravoError, match="InvalidParameterError"):
        m.dravo_new_simulator(env, problem, *args)


def test_trailing_switches_have_defaults(env):
    problem = m.dravo_parse_anml(env, str(P1))
    with pytest.raises(TypeError, match="dravo_new_simulator expected at most 14 arguments, got 15"):
        m.dravo_new_simulator(env, problem, 10, *([1] * 12))

    # Eight parts on, no heuristic or makespan entry, no cache; default options.
    sim = m.dravo_new_simulator(env, problem, 10)
    sizes = [
        m.dravo_get_fluent_number(sim),
        m.dravo_get_action_number(sim),
        m.dravo_get_is_applicable_number(sim),
        m.dravo_get_was_applied_number(sim),
        m.dravo_get_will_be_applicable_number(sim),
        m.dravo_get_constant_number(sim),
        m.dravo_get_goal_number(sim),
        m.dravo_get_tn_vec_size(sim),
    ]
    assert sizes == [1, 2, 1, 1, 1, 0, 1, 2]
    assert m.dravo_get_state_size(sim) == 9
    first = m.dravo_get_initial_state(sim)
    assert m.dravo_state_is_error(first) == 0
    # g, the lists, a opens, a not applied, a can open, no constants, the bare
    # goal g is no end equality, nothing applied in the network.
    assert m.dravo_get_state_values(sim, first, 9) == [0, 1, 0, 1, 0, 1, -1, 0, 0]
    opened = m.dravo_do_step(sim, first, 0, 1)
    assert m.dravo_get_state_values(sim, opened, 9)[:5] == [0, 1, 1, 1, 1]


def test_index_lookups_fail_for_unknown_names(env):
    sim = simulator(env, parts=(1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0))
    assert m.dravo_simulator_get_goal_index(sim, "g") == 0
    with pytest.raises(rivoded.DravoError, match="InternalError: Found an unknown fluent: nosuch"):
        m.dravo_simulator_get_goal_index(sim, "nosuch")
    with pytest.raises(rivoded.DravoError, match="InternalError: Found an unknown constant: c"):
        m.dravo_simulator_get_constant_index(sim, "c")


def test_training_memory_of_a_search(env, tmp_path):
    sim = simulator(env)
    memory = m.dravo_simulator_get_memory_from_a_ftp_run
    assert memory(sim, 1, 10) == "|"
    assert memory(sim, 10, 0) == "|"
    goals, others = memory(sim, 0, 1).split("|")
    # The state before the goal, then its expanded ancestors.
    assert goals.splitlines() == ["[1,1,0];1:[1,0,0];0:[1,1,1];", "[0,1,1];0:[1,1,0];",
                                  "[0,1,0];0:[0,1,1];"]
    assert others == ""
    with pytest.raises(OverflowError):
        memory(sim, -1, 1)

    m.dravo_env_set_string_option(env, "rlftp-model", str(tmp_path / "missing.json"))
    m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["rlvalue"], 1)
    with pytest.raises(rivoded.DravoError, match="missing.json"):
        memory(sim, 0, 1)
