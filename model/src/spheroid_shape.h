// The two island shapes as compile-time variants of one set of formulas: start
// values, upward recurrence, derivative rule and normalising phases of the
// spheroidal functions, and the image-centre coordinates. The table and the
// single-point forms of each shape go through the same inline expressions, so
// that they agree to the last bit.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>

#include "spheroidal.h"

namespace spheroid {

// i^k for any integer k, as an exact unit complex number.
inline cplx ipow(int k) {
  switch (((k % 4) + 4) % 4) {
    case 0: return {1.0, 0.0};
    case 1: return {0.0, 1.0};
    case 2: return {-1.0, 0.0};
    default: return {0.0, -1.0};
  }
}

enum class kind { P, Q };

[[noreturn]] void illegal_order(kind k);

// Start values of one order: m = 0: f_a = F_0, f_b = F_1, d = dF_0;
// m = 1: f_a = F_1^1, f_b = F_2^1, d = dF_1^1.
struct start_values {
  cplx f_a, f_b, d;
};

struct oblate {
  static constexpr double sigma = 1.0;
  static double s_of(double xi) { return xi * xi + 1.0; }

  static start_values start(kind k, double xi, int m) {
    const double s = s_of(xi);
    if (k == kind::P) {
      if (m == 0) return {cplx(1.0, 0.0), cplx(0.0, xi), cplx(0.0, 0.0)};
      const double rs = std::sqrt(s);
      return {cplx(rs, 0.0), cplx(0.0, 3.0 * xi * rs), cplx(xi / rs, 0.0)};
    }
    const double a = std::atan(1.0 / xi);  // arc cotangent of xi
    if (m == 0) return {cplx(0.0, -a), cplx(xi * a - 1.0, 0.0), cplx(0.0, 1.0 / s)};
    const double rs = std::sqrt(s);
    return {cplx(-rs * (a - xi / s), 0.0), cplx(0.0, rs * ((3.0 * xi * xi + 2.0) / s - 3.0 * xi * a)),
            cplx(((xi * xi + 2.0) / s - xi * a) / rs, 0.0)};
  }
  static cplx up(int j, int m, double xi, cplx fj, cplx fj1) {
    return (cplx(0.0, static_cast<double>(2 * j + 1) * xi) * fj - static_cast<double>(j + m) * fj1) /
           static_cast<double>(j - m + 1);
  }
  static cplx deriv(int j, int m, double xi, double s, cplx fj, cplx fj1) {
    return (static_cast<double>(j) * xi * fj + cplx(0.0, static_cast<double>(j + m)) * fj1) / s;
  }
  static cplx phase_P(int l, int m) { return ipow(m - l) * norm_P(l, m); }
  static cplx phase_Q(int l, int m) { return ipow(l + 1) * norm_Q(l, m); }
};

struct prolate {
  static constexpr double sigma = -1.0;
  static double s_of(double xi) { return xi * xi - 1.0; }

