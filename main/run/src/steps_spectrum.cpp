// Spectrum step of a run: the optical quantity from the surface
// coefficients, then the summary, the results file and the plot.
#include "optics/optics.h"
#include "rt/runtime.h"
#include "run/steps.h"

namespace vardolin::run {

using optics::diff_ref_coef;
using optics::write2screen2file;

void run_spectrum_and_results(run_arrays& arrays, const param_type& param) {
  rt::list_write({" Calculating the Fresnel coefficient ! Wait..."});
  diff_ref_coef(arrays.spectrum, arrays.surf_coef, param);
  arrays.surf_coef.deallocate();
  rt::list_write({});
  write2screen2file(arrays.spectrum, param);
}

}  // namespace vardolin::run
