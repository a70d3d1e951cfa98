// A small library for the loader tests, built like the libraries the program carries: each
// export exercises one kind of relocation or one stage of a load.
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

// Counters of the test program, found in the process (weak: absent elsewhere).
extern int loader_test_host_init_calls __attribute__((weak));
extern int loader_test_host_fini_calls __attribute__((weak));
// Defined nowhere: a weak import that binds to 0.
extern int loader_test_nowhere __attribute__((weak));

// R_X86_64_64 against an import: a pointer to a libc function held in (exported, so kept) data.
EXPORT size_t (*loader_test_length_of)(const char*) = strlen;
// R_X86_64_RELATIVE: a pointer to the library's own data.
EXPORT const char* loader_test_greeting_text = "hello from the mapped library";

// Exported data: the code reaches it through the global offset table (R_X86_64_GLOB_DAT against
// the library's own definition).
EXPORT intptr_t loader_test_value = 42;
static int constructed;

__attribute__((constructor)) static void on_load(void) {
  ++constructed;
  if (&loader_test_host_init_calls) ++loader_test_host_init_calls;
}

__attribute__((destructor)) static void on_unload(void) {
  if (&loader_test_host_fini_calls) ++loader_test_host_fini_calls;
}

EXPORT intptr_t loader_test_constructed(void) { return constructed; }
EXPORT intptr_t loader_test_length(const char* text) {
  return (intptr_t)loader_test_length_of(text);
}
EXPORT const char* loader_test_greeting(void) { return loader_test_greeting_text; }
EXPORT intptr_t loader_test_read_value(void) { return loader_test_value; }
EXPORT intptr_t loader_test_weak_address(void) { return (intptr_t)&loader_test_nowhere; }
EXPORT intptr_t loader_test_strlen_address(void) { return (intptr_t)&strlen; }

// A call through the procedure linkage table (R_X86_64_JUMP_SLOT).
EXPORT intptr_t loader_test_compare(const char* a, const char* b) { return strcmp(a, b); }

// Each argument weighted by its place, so a missing or shifted one changes the result.
EXPORT intptr_t loader_test_weigh(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                  intptr_t a6, intptr_t a7, intptr_t a8, intptr_t a9, intptr_t a10,
                                  intptr_t a11, intptr_t a12, intptr_t a13, intptr_t a14,
                                  intptr_t a15) {
  intptr_t v[15] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  intptr_t sum = 0;
  for (int i = 0; i < 15; ++i) sum = sum * 16 + v[i];  // one hex digit each
  return sum;
}
