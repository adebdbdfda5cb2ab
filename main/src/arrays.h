// Creation of the run's arrays. An array larger than the available memory, or
// one the system refuses, ends the program with a diagnostic on standard
// error and exit status 1, before any storage is touched: a request the
// system would grant lazily and then fail to back must not end the run by a
// signal halfway through.
#pragma once
#include <new>
#include <stdexcept>

#include "rt/runtime.h"
#include "vardolin/run.h"

namespace vardolin_detail {

// Bytes of memory the system can give now: its estimate of available memory
// (else the physical memory), and no more than the address space left under
// the process's limit when it has one.
double memory_bytes();

// Bytes that a run of these parameters holds at its fullest: the arrays
// created for it and the work arrays of its steps.
double run_bytes(const param_type& param);

// Ends the program unless `count` elements of T fit in memory.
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

}  // namespace vardolin_detail
