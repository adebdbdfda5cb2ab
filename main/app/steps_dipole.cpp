// Seam of the run loop: filled in when this step of the run is built.
#include "steps.h"

void run_dipole_model(run_arrays&, param_type&) {}
