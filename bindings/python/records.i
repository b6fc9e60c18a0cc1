/* Handle records and their pointer objects.

   Every handle that reaches Python lives in a heap record carried by a
   pointer object, which a proxy of the companion package holds in its
   attribute "this". A pointer object that owns its record releases it when
   it dies, through the kind's deleter; one that does not own it (a callback
   view, a disowned proxy, a deleted one) leaves it alone.

   A record also holds the records of the handles it was made from (the
   owned handles among the arguments of the entry that returned it): a
   problem holds its environment, a plan its problem, a step its plan or
   iterator. A record is counted by its pointer object, by every record that
   holds it and by every call in progress that it is an argument of, and
   destroys its handle when the last of them lets go, so
   that the order in which Python collects proxies cannot free an
   environment, or a problem, under a handle that still uses it. Deleting a
   proxy explicitly gives up its own count only: its proxy then fails cleanly
   on use, and a second delete does nothing. */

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

/* A handle's record. */
typedef struct dravo_py_record {
  void *repr;                            /* the handle itself, first: the record reads as the
                                            kind's struct of one pointer */
  int (*destroy)(void *record);          /* the kind's destroy function, applied to the handle */
  Py_ssize_t holders;                    /* its pointer object and the records holding it */
  Py_ssize_t anchor_count;
  struct dravo_py_record **anchors;      /* the records this one holds */
  struct dravo_py_record *next_released; /* the list of records being released */
  unsigned long visited;                 /* the last walk through holdings that met it */
  unsigned long taken;                   /* the last result record that took it as an anchor */
} dravo_py_record;

/* A record of `handle` counted once, for the pointer object about to carry
   it; NULL with MemoryError after destroying the handle. */
static dravo_py_record *dravo_py_record_new(const void *handle, int (*destroy)(void *record)) {
  dravo_py_record *record = (dravo_py_record *)calloc(1, sizeof(dravo_py_record));
  if (record == NULL) {
    if (!dravo_py_exiting) (void)destroy((void *)handle);
    PyErr_NoMemory();
    return NULL;
  }
  record->repr = *(void *const *)handle;
  record->destroy = destroy;
  record->holders = 1;
  return record;
}

/* Gives up one count of the record. The last one destroys its handle (not
   while the interpreter exits: see dravo_py_exiting), then gives up its
   counts of the records it holds; a list instead of recursion, as a chain of
   records made one from another can be long. */
static void dravo_py_record_release(dravo_py_record *record) {
  dravo_py_record *released;
  Py_ssize_t i;
  if (record == NULL || --record->holders > 0) return;
  record->next_released = NULL;
  while (record != NULL) {
    released = record;
    record = record->next_released;
    if (!dravo_py_exiting) (void)released->destroy(released);
    for (i = 0; i < released->anchor_count; ++i) {
      dravo_py_record *anchor = released->anchors[i];
      if (--anchor->holders > 0) continue;
      anchor->next_released = record;
      record = anchor;
    }
    free(released->anchors);
    free(released);
  }
}

/* The descriptors of the handle kinds, registered as the module starts: a
   pointer object of another type carries no record. */
static swig_type_info *dravo_py_kinds[32];
static int dravo_py_kind_count = 0;

static void dravo_py_register_kind(swig_type_info *type) {
  if (dravo_py_kind_count < (int)(sizeof dravo_py_kinds / sizeof dravo_py_kinds[0]))
    dravo_py_kinds[dravo_py_kind_count++] = type;
}

/* The record that `object` (a proxy or a pointer object) owns, or NULL. */
static dravo_py_record *dravo_py_owned_record(PyObject *object) {
  SwigPyObject *pointer;
  int i;
  if (PyUnicode_Check(object) || PyLong_Check(object) || PyFloat_Check(object)) return NULL;
  pointer = SWIG_Python_GetSwigThis(object);
  if (pointer == NULL || !pointer->own || pointer->ptr == NULL) return NULL;
  for (i = 0; i < dravo_py_kind_count; ++i) {
    if (pointer->ty == dravo_py_kinds[i]) return (dravo_py_record *)pointer->ptr;
  }
  return NULL;
}

/* Makes `record` hold `anchor`; -1 with MemoryError. */
static int dravo_py_append_anchor(dravo_py_record *record, dravo_py_record *anchor) {
  dravo_py_record **anchors = (dravo_py_record **)realloc(
      record->anchors, (size_t)(record->anchor_count + 1) * sizeof *anchors);
  if (anchors == NULL) {
    PyErr_NoMemory();
    return -1;
  }
  record->anchors = anchors;
  anchors[record->anchor_count++] = anchor;
  ++anchor->holders;
  return 0;
}

