// Seam of the run loop: filled in when this step of the run is built.
#include "steps.h"

void run_spectrum_and_results(run_arrays&, param_type&) {}
