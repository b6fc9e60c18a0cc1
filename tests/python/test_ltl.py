"""The SMV model of a problem from Python: the text, and DravoError with the
encoder's text for what SMV cannot express."""
import pytest

import rivoded
import _rivoded as m

P3 = "fluent boolean p;\n[start] p := false;\n[end] p;\n"

P3_MODEL = (
    "MODULE main\n"
    "VAR\n"
    "  t__ : real;\n"
    "  end_of_time__ : real;\n"
    "  p : boolean;\n"
    "LTLSPEC\n"
    "!(((t__ = f'0/1) & (G (end_of_time__ = next(end_of_time__))) & (end_of_time__ > f'0/1) & "
    "(G ((t__ < end_of_time__) -> (t__ < next(t__)))) & (G ((t__ >= end_of_time__) -> "
    "((p = next(p)) & (t__ = next(t__))))) & (G ((X (t__ < end_of_time__)) -> !(p = next(p))))) "
    "& ((p = FALSE) & ((end_of_time__ >= end_of_time__) & (G (((t__ < end_of_time__) & "
    "(X (t__ >= end_of_time__))) -> p)) & (G (((t__ = end_of_time__) & (t__ = f'0/1)) -> p)))) "
    "& (G (!(p = next(p)) -> (X (t__ = f'0/1)))));\n"
)


def read(env, tmp_path, text):
    path = tmp_path / "problem.anml"
    path.write_text(text)
    return m.dravo_parse_anml(env, str(path))


def test_model_text(env, tmp_path):
    assert m.dravo_problem_get_ltl(read(env, tmp_path, P3)) == P3_MODEL


@pytest.mark.parametrize("text, error", [
    ("fluent boolean p;\n[start] p := true;\n[all] contains c1: p;\n",
     "LtlEncoderError: 'contains' is not supported."),
    ("fluent float x;\naction a() { duration := 1; [end] x :+= 1; };\n", "InternalError: "),
])
def test_refusals(env, tmp_path, text, error):
    problem = read(env, tmp_path, text)
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_get_ltl(problem)
    assert str(raised.value) == error