/* Makes `record` hold `anchor` once (a search among its few anchors). */
static int dravo_py_hold_record(dravo_py_record *record, dravo_py_record *anchor) {
  Py_ssize_t i;
  if (anchor == NULL || anchor == record) return 0;
  for (i = 0; i < record->anchor_count; ++i) {
    if (record->anchors[i] == anchor) return 0;
  }
  return dravo_py_append_anchor(record, anchor);
}

/* Holds for the length of a call. An entry holds each record owned among its
   handle arguments (array elements included) from the argument's conversion
   until the entry's cleanup, so that nothing Python does while C runs (a
   callable that deletes or drops a proxy, a collection) destroys a handle
   under the call; a delete meanwhile takes effect when the call returns. The
   holds form a stack: an entry's holds lie above those of the entry that
   called it through a callable, and each is marked with the depth of the
   entry (dravo_py_call_depth, frame.i) that took it. */
typedef struct {
  dravo_py_record *record; /* NULL once let go, until the holds above it go too */
  int depth;
} dravo_py_call_hold;

static struct {
  dravo_py_call_hold *holds;
  Py_ssize_t size, capacity;
} dravo_py_call_holds = {NULL, 0, 0};

/* Holds the record `handle` owns, if any, and widens [from, to), the holds of
   its argument, to take it in; -1 with MemoryError. The holds of one argument
   are contiguous: entries that Python runs while the argument is converted
   (reading a sequence) let go of theirs before its next hold. */
static int dravo_py_hold_for_call(PyObject *handle, Py_ssize_t *from, Py_ssize_t *to) {
  dravo_py_record *record = dravo_py_owned_record(handle);
  dravo_py_call_hold *grown;
  if (record == NULL) return 0;
  if (dravo_py_call_holds.size == dravo_py_call_holds.capacity) {
    Py_ssize_t capacity = dravo_py_call_holds.capacity > 0 ? 2 * dravo_py_call_holds.capacity : 16;
    grown = (dravo_py_call_hold *)realloc(dravo_py_call_holds.holds,
                                          (size_t)capacity * sizeof *grown);
    if (grown == NULL) {
      PyErr_NoMemory();
      return -1;
    }
    dravo_py_call_holds.holds = grown;
    dravo_py_call_holds.capacity = capacity;
  }
  dravo_py_call_holds.holds[dravo_py_call_holds.size].record = record;
  dravo_py_call_holds.holds[dravo_py_call_holds.size].depth = dravo_py_call_depth;
  if (*from == *to) *from = dravo_py_call_holds.size;
  *to = ++dravo_py_call_holds.size;
  ++record->holders;
  return 0;
}

/* Lets go of the holds [from, to) of one argument; the holds of the entry's
   other arguments may lie above them until their own cleanup. */
static void dravo_py_let_go_for_call(Py_ssize_t from, Py_ssize_t to) {
  Py_ssize_t i;
  for (i = from; i < to; ++i) {
    dravo_py_record *record = dravo_py_call_holds.holds[i].record;
    dravo_py_call_holds.holds[i].record = NULL;
    dravo_py_record_release(record);
  }
  while (dravo_py_call_holds.size > 0 &&
         dravo_py_call_holds.holds[dravo_py_call_holds.size - 1].record == NULL)
    --dravo_py_call_holds.size;
}

/* Makes `record`, a new result, hold the records its entry holds for the
   call, each once: the handles it was made from. */
static int dravo_py_hold_call_arguments(dravo_py_record *record) {
  static unsigned long passes = 0;
  const unsigned long pass = ++passes;
  Py_ssize_t i = dravo_py_call_holds.size;
  while (i > 0 && dravo_py_call_holds.holds[i - 1].depth == dravo_py_call_depth) {
    dravo_py_record *anchor = dravo_py_call_holds.holds[--i].record;
    if (anchor == NULL || anchor->taken == pass) continue;
    anchor->taken = pass;
    if (dravo_py_append_anchor(record, anchor) < 0) return -1;
  }
  return 0;
}

/* The owning pointer object of a handle that an entry returned, its record
   holding what the entry's arguments own; NULL with the exception set, the
   handle destroyed. */
