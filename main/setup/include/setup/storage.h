// Storage of the arrays of a run. An array larger than the available memory,
// or one the system refuses, is the fatal error of exhausted memory (a
// diagnostic on standard error, exit status 1), raised before any storage is
// touched: a request the system would grant lazily and then fail to back
// must not end the run by a signal halfway through.
#pragma once
#include <new>
#include <stdexcept>

#include "rt/runtime.h"

namespace vardolin::setup {

// The fatal error of exhausted memory: the diagnostic "Error allocating
// <what>: Cannot allocate memory" (what: "the array energy"...) on standard
// error, every file closed, exit status 1.
rt::fatal_error memory_error(const char* what);
// Throws memory_error(what).
[[noreturn]] void memory_exhausted(const char* what);
// The storage being allocated, which the diagnostic of a failed allocation
// names: that of the innermost allocating_scope, the run's work storage
// outside any.
const char* storage_being_allocated();
// While it lives, the diagnostic of a failed allocation names `what` as the
// storage being allocated.
class allocating_scope {
 public:
  explicit allocating_scope(const char* what);
  ~allocating_scope();
  allocating_scope(const allocating_scope&) = delete;
  allocating_scope& operator=(const allocating_scope&) = delete;

 private:
  const char* outer_;
};

namespace detail {

// Bytes of memory the system can give now: its estimate of available memory
// (else the physical memory), and no more than the address space left under
// the process's limit when it has one.
double memory_bytes();

// The memory error unless `count` elements of T fit in memory.
template <class T>
void check_size(double count, const char* what) {
  if (!(count * static_cast<double>(sizeof(T)) <= memory_bytes())) memory_exhausted(what);
}

// Gives `a` the bounds and storage of the array named `what`.
template <class T, int R>
void create(rt::FArray<T, R>& a, const typename rt::FArray<T, R>::Bounds& bounds, const char* what) {
  double count = 1.0;
  for (const auto& [lo, hi] : bounds) count *= hi >= lo ? static_cast<double>(hi) - lo + 1.0 : 0.0;
  check_size<T>(count, what);
  const allocating_scope named(what);
  try {
    a.allocate(bounds);
  } catch (const std::bad_alloc&) {
    memory_exhausted(what);
  } catch (const std::length_error&) {
    memory_exhausted(what);
  }
}

}  // namespace detail

}  // namespace vardolin::setup
