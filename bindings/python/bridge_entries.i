/* The bridge entries: C functions that take a callback and its user data,
   given a Python callable instead. Each appears once the C function it calls
   is declared in the header (header_rules.i defines DRAVO_HAVE_<function>). */

#ifdef DRAVO_HAVE_dravo_simulated_effect_new
%inline %{
/* The effect may call the callable in any later planning, simulation or
   validation run, and nothing tells when it ends: the callable is kept for
   the rest of the process. */
dravo_simulated_effect py_dravo_simulated_effect_new(dravo_expr timing, dravo_expr *fluents,
                                                     int count, PyObject *callable) {
  dravo_simulated_effect effect =
      dravo_simulated_effect_new(timing, fluents, count, PythonCallBack, callable);
  Py_INCREF(callable);
  return effect;
}
%}
#endif

#ifdef DRAVO_HAVE_dravo_do_ftp_planning_with_custom_heuristic
%inline %{
/* The planner and its heuristic live only during the call: the caller's
   reference keeps the callable alive long enough. */
dravo_ttplan py_dravo_do_ftp_planning_with_custom_heuristic(dravo_problem problem,
                                                            PyObject *callable) {
  return dravo_do_ftp_planning_with_custom_heuristic(problem, PythonHeuristic, callable);
}
%}
#endif

#ifdef DRAVO_HAVE_dravo_do_didoror_planning_with_custom_heuristic
%inline %{
dravo_potplan py_dravo_do_didoror_planning_with_custom_heuristic(dravo_problem problem,
                                                                 PyObject *callable) {
  return dravo_do_didoror_planning_with_custom_heuristic(problem, PythonHeuristic, callable);
}
%}
#endif