static PyObject *dravo_py_result_object(const void *handle, swig_type_info *type,
                                        int (*destroy)(void *record)) {
  dravo_py_record *record = dravo_py_record_new(handle, destroy);
  PyObject *result;
  if (record == NULL) return NULL;
  if (dravo_py_hold_call_arguments(record) < 0) {
    dravo_py_record_release(record);
    return NULL;
  }
  result = SWIG_NewPointerObj(record, type, SWIG_POINTER_OWN);
  if (result == NULL) dravo_py_record_release(record);
  return result;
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

/* One handle kind: its destroy function as records call it, its descriptor
   registered, the conversion of its records, of its arguments (held for the
   call), of its results and of its arrays. A result's record holds what the
   entry's arguments own. */
%define DRAVO_HANDLE_KIND(TYPE, DESTROY)
%header %{
static int dravo_py_destroy_##TYPE(void *record) {
  return DESTROY(*(TYPE *)record);
}
%}
%init %{
  dravo_py_register_kind(SWIGTYPE_p_##TYPE);
%}
%typemap(out, noblock=1) TYPE {
  $result = dravo_py_result_object(&$1, $descriptor(TYPE *), dravo_py_destroy_##TYPE);
  if ($result == NULL) SWIG_fail;
}
%typemap(in, noblock=1) TYPE (void *record = 0, int res = 0, Py_ssize_t held_from = 0,
                              Py_ssize_t held_to = 0) {
  res = SWIG_ConvertPtr($input, &record, $descriptor(TYPE *), 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (record == NULL) {
    %argument_nullref("$type", $symname, $argnum);
  }
  if (dravo_py_hold_for_call($input, &held_from, &held_to) < 0) SWIG_fail;
  $1 = *(TYPE *)record;
}
%typemap(freearg, noblock=1) TYPE {
  dravo_py_let_go_for_call(held_from$argnum, held_to$argnum);
}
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
    TYPE empty = {0};
    return (TYPE *)dravo_py_record_new(&empty, dravo_py_destroy_##TYPE);
  }
  ~TYPE() {
    dravo_py_record_release((dravo_py_record *)$self);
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

%header %{
/* Walks depth-first through what `start` holds, `start` included, meeting
   each record once; stops at the first visit that gives not 0, and gives
   that (-1 with MemoryError when the walk runs out of memory). */
static int dravo_py_walk(dravo_py_record *start,
                         int (*visit)(dravo_py_record *met, void *context), void *context) {
  static unsigned long walks = 0;
  const unsigned long walk = ++walks;
  dravo_py_record **stack = NULL, **grown;
  Py_ssize_t size = 0, capacity = 0, i;
  int result = 0;
  start->visited = walk;
  for (;;) {
    result = visit(start, context);
    if (result != 0) break;
    for (i = 0; i < start->anchor_count; ++i) {
      dravo_py_record *anchor = start->anchors[i];
      if (anchor->visited == walk) continue;
      anchor->visited = walk;
      if (size == capacity) {
        capacity = capacity > 0 ? 2 * capacity : 16;
        grown = (dravo_py_record **)realloc(stack, (size_t)capacity * sizeof *stack);
        if (grown == NULL) {
          free(stack);
          PyErr_NoMemory();
          return -1;
        }
        stack = grown;
      }
      stack[size++] = anchor;
    }
    if (size == 0) break;
    start = stack[--size];
  }
  free(stack);
  return result;
}

static int dravo_py_is_target(dravo_py_record *met, void *target) {
  return met == (dravo_py_record *)target;
}

static int dravo_py_hold_if_environment(dravo_py_record *met, void *holder) {
  if (met->destroy != dravo_py_destroy_dravo_env) return 0;
  return dravo_py_hold_record((dravo_py_record *)holder, met);
}

/* Makes `filled` hold `put`, what an entry put into it; only the
   environments that `put` holds when `put` already holds `filled` (an
   expression read from a function value, given back to it), so that no loop
   of records holding each other forms. */
static int dravo_py_hold_filling(dravo_py_record *filled, dravo_py_record *put) {
  int loop;
  if (put == NULL || put == filled) return 0;
  loop = dravo_py_walk(put, dravo_py_is_target, filled);
  if (loop < 0) return -1;
  if (!loop) return dravo_py_hold_record(filled, put);
  return dravo_py_walk(put, dravo_py_hold_if_environment, filled) < 0 ? -1 : 0;
}

/* A handle that an entry fills with others (a function value given its
   assignments) comes to hold them, as a result holds its arguments. */
static int dravo_py_hold_fillings(PyObject *filled_object, PyObject **arguments,
                                  Py_ssize_t count) {
  dravo_py_record *filled = dravo_py_owned_record(filled_object);
  Py_ssize_t i, j;
  if (filled == NULL) return 0;
  for (i = 0; i < count; ++i) {
    PyObject *argument = arguments[i];
    if (argument == NULL) continue;
    if (PyList_Check(argument) || PyTuple_Check(argument)) {
      for (j = 0; j < PySequence_Fast_GET_SIZE(argument); ++j) {
        PyObject *element = PySequence_Fast_GET_ITEM(argument, j);
        if (dravo_py_hold_filling(filled, dravo_py_owned_record(element)) < 0) return -1;
      }
    } else if (dravo_py_hold_filling(filled, dravo_py_owned_record(argument)) < 0) {
      return -1;
    }
  }
  return 0;
}
%}

/* The one handle made without an environment, that entries later fill with
   expressions of one. */
%typemap(argout, noblock=1) dravo_function_value function_value {
  if (dravo_py_hold_fillings($input, swig_obj,
                                 (Py_ssize_t)(sizeof swig_obj / sizeof swig_obj[0])) < 0) {
    Py_XDECREF($result);
    SWIG_fail;
  }
}
