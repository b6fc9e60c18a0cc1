/* _rivoded_probe: the module's interface plus test-only functions. */
%module rivoded_probe

%include "module.i"

%{
#include "probe.h"
%}
%include "probe.h"

%inline %{
double py_dravo_probe_heuristic(PyObject *callable, int times) {
  return dravo_probe_run_heuristic(PythonHeuristic, callable, times);
}
int py_dravo_probe_effect(PyObject *callable, int times) {
  return dravo_probe_run_effect(PythonCallBack, callable, times);
}
/* Scores one state, then returns a new environment. */
dravo_env py_dravo_probe_env_after_heuristic(PyObject *callable) {
  dravo_probe_run_heuristic(PythonHeuristic, callable, 1);
  return dravo_env_new();
}
%}
