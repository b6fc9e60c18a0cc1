# Compiler set-up shared by every target: warnings, sanitizers and ccache.

find_program(DRAVO_CCACHE ccache)
if(DRAVO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${DRAVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${DRAVO_CCACHE})
endif()

add_library(dravo_options INTERFACE)
target_compile_options(dravo_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>)

# CI builds with warnings as errors, so that the project's own sources stay
# free of them (scripts/test.sh turns it on).
option(DRAVO_WERROR "Treat compiler warnings in the project's own sources as errors" OFF)
if(DRAVO_WERROR)
  target_compile_options(dravo_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()

if(DRAVO_SANITIZE)
  set(DRAVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                            -fno-omit-frame-pointer)
  add_compile_options(${DRAVO_SANITIZER_FLAGS})
  add_link_options(${DRAVO_SANITIZER_FLAGS})
endif()

# Coverage instrumentation for the libFuzzer harnesses of tests/fuzz.
if(DRAVO_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
