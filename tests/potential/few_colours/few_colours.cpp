// Preloaded into the program by a test: the plotting library's devices then
// report 7 image colours, fewer than the map display needs.
#include <dlfcn.h>

extern "C" void cpgqcir(int* lo, int* hi) {
  using query = void (*)(int*, int*);
  reinterpret_cast<query>(dlsym(RTLD_NEXT, "cpgqcir"))(lo, hi);
  *hi = *lo + 6;
}
