// Unit legendre: associated Legendre functions of a real argument for the
// azimuthal orders 0 and 1, Gauss-Legendre rules and the two adaptive
// quadrature drivers. The routines other folders call are declared in
// model/model.h; this header adds the table form and the pieces shared with
// the truncation-integral units.
#pragma once
#include <cmath>

#include "model/model.h"

namespace vardolin::model {

// P(1:N, 0:nmax, 0:1) and dP(1:N, 0:nmax, 0:1) = P_n^m(x(i)) and dP_n^m/dx at
// the N arguments x, for all degrees 0..nmax (nmax >= 1) and orders 0, 1.
void LegendreP(rt::FArray<double, 3>& P, rt::FArray<double, 3>& dP, const double* x, int N, int nmax);

namespace legendre_detail {

// One step of the upward recurrence in the degree: P_(j+1)^m from P_j^m (p1)
// and P_(j-1)^m (p0). Every form of the real functions goes through this one
// expression, so that a table and a single value agree to the last bit.
inline double up(int j, int m, double x, double p1, double p0) {
  return (static_cast<double>(2 * j + 1) * x * p1 - static_cast<double>(j + m) * p0) /
         static_cast<double>(j - m + 1);
}

// Derivative of P_n^m at x from P_n^m (pn) and P_(n-1)^m (pn1), n > m: the
// form used by the single-value derivative.
inline double deriv_R(int n, int m, double x, double pn, double pn1) {
  return (static_cast<double>(n) * x * pn - static_cast<double>(n + m) * pn1) / (x * x - 1.0);
}

// Start values of order 1: P_1^1 and P_2^1.
inline double p11(double x) { return std::sqrt(1.0 - x * x); }
inline double p21(double x) { return 3.0 * x * std::sqrt(1.0 - x * x); }
// dP_1^1/dx.
inline double dp11(double x) { return -x / std::sqrt(1.0 - x * x); }

// P_n^m(x) and dP_n^m/dx for n = 0..nmax at one argument, with exactly the
// operations of LegendreP_R and dLegendreP_R (p[n], dp[n]).
inline void legendre_R_all(double x, int m, int nmax, double* p, double* dp) {
  if (m == 0) {
    p[0] = 1.0;
    dp[0] = 0.0;
    if (nmax >= 1) p[1] = x;
    for (int j = 1; j < nmax; ++j) p[j + 1] = up(j, 0, x, p[j], p[j - 1]);
    for (int n = 1; n <= nmax; ++n) dp[n] = deriv_R(n, 0, x, p[n], p[n - 1]);
  } else {
    p[0] = 0.0;
    dp[0] = 0.0;
    if (nmax >= 1) {
      p[1] = p11(x);
      dp[1] = dp11(x);
    }
    if (nmax >= 2) p[2] = p21(x);
    for (int j = 2; j < nmax; ++j) p[j + 1] = up(j, 1, x, p[j], p[j - 1]);
    for (int n = 2; n <= nmax; ++n) dp[n] = deriv_R(n, 1, x, p[n], p[n - 1]);
  }
}

}  // namespace legendre_detail

// ---- Adaptive quadrature: what the integrator reported for one call.
struct quad_report {
  double result = 0;
  double abserr = 0;
  long neval = 0;
  int ier = 0;   // 0 success; 1..6 as QUADPACK's result codes
  int last = 0;  // subintervals used
};
// The last report of integrate_dqag / integrate_dqagi (for inspection).
const quad_report& last_quad_report();

}  // namespace vardolin::model
