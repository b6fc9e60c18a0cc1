/*
 * Holds the pass and fail counts that CHECK raises, and the text helpers: a NULL text never
 * matches, and take_text frees its text even on a mismatch.
 */
#include "c_check.h"

#include <stdlib.h>
#include <string.h>

#include "dravo/api/dravo.h"

int passed = 0;
int failed = 0;

int same_text(const char* text, const char* expected) {
  return text != NULL && strcmp(text, expected) == 0;
}

int take_text(char* text, const char* expected) {
  int same = same_text(text, expected);
  free(text);
  return same;
}

int message_is(const char* expected) {
  return same_text(dravo_get_last_error_message(), expected);
}

int report(void) {
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
