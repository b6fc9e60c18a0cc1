/* Handle records and their pointer objects.

   Every handle that reaches Python lives in a heap record (one struct of one
   pointer) carried by a pointer object, which a proxy of the companion
   package holds in its attribute "this". A pointer object that owns its
   record destroys the handle and frees the record when it dies, through the
   kind's deleter; one that does not own it (a callback view, a disowned
   proxy, a deleted one) leaves both alone. */

%header %{
/* Set when the interpreter starts to exit. From then on deleters free only
   the records: the interpreter collects proxies in no particular order, and
   an environment must outlive everything made in it, so the library objects
   are left to the end of the process. */
static int dravo_py_exiting = 0;

static PyObject *dravo_py_at_exit(PyObject *self, PyObject *unused) {
  (void)self;
  (void)unused;
  dravo_py_exiting = 1;
  Py_RETURN_NONE;
}

static PyMethodDef dravo_py_at_exit_method = {"_rivoded_at_exit", dravo_py_at_exit, METH_NOARGS,
                                              NULL};

static int dravo_py_register_at_exit(void) {
  PyObject *function = PyCFunction_New(&dravo_py_at_exit_method, NULL);
  PyObject *result = NULL;
  PyObject *atexit = function ? PyImport_ImportModule("atexit") : NULL;
  if (atexit != NULL) {
    result = PyObject_CallMethod(atexit, "register", "O", function);
    Py_DECREF(atexit);
  }
  Py_XDECREF(function);
  Py_XDECREF(result);
  return result != NULL;
}

/* Converts the first argument of the deleters and of the repr accessors.
   A deleter takes the record only from a pointer object that owns it; that
   object then owns nothing and forgets the address, so that a later use of
   its proxy fails instead of reading freed memory. Any other pointer object
   gives nothing to delete. The getter refuses a missing record. */
static int dravo_py_convert_record(PyObject *input, void **record, swig_type_info *type, int flags,
                                   const char *entry) {
  int result;
  if (flags & SWIG_POINTER_DISOWN) {
    result = SWIG_ConvertPtr(input, record, type, SWIG_POINTER_RELEASE);
    if (result == SWIG_ERROR_RELEASE_NOT_OWNED) {
      *record = NULL;
      return SWIG_OK;
    }
    return result;
  }
  result = SWIG_ConvertPtr(input, record, type, 0);
  if (SWIG_IsOK(result) && *record == NULL) {
    size_t length = strlen(entry);
    if (length > 4 && strcmp(entry + length - 4, "_get") == 0) return SWIG_NullReferenceError;
  }
  return result;
}
%}

%init %{
  if (!dravo_py_register_at_exit()) return NULL;
%}

/* The repr accessors neither clear nor read the last error message. */
%noexception repr;

/* One handle kind: the conversion of its records and of its arrays. */
%define DRAVO_HANDLE_KIND(TYPE, DESTROY)
%typemap(in, noblock=1) TYPE *self (void *record = 0, int res = 0) {
  res = dravo_py_convert_record($input, &record, $descriptor, $disown, "$symname");
  if (res == SWIG_NullReferenceError) {
    %argument_nullref("$type", $symname, $argnum);
  }
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = ($ltype)record;
}
%typemap(freearg) TYPE *self "";
DRAVO_HANDLE_ARRAY(TYPE)
%enddef

/* The constructor and deleter of one handle kind, declared after the kind's
   struct so that the kind's entries come in the order repr_set, repr_get,
   new, delete, swigregister, swiginit. */
%define DRAVO_HANDLE_LIFECYCLE(TYPE, DESTROY)
%extend TYPE {
  TYPE() {
    return (TYPE *)calloc(1, sizeof(TYPE));
  }
  ~TYPE() {
    if ($self == NULL) return;
    if (!dravo_py_exiting) (void)DESTROY(*$self);
    free($self);
  }
}
%enddef

%header %{
#define dravo_py_destroy_nothing(handle) 0
%}

/* The 28 kinds, in the order of the C header, with the C function that
   destroys each (dravo_py_destroy_nothing for the kinds whose handles the
   environment or the library owns). */
%define DRAVO_FOR_EACH_KIND(APPLY)
APPLY(dravo_env, dravo_env_destroy)
APPLY(dravo_expr, dravo_py_destroy_nothing)
APPLY(dravo_vector_expr, dravo_py_destroy_nothing)
APPLY(dravo_action, dravo_action_destroy)
APPLY(dravo_type, dravo_type_destroy)
APPLY(dravo_problem, dravo_problem_destroy)
APPLY(dravo_fluent, dravo_fluent_destroy)
APPLY(dravo_constant, dravo_constant_destroy)
APPLY(dravo_function_value, dravo_function_value_destroy)
APPLY(dravo_param, dravo_parameter_destroy)
APPLY(dravo_instance, dravo_instance_destroy)
APPLY(dravo_simulated_effect, dravo_simulated_effect_destroy)
APPLY(dravo_interpretation, dravo_py_destroy_nothing)
APPLY(dravo_ttplan, dravo_ttplan_destroy)
APPLY(dravo_ttplan_step, dravo_ttplan_step_destroy)
APPLY(dravo_potplan, dravo_potplan_destroy)
APPLY(dravo_simulator, dravo_simulator_destroy)
APPLY(dravo_state, dravo_state_destroy)
APPLY(dravo_classical_state, dravo_py_destroy_nothing)
APPLY(dravo_potplan_step, dravo_potplan_step_destroy)
APPLY(dravo_action_iter, dravo_action_iter_destroy)
APPLY(dravo_fluent_iter, dravo_fluent_iter_destroy)
APPLY(dravo_constant_iter, dravo_constant_iter_destroy)
APPLY(dravo_param_iter, dravo_param_iter_destroy)
APPLY(dravo_instance_iter, dravo_instance_iter_destroy)
APPLY(dravo_expr_iter, dravo_expr_iter_destroy)
APPLY(dravo_ttplan_step_iter, dravo_ttplan_step_iter_destroy)
APPLY(dravo_potplan_step_iter, dravo_potplan_step_iter_destroy)
%enddef

DRAVO_FOR_EACH_KIND(DRAVO_HANDLE_KIND)
