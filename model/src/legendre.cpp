// Associated Legendre functions P_n^m of a real argument (orders 0 and 1,
// without the (-1)^m phase: P_1^1(x) = +sqrt(1 - x^2)) and Gauss-Legendre rules.
#include <cmath>

#include "legendre.h"

namespace vardolin::model {

using namespace legendre_detail;

namespace {

[[noreturn]] void illegal_order(const char* what) {
  throw rt::fatal_error::pause_and_stop(rt::list_format({what}));
}

}  // namespace

void LegendreP(rt::FArray<double, 3>& P, rt::FArray<double, 3>& dP, const double* x, int N, int nmax) {
  for (int i = 1; i <= N; ++i) {
    const double xi = x[i - 1];
    const double s = 1.0 - xi * xi;
    for (int m = 0; m <= 1; ++m) {
      // Start values; those of a degree above nmax are not stored.
      if (m == 0) {
        P(i, 0, 0) = 1.0;
        dP(i, 0, 0) = 0.0;
        if (nmax >= 1) P(i, 1, 0) = xi;
      } else {
        P(i, 0, 1) = 0.0;
        dP(i, 0, 1) = 0.0;
        if (nmax >= 1) {
          P(i, 1, 1) = p11(xi);
          dP(i, 1, 1) = -xi / std::sqrt(s);
        }
        if (nmax >= 2) P(i, 2, 1) = p21(xi);
      }
      // Upward recurrence with the derivative of the degree just passed.
      for (int j = m + 1; j <= nmax - 1; ++j) {
        // Degree j's derivative needs P_j and P_(j-1), both known at this step; for m = 0 and j =
        // 1 it is (1·1 − x·x)/(1 − x²) = 1.
        P(i, j + 1, m) = up(j, m, xi, P(i, j, m), P(i, j - 1, m));
        dP(i, j, m) = (static_cast<double>(j + m) * P(i, j - 1, m) - static_cast<double>(j) * xi * P(i, j, m)) / s;
      }
      // The loop stops short of the top degree's derivative, so it is done here; with m = 1 and
      // nmax = 1 this is skipped and the start value dP_1^1 stays.
      if (m + 1 <= nmax) {
        dP(i, nmax, m) =
            (static_cast<double>(nmax + m) * P(i, nmax - 1, m) - static_cast<double>(nmax) * xi * P(i, nmax, m)) / s;
      }
    }
  }
}

// p1 holds P_j and p0 P_(j-1) as the loop climbs from j = m+1; order 1 starts one degree higher,
// so for m = 1, n = 3 one step gives up(2, 1, x, P_2^1, P_1^1) = P_3^1.
double LegendreP_R(double x, int n, int m) {
  double p0, p1;
  if (m == 0) {
    p0 = 1.0;
    p1 = x;
    if (n == 0) return p0;
    if (n == 1) return p1;
  } else if (m == 1) {
    p0 = p11(x);
    p1 = p21(x);
    if (n == 0) return 0.0;
    if (n == 1) return p0;
    if (n == 2) return p1;
  } else {
    illegal_order("ERROR : Illegal value for m in LegendreP_R !");
  }
  double p2 = p1;
  for (int j = m + 1; j <= n - 1; ++j) {
    p2 = up(j, m, x, p1, p0);
    p0 = p1;
    p1 = p2;
  }
  return p2;
}

double dLegendreP_R(double x, int n, int m) {
  if (m != 0 && m != 1) illegal_order("ERROR : Illegal value for m in LegendreP_R !");
  // For degrees up to the order, P_0^0 and P_0^1 have derivative 0, and P_1^1 takes the closed
  // form.
  if (n <= m) {
    if (m == 0 || n == 0) return 0.0;
    return dp11(x);
  }
  return deriv_R(n, m, x, LegendreP_R(x, n, m), LegendreP_R(x, n - 1, m));
}

void gauleg(double x1, double x2, double* x, double* w, int n) {
  constexpr double pi = 3.141592653589793;
  const double xm = 0.5 * (x2 + x1);
  const double xl = 0.5 * (x2 - x1);
  // The roots come in pairs ±z, so only (n+1)/2 are searched; for odd n the middle root, z = 0,
  // writes one slot twice.
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    // i-th root of P_n counted from +1 downwards, by Newton's method.
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));
    double z1, pp;
    do {
      double p1 = 1.0, p2 = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      // p1 is P_n(z) and p2 is P_(n-1)(z); their relation gives P_n'(z) for the Newton step, which
      // repeats until the step is at most 3e-14.
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      z1 = z;
      z = z1 - p1 / pp;
    } while (std::fabs(z - z1) > 3e-14);
    // z is largest for i = 1, so the abscissas ascend from x1 to x2.
    x[i - 1] = xm - xl * z;
    x[n - i] = xm + xl * z;
    // The weight 2/((1 − z²) P_n'²) is scaled by the half-length xl.
    w[i - 1] = 2.0 * xl / ((1.0 - z * z) * pp * pp);
    w[n - i] = w[i - 1];
  }
}

}  // namespace vardolin::model
