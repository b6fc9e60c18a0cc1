/* Checks shared by the C99 test programs: CHECK counts and reports each
   check, and a program ends with `return report();`. */
#ifndef DRAVO_TESTS_C_CHECK_H
#define DRAVO_TESTS_C_CHECK_H

#include <stdio.h>

extern int passed;
extern int failed;

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (condition) {                                                                \
      ++passed;                                                                     \
    } else {                                                                        \
      ++failed;                                                                     \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
    }                                                                               \
  } while (0)

int same_text(const char* text, const char* expected);
/* Compares a heap text with the expected one and frees it. */
int take_text(char* text, const char* expected);
/* Whether the last error message is the expected text. */
int message_is(const char* expected);
/* Prints the counts; 0 when every check passed. */
int report(void);

#endif
