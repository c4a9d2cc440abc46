// Allocation helpers shared by the four programs. Every allocation that
// must not fail goes through these; running out of memory prints
// "<program>: memory exhausted" on standard error and exits with status 1.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// The fixed name that messages of the running program begin with.
extern const char *program_name;

// Sets program_name and installs a new-handler that ends the program the
// same way, so that standard containers behave like the helpers below.
void xalloc_init(const char *name);

// Reports exhausted memory and exits with status 1.
[[noreturn]] void xalloc_die();

void *xmalloc(size_t n);
void *xzalloc(size_t n);
void *xrealloc(void *p, size_t n);
char *xstrdup(const char *s);
// A copy of the first n bytes of s, NUL-terminated.
char *xstrndup(const char *s, size_t n);
// Grows an array of *pn bytes: to a default size when p is null and *pn is 0,
// otherwise by about half; *pn receives the new size.
void *x2realloc(void *p, size_t *pn);
// As x2realloc, for *pn items of s bytes each.
void *x2nrealloc(void *p, size_t *pn, size_t s);

// Typed conveniences over the helpers above.
template <typename T>
T *xnew_array(size_t n) {
  return static_cast<T *>(xmalloc(n * sizeof(T)));
}
template <typename T>
T *xresize_array(T *p, size_t n) {
  return static_cast<T *>(xrealloc(p, n * sizeof(T)));
}

// Arrays that end in a null entry (or a NUL byte) grow in fixed steps: when
// the number of entries plus 2 reaches the capacity, the capacity grows by
// the array's own step, so that the new entry and the terminator fit.

// Applies that rule before an entry is added to an array of count entries:
// true when *slots grew, and the caller resizes its arrays to *slots.
template <typename Count, typename Slots>
bool grow_terminated_slots(Count count, Slots *slots, std::type_identity_t<Slots> step) {
  if (std::cmp_less(count + 2, *slots)) return false;
  *slots += step;
  return true;
}

// Appends item to the terminated array *array of *count entries and
// capacity *slots, growing it by step as above; the entry after it is T{}.
template <typename T, typename Count, typename Slots>
void append_terminated(T **array, Count *count, Slots *slots, std::type_identity_t<Slots> step,
                       std::type_identity_t<T> item) {
  if (grow_terminated_slots(*count, slots, step))
    *array = xresize_array(*array, static_cast<size_t>(*slots));
  (*array)[(*count)++] = item;
  (*array)[*count] = T{};
}