  static start_values start(kind k, double xi, int m) {
    const double s = s_of(xi);
    if (k == kind::P) {
      if (m == 0) return {cplx(1.0, 0.0), cplx(xi, 0.0), cplx(0.0, 0.0)};
      const double rs = std::sqrt(s);
      return {cplx(0.0, -rs), cplx(0.0, -3.0 * xi * rs), cplx(0.0, -xi / rs)};
    }
    const double q0 = 0.5 * std::log((xi + 1.0) / (xi - 1.0));
    if (m == 0) return {cplx(q0, 0.0), cplx(xi * q0 - 1.0, 0.0), cplx(-1.0 / s, 0.0)};
    const double rs = std::sqrt(s);
    return {cplx(xi / rs - rs * q0, 0.0), cplx((3.0 * xi * xi - 2.0) / rs - 3.0 * xi * rs * q0, 0.0),
            cplx(-(xi * q0 + (2.0 - xi * xi) / s) / rs, 0.0)};
  }
  static cplx up(int j, int m, double xi, cplx fj, cplx fj1) {
    return (static_cast<double>(2 * j + 1) * xi * fj - static_cast<double>(j + m) * fj1) /
           static_cast<double>(j - m + 1);
  }
  static cplx deriv(int j, int m, double xi, double s, cplx fj, cplx fj1) {
    return (static_cast<double>(j) * xi * fj - static_cast<double>(j + m) * fj1) / s;
  }
  static cplx phase_P(int l, int m) { return ipow(m) * norm_P(l, m); }
  static cplx phase_Q(int l, int m) { return cplx(norm_Q(l, m), 0.0); }
};

// F_l^m(xi) of one kind at one point, restarting the recurrence.
template <class S>
cplx F_point(kind k, double xi, int l, int m) {
  if (m != 0 && m != 1) illegal_order(k);
  const start_values v = S::start(k, xi, m);
  cplx p0 = v.f_a, p1 = v.f_b;
  if (m == 0) {
    if (l == 0) return p0;
    if (l == 1) return p1;
  } else {
    if (l == 0) return cplx(0.0, 0.0);
    if (l == 1) return p0;
    if (l == 2) return p1;
  }
  cplx p2 = p1;
  for (int j = m + 1; j <= l - 1; ++j) {
    p2 = S::up(j, m, xi, p1, p0);
    p0 = p1;
    p1 = p2;
  }
  return p2;
}

// dF_l^m/dxi at one point.
template <class S>
cplx dF_point(kind k, double xi, int l, int m) {
  if (m != 0 && m != 1) illegal_order(k);
  if (l <= m) {
    if (l == 0 && m == 1) return cplx(0.0, 0.0);
    return S::start(k, xi, m).d;
  }
  return S::deriv(l, m, xi, S::s_of(xi), F_point<S>(k, xi, l, m), F_point<S>(k, xi, l - 1, m));
}

// F_l^m and dF_l^m/dxi for l = 0..L of one order at one point, with the
// operations of the single-point forms.
template <class S>
void F_all(kind k, double xi, int m, int L, cplx* f, cplx* df) {
  const start_values v = S::start(k, xi, m);
  const double s = S::s_of(xi);
  if (m == 0) {
    f[0] = v.f_a;
    df[0] = v.d;
    if (L >= 1) f[1] = v.f_b;
  } else {
    f[0] = cplx(0.0, 0.0);
    df[0] = cplx(0.0, 0.0);
    if (L >= 1) {
      f[1] = v.f_a;
      df[1] = v.d;
    }
    if (L >= 2) f[2] = v.f_b;
  }
  for (int j = m + 1; j <= L - 1; ++j) {
    f[j + 1] = S::up(j, m, xi, f[j], f[j - 1]);
    df[j] = S::deriv(j, m, xi, s, f[j], f[j - 1]);
  }
  if (m + 1 <= L) df[L] = S::deriv(L, m, xi, s, f[L], f[L - 1]);
}

// Image-centre coordinates (xi', eta') of the point (x, eta) for the plane
// at height h, and their xi-derivatives d1, d2 at fixed eta and h when asked.
template <class S>
inline void image_coord(double x, double eta, double h, double& xi_img, double& eta_img, double* d1 = nullptr,
                        double* d2 = nullptr) {
  constexpr double sigma = S::sigma;
  const double sqrt2 = std::sqrt(2.0);
  const double tau = h / x;
  const double ex = eta / x;
  const double u = 4.0 * tau * tau + 1.0 - 4.0 * tau * eta - sigma * ex * ex;
  const double v = 2.0 * (2.0 * tau - eta) / x;
  const double r = std::sqrt(u * u + sigma * v * v);
  const double S_ = std::sqrt(u + r);
  xi_img = x * S_ / sqrt2;
  eta_img = sqrt2 * (eta - 2.0 * tau) / S_;
  // An angular coordinate lies in [-1, 1]; on the axis the quotient can
  // overshoot by a rounding error, which would make sqrt(1 - eta'^2) a NaN.
  eta_img = std::clamp(eta_img, -1.0, 1.0);
  if (d1 == nullptr) return;
  const double x2 = x * x, x3 = x2 * x;
  const double du = 4.0 * h * eta / x2 - 8.0 * h * h / x3 + sigma * 2.0 * eta * eta / x3;
  const double dv = 2.0 * eta / x2 - 8.0 * h / x3;
  const double w = u * du + sigma * v * dv;
  const double dS = (w / r + du) / (2.0 * S_);
  const double g = (w / r + du) / (2.0 * S_ * S_ * S_);
  *d1 = (x * dS + S_) / sqrt2;
  *d2 = sqrt2 * (2.0 * h / (x2 * S_) - (eta - 2.0 * tau) * g);
}

}  // namespace spheroid
