// Loading the solver's library at its first use.

#include "korv/z3_functions.hpp"

#include <dlfcn.h>

namespace dravo::korv {

namespace {

struct LoadedLibrary {
  Z3Functions functions;
  std::string error;  // empty once every function is found
};

// The library as the loader would find a linked one, else where the build found it.
void* open_library(std::string& error) {
  for (const char* name : {DRAVO_Z3_LIBRARY_NAME, DRAVO_Z3_LIBRARY_PATH}) {
    // Kept open to the process's end: the solver's objects may outlive any one user.
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + std::string(name);
  }
  return nullptr;
}

template <typename Function>
void find(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && error.empty())
    error = "the SMT solver's library lacks " + std::string(name);
}

LoadedLibrary load() {
  LoadedLibrary loaded;
  void* library = open_library(loaded.error);
  if (library == nullptr) {
    loaded.error = "Could not load the SMT solver's library: " + loaded.error;
    return loaded;
  }
  loaded.error.clear();
#define KORV_FIND_Z3(name) find(library, "Z3_" #name, loaded.functions.name, loaded.error);
  KORV_Z3_FUNCTIONS(KORV_FIND_Z3)
#undef KORV_FIND_Z3
  return loaded;
}

const LoadedLibrary& loaded_library() {
  static const LoadedLibrary loaded = load();
  return loaded;
}

}  // namespace

const Z3Functions* load_z3() {
  const LoadedLibrary& loaded = loaded_library();
  return loaded.error.empty() ? &loaded.functions : nullptr;
}

const std::string& z3_load_error() {
  return loaded_library().error;
}

const Z3Functions& z3() {
  return loaded_library().functions;
}

}  // namespace dravo::korv
