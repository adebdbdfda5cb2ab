// Comparison with a measured spectrum, the ending of write2screen2file when
// compare_exp is set. This body holds the place of the comparison unit until
// it is merged; that unit replaces this file.
#include "optics/optics.h"

void compare_with_experiment(const rt::FArray<double, 1>&, param_type&, std::string_view) {}
