// Adaptive quadrature drivers on GSL's QUADPACK port: the 41-point
// Gauss-Kronrod rule with adaptive bisection on [-1, b], and the transformed
// 15-point rule with extrapolation on [b, +infinity). A failed integration
// prints the quadrature library's warning, appends one record to
// "error_int.dat" and returns the best estimate; the run goes on.
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <utility>

#include "legendre.h"

namespace vardolin::model {

namespace {

quad_report last_report;

// GSL's own handler aborts the process; the drivers read the status instead.
void quiet_gsl_errors() {
  static const bool done = [] {
    gsl_set_error_handler_off();
    return true;
  }();
  (void)done;
}

// QUADPACK's result code for a GSL status.
int quadpack_code(int status) {
  switch (status) {
    case GSL_SUCCESS: return 0;
    case GSL_EMAXITER: return 1;  // subinterval limit reached
    case GSL_EROUND: return 2;    // roundoff prevents the requested accuracy
    case GSL_ESING: return 3;     // extremely bad integrand behaviour
    case GSL_EDIVERGE: return 5;  // divergent or too slowly convergent
    case GSL_EINVAL:
    case GSL_EBADTOL: return 6;   // invalid tolerances or limit
    default: return 3;
  }
}

// The quadrature library's message for result code ier of `routine`: an
// informative warning for codes 1 to 5 (at most 10 printings per routine and
// code in a process), a fatal error for code 6, which ends the program.
void library_message(const char* routine, int ier) {
  static std::map<std::pair<std::string, int>, int> printed;
  const bool fatal = ier == 6;
  int& count = printed[{routine, ier}];
  ++count;
  std::string message;
  if (count <= 10 || fatal) {
    message += rt::fmt_format("(a)", {std::string(" ***MESSAGE FROM ROUTINE ") + routine + " IN LIBRARY SLATEC."});
    message += rt::fmt_format("(a)", {fatal ? " ***POTENTIALLY RECOVERABLE ERROR, PROG ABORTED, TRACEBACK REQUESTED"
                                            : " ***INFORMATIVE MESSAGE, PROG CONTINUES, TRACEBACK REQUESTED"});
    message += rt::fmt_format("(a)", {" *  ABNORMAL RETURN"});
    message += rt::fmt_format("(a,i1)", {" *  ERROR NUMBER = ", ier});
    message += rt::fmt_format("(a)", {" *"});
    message += rt::fmt_format("(a)", {" ***END OF MESSAGE"});
  }
  if (fatal) throw rt::fatal_error::stop(message + rt::fmt_format("(a)", {" ***JOB ABORT DUE TO UNRECOVERED ERROR."}));
  rt::out().put(message);
}

// One record of "error_int.dat" for a failed integration.
void log_failure(const quad_report& r) {
  rt::Unit& log = rt::open_out("error_int.dat");
  rt::fmt_write(log, "(i2,3(E15.5),2i5)",
                {r.ier, r.result, r.abserr / std::fabs(r.result), r.abserr, r.neval, r.last});
}

// The integrand as the quadrature library calls it. An error raised by the
// integrand must not cross the library's C frames: it is kept, the
// remaining calls return 0 at once, and the driver throws it again when the
// library has returned.
struct counted_integrand {
  const integrand_fn* f;
  long neval;
  std::exception_ptr error;
};

double call_integrand(double x, void* params) {
  auto* c = static_cast<counted_integrand*>(params);
  if (c->error) return 0.0;
  ++c->neval;
  try {
    return (*c->f)(x);
  } catch (...) {
    c->error = std::current_exception();
    return 0.0;
  }
}

enum class rule { finite, upper_half_line };

void integrate(const char* routine, rule kind, const integrand_fn& f, double b, double& result,
               const param_type& param) {
  quiet_gsl_errors();
  quad_report r;
  const int limit = param.quad_limit;
  if (limit < 1) {
    r.ier = 6;
  } else {
    gsl_integration_workspace* work = gsl_integration_workspace_alloc(static_cast<size_t>(limit));
    if (work == nullptr)
      throw rt::fatal_error::stop(rt::list_format({"ERROR : cannot allocate the quadrature work space !"}));
    counted_integrand c{&f, 0, nullptr};
    gsl_function F;
    F.function = &call_integrand;
    F.params = &c;
    int status;
    if (kind == rule::finite) {
      status = gsl_integration_qag(&F, -1.0, b, param.quad_epsabs, param.quad_epsrel, static_cast<size_t>(limit),
                                   GSL_INTEG_GAUSS41, work, &r.result, &r.abserr);
    } else {
      status = gsl_integration_qagiu(&F, b, param.quad_epsabs, param.quad_epsrel, static_cast<size_t>(limit), work,
                                     &r.result, &r.abserr);
    }
    r.last = static_cast<int>(work->size);
    gsl_integration_workspace_free(work);
    if (c.error) std::rethrow_exception(c.error);
    r.ier = quadpack_code(status);
    r.neval = c.neval;
    // The finite-interval rule stops at the first bisection that detects
    // rounding errors; when that bisection also filled the last subinterval,
    // QUADPACK reports the exhausted limit (its limit test follows the
    // rounding test), GSL the rounding errors.
    if (kind == rule::finite && r.ier == 2 && r.last == limit) r.ier = 1;
    if (r.ier == 6) {
      r.result = 0;
      r.abserr = 0;
    }
  }
  last_report = r;
  result = r.result;
  if (r.ier != 0) {
    library_message(routine, r.ier);
    log_failure(r);
  }
}

}  // namespace

const quad_report& last_quad_report() { return last_report; }

void integrate_dqag(const integrand_fn& f, double b, double& result, const param_type& param) {
  integrate("DQAG", rule::finite, f, b, result, param);
}

void integrate_dqagi(const integrand_fn& f, double b, double& result, const param_type& param) {
  integrate("DQAGI", rule::upper_half_line, f, b, result, param);
}

}  // namespace vardolin::model
