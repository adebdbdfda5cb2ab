// The two island shapes as compile-time variants of one set of formulas: start
// values, recurrences, derivative rule and normalising phases of the
// spheroidal functions, and the image-centre coordinates. The table and the
// single-point forms of each shape go through the same inline expressions, so
// that they agree to the last bit.
//
// Functions of the second kind. Q_l^m is the decaying (minimal) solution of
// the three-term recurrence in the degree: run upward, the recurrence
// multiplies the rounding error by about rho^2 per degree (rho = xi +
// sqrt(xi^2 + 1) for the oblate shape, xi + sqrt(xi^2 - 1) for the prolate
// one), which leaves nothing of Q a dozen degrees above the island surface.
// Q is therefore built from the ratios r_j = Q_j / Q_(j-1), which the same
// recurrence gives stably when run downward from a degree far above the
// highest one needed (started there with r = 0), and then Q_j = r_j Q_(j-1)
// upward from the closed-form start value (Q_0, or Q_1^1 for m = 1); where
// rho is so close to 1 that the downward start would lie very far up, Q
// keeps the upward recurrence, which loses at most one digit there. Both run
// in extended precision on a real form of the sequence, the start values in
// forms free of cancellation; the results are rounded to double once, at the
// end.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "spheroidal.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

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

// i^k v for a real v, exactly real or imaginary.
inline cplx times_ipow(int k, double v) {
  switch (((k % 4) + 4) % 4) {
    case 0: return {v, 0.0};
    case 1: return {0.0, v};
    case 2: return {-v, 0.0};
    default: return {0.0, -v};
  }
}

enum class kind { P, Q };

[[noreturn]] void illegal_order(kind k);

// Start values of one order of P: m = 0: f_a = P_0, f_b = P_1, d = dP_0;
// m = 1: f_a = P_1^1, f_b = P_2^1, d = dP_1^1.
struct start_values {
  cplx f_a, f_b, d;
};

// Extended precision of the functions of the second kind.
using xreal = long double;

// The functions of the second kind in a real form q_l^m: Q_l^m(i xi) =
// (-i)^(l+1) q_l^m for the oblate shape, Q_l^m(xi) = q_l^m for the prolate
// one; q is positive and decreases with l. In this form the recurrence reads
// (j-m+1) q_(j+1) = sigma ((j+m) q_(j-1) - (2j+1) xi q_j), the ratios
// t_j = q_j / q_(j-1) obey t_j = (j+m) / ((2j+1) xi + sigma (j-m+1) t_(j+1)),
// and the derivative rule is dq_j = (j xi q_j - (j+m) q_(j-1)) / s.
// Start values of one order: m = 0: q_a = q_0, q_b = q_1, d = dq_0;
// m = 1: q_a = q_1^1, q_b = q_2^1, d = dq_1^1.
struct q_start_values {
  xreal q_a, q_b, d;
};

// From this xi on, the start values of order 1 are summed from their
// expansions in 1/xi: their closed forms lose about 2 log10(xi) digits.
inline constexpr double q_series_from = 4.0;

// Adds the terms f(k) u^(2k+p) for k = 1, 2, ... (u <= 1/4) until they no
// longer count in extended precision.
template <class F>
xreal u_series(xreal u, int p, F f) {
  const xreal u2 = u * u;
  xreal pw = std::pow(u, p) * u2, sum = 0;
  for (int k = 1; k < 100; ++k, pw *= u2) {
    const xreal term = f(k) * pw;
    sum += term;
    if (std::fabs(term) <= 1e-22L * std::fabs(sum)) break;
  }
  return sum;
}

struct oblate {
  static constexpr double sigma = 1.0;
  static double s_of(double xi) { return xi * xi + 1.0; }
  // ln rho, rho = xi + sqrt(xi^2 + 1).
  static double log_rho(double xi) { return std::asinh(xi); }

  static start_values start_P(double xi, int m) {
    const double s = s_of(xi);
    if (m == 0) return {cplx(1.0, 0.0), cplx(0.0, xi), cplx(0.0, 0.0)};
    const double rs = std::sqrt(s);
    return {cplx(rs, 0.0), cplx(0.0, 3.0 * xi * rs), cplx(xi / rs, 0.0)};
  }
  // With a = arctan(1/xi), the arc cotangent of xi: q_0 = a, q_1 = 1 - xi a,
  // dq_0 = -1/s; q_1^1 = sqrt(s) (a - xi/s), q_2^1 = sqrt(s) ((3 xi^2 + 2)/s
  // - 3 xi a), dq_1^1 = (xi a - (xi^2 + 2)/s) / sqrt(s). For large xi, with
  // u = 1/xi: a - xi/s = sum over k >= 1 of (-1)^(k+1) 2k/(2k+1) u^(2k+1) and
  // xi a - (xi^2 + 2)/s = sum of (-1)^k (2k+2)/(2k+1) u^(2k).
  static q_start_values q_start(double xi_d, int m) {
    const xreal xi = xi_d, s = xi * xi + 1, a = std::atan(1 / xi);
    if (m == 0) return {a, 1 - xi * a, -1 / s};
    const xreal rs = std::sqrt(s);
    xreal d, e;
    if (xi_d >= q_series_from) {
      const auto sign = [](int k) { return k % 2 ? xreal(1) : xreal(-1); };
      d = u_series(1 / xi, 1, [&](int k) { return sign(k) * (2 * k) / xreal(2 * k + 1); });
      e = -u_series(1 / xi, 0, [&](int k) { return sign(k) * (2 * k + 2) / xreal(2 * k + 1); });
    } else {
      d = a - xi / s;
      e = xi * a - (xi * xi + 2) / s;
    }
    return {rs * d, rs * ((3 * xi * xi + 2) / s - 3 * xi * a), e / rs};
  }
  static cplx up(int j, int m, double xi, cplx fj, cplx fj1) {
    return (cplx(0.0, static_cast<double>(2 * j + 1) * xi) * fj - static_cast<double>(j + m) * fj1) /
           static_cast<double>(j - m + 1);
  }
  static cplx deriv(int j, int m, double xi, double s, cplx fj, cplx fj1) {
    return (static_cast<double>(j) * xi * fj + cplx(0.0, static_cast<double>(j + m)) * fj1) / s;
  }
  // Q_l^m (or its derivative) from the real form: the factor (-i)^(l+1).
  static cplx Q_of(int l, double q) { return times_ipow(-(l + 1), q); }
  static cplx phase_P(int l, int m) { return ipow(m - l) * norm_P(l, m); }
  static cplx phase_Q(int l, int m) { return ipow(l + 1) * norm_Q(l, m); }
};

struct prolate {
  static constexpr double sigma = -1.0;
  static double s_of(double xi) { return xi * xi - 1.0; }
  // ln rho, rho = xi + sqrt(xi^2 - 1).
  static double log_rho(double xi) { return std::acosh(xi); }

  static start_values start_P(double xi, int m) {
    const double s = s_of(xi);
    if (m == 0) return {cplx(1.0, 0.0), cplx(xi, 0.0), cplx(0.0, 0.0)};
    const double rs = std::sqrt(s);
    return {cplx(0.0, -rs), cplx(0.0, -3.0 * xi * rs), cplx(0.0, -xi / rs)};
  }
  // With Q0 = 0.5 ln((xi + 1)/(xi - 1)) = 0.5 ln(1 + 2/(xi - 1)): q_0 = Q0,
  // q_1 = xi Q0 - 1, dq_0 = -1/s; q_1^1 = xi/sqrt(s) - sqrt(s) Q0 =
  // (xi - s Q0)/sqrt(s), q_2^1 = (3 xi^2 - 2)/sqrt(s) - 3 xi sqrt(s) Q0,
  // dq_1^1 = -(xi Q0 + (2 - xi^2)/s) / sqrt(s). For large xi, with u = 1/xi:
  // xi - s Q0 = sum over k >= 1 of 2/((2k-1)(2k+1)) u^(2k-1) and
  // xi Q0 + (2 - xi^2)/s = sum of (2k+2)/(2k+1) u^(2k).
  static q_start_values q_start(double xi_d, int m) {
    const xreal xi = xi_d, xm1 = xi - 1, s = xm1 * (xi + 1), q0 = std::log1p(2 / xm1) / 2;
    if (m == 0) return {q0, xi * q0 - 1, -1 / s};
    const xreal rs = std::sqrt(s);
    xreal d, e;
    if (xi_d >= q_series_from) {
      d = u_series(1 / xi, -1, [](int k) { return xreal(2) / (xreal(2 * k - 1) * xreal(2 * k + 1)); });
      e = u_series(1 / xi, 0, [](int k) { return xreal(2 * k + 2) / xreal(2 * k + 1); });
    } else {
      d = xi - s * q0;
      e = xi * q0 + (2 - xi * xi) / s;
    }
    return {d / rs, (3 * xi * xi - 2) / rs - 3 * xi * rs * q0, -e / rs};
  }
  static cplx up(int j, int m, double xi, cplx fj, cplx fj1) {
    return (static_cast<double>(2 * j + 1) * xi * fj - static_cast<double>(j + m) * fj1) /
           static_cast<double>(j - m + 1);
  }
  static cplx deriv(int j, int m, double xi, double s, cplx fj, cplx fj1) {
    return (static_cast<double>(j) * xi * fj - static_cast<double>(j + m) * fj1) / s;
  }
  static cplx Q_of(int, double q) { return {q, 0.0}; }
  static cplx phase_P(int l, int m) { return ipow(m) * norm_P(l, m); }
  static cplx phase_Q(int l, int m) { return cplx(norm_Q(l, m), 0.0); }
};

// ---------------------------------------------------------------- second kind
// The degrees come in blocks of q_block; every degree of a block is computed
// from one sequence whose downward start depends on the block's top degree
// only, never on the degree asked for or on the size of a table: a table and
// the single-point function give every degree with the same operations.
inline constexpr int q_block = 32;
inline int q_block_top(int l) { return q_block * std::max(1, (l + q_block - 1) / q_block); }

// Scratch of extended reals, on the stack for the usual degrees.
class xbuffer {
 public:
  explicit xbuffer(int n) {
    if (n > static_cast<int>(sizeof small_ / sizeof small_[0])) big_.resize(static_cast<std::size_t>(n));
    p_ = big_.empty() ? small_ : big_.data();
  }
  xreal* data() { return p_; }
  xreal& operator[](int i) { return p_[i]; }

 private:
  xreal small_[2 * q_block + 1];
  std::vector<xreal> big_;
  xreal* p_;
};

// q_l^m for l = 0..lmax (lmax <= Lc, Lc the top of a block; q_0^1 = 0) from
// the sequence of that block; v: the start values of the order.
template <class S>
void q_sequence(double xi, int m, const q_start_values& v, int Lc, int lmax, xreal* q) {
  const xreal x = xi, sg = S::sigma;
  q[0] = m == 0 ? v.q_a : 0;
  if (m == 1 && lmax >= 1) q[1] = v.q_a;
  if (lmax <= m) return;
  const double lr = S::log_rho(xi);
  // Upward, where the error grows by rho^(2 Lc) <= 10 at most (xi = 0 of the
  // oblate shape, rho = 1, has no decaying solution to single out).
  if (!(2.0 * Lc * lr > std::log(10.0))) {
    q[m + 1] = v.q_b;
    for (int j = m + 1; j < lmax; ++j)
      q[j + 1] = sg * (xreal(j + m) * q[j - 1] - xreal(2 * j + 1) * x * q[j]) / xreal(j - m + 1);
    return;
  }
  // Downward: the recurrence run from degree N down to m, started with
  // q_(N+1) = 0, yields the ratios q_j / q_(j-1) of the decaying solution;
  // at degree Lc they carry a relative error of about rho^(-2 (N - Lc)),
  // below 1e-20. It runs on w_j = q_j / (j+m)!, up to a common factor, for
  // which the recurrence has integer coefficients and no division:
  // w_(j-1) = (2j+1) xi w_j + sigma (j-m+1)(j+m+1) w_(j+1), and
  // q_j / q_(j-1) = (j+m) w_j / w_(j-1).
  const int N = Lc + static_cast<int>(std::ceil(std::log(1e20) / (2.0 * lr))) + 4;
  xreal w1 = 0, w = 1;  // w_(j+1), w_j
  // The integer coefficients 2j+1 and sigma (j-m+1)(j+m+1), kept exactly
  // as extended reals from step to step.
  xreal c1 = 2 * N + 1, c2 = sg * (xreal(N + 1) * (N + 1) - m * m);
  const auto step = [&] {
    const xreal w0 = c1 * x * w + c2 * w1;
    c2 -= sg * c1;
    c1 -= 2;
    w1 = w;
    w = w0;
  };
  // Each step multiplies max(|w_j|, |w_(j+1)|) by (2N+1) xi + (N+1)^2 at
  // most: the w stay far below the largest extended real unless N or xi
  // is huge, and then an exact power of 2 keeps them in range.
  constexpr int emax = std::numeric_limits<xreal>::max_exponent;
  int j = N;
  if (N * std::log2((2.0 * N + 1) * (xi + 1) + (N + 1.0) * (N + 1)) < emax - 64) {
    for (; j > lmax; --j) step();
    for (; j >= m + 1; --j) {
      q[j] = w;
      step();
    }
  } else {
    const xreal big = std::ldexp(xreal(1), emax / 2);
    for (; j >= m + 1; --j) {
      if (j <= lmax) q[j] = w;
      step();
      if (std::fabs(w) > big) {
        w = std::ldexp(w, -emax / 2);
        w1 = std::ldexp(w1, -emax / 2);
        for (int i = std::max(j, m + 1); i <= lmax; ++i) q[i] = std::ldexp(q[i], -emax / 2);
      }
    }
  }
  // From the start value: q_j = q_m (j+m)!/(2m)! w_j / w_m.
  const xreal scale = q[m] / w;
  xreal f = 1;
  for (int j = m + 1; j <= lmax; ++j) {
    f *= j + m;
    q[j] = scale * (f * q[j]);
  }
}

// dq_l^m by the derivative rule (l > m) from q_l and q_(l-1) of one
// sequence: near xi = 1 of the prolate shape the rule cancels, and only
// values with the same history keep their difference accurate.
// inv_s: 1/s, from inv_s_of.
inline xreal dq_rule(double xi, int l, int m, const xreal* q, xreal inv_s) {
  return (xreal(l) * xreal(xi) * q[l] - xreal(l + m) * q[l - 1]) * inv_s;
}
template <class S>
xreal inv_s_of(double xi) {
  const xreal x = xi;
  return 1 / (S::sigma > 0 ? x * x + 1 : (x - 1) * (x + 1));
}

// The whole sequence q_0..q_Lc of one block at one point. A map asks for
// every degree of both orders at a point and at its image point in turn:
// the last few sequences are kept, so that each is computed once per point.
// A degree taken from the whole block has the value the sequence gives it
// when run up to that degree only (the downward start and every step are
// the same).
template <class S>
const xreal* q_block_sequence(double xi, int m, int Lc, const q_start_values& v) {
  struct entry {
    double xi = 0;
    int m = -1, Lc = -1;
    std::vector<xreal> q;
  };
  constexpr int kept = 4;
  thread_local entry cache[kept];
  thread_local int next = 0;
  for (entry& e : cache)
    if (e.m == m && e.Lc == Lc && std::memcmp(&e.xi, &xi, sizeof xi) == 0) return e.q.data();
  entry& e = cache[next];
  next = (next + 1) % kept;
  e.m = -1;  // invalid until filled
  e.q.resize(static_cast<std::size_t>(Lc) + 1);
  q_sequence<S>(xi, m, v, Lc, Lc, e.q.data());
  e.xi = xi;
  e.m = m;
  e.Lc = Lc;
  return e.q.data();
}

// q_l^m, or dq_l^m when derivative is set, of one degree l >= m at one point.
template <class S>
xreal q_point(double xi, int l, int m, bool derivative) {
  const q_start_values v = S::q_start(xi, m);
  if (derivative && l == m) return v.d;
  const xreal* q = q_block_sequence<S>(xi, m, q_block_top(l), v);
  return derivative ? dq_rule(xi, l, m, q, inv_s_of<S>(xi)) : q[l];
}

// q_l^m and dq_l^m for l = 0..L of one order at one point, each degree from
// the sequence of its block, as q_point gives them.
template <class S>
void q_all(double xi, int m, int L, xreal* q, xreal* dq) {
  const q_start_values v = S::q_start(xi, m);
  const xreal inv_s = inv_s_of<S>(xi);
  xbuffer seq(L + 1);
  for (int lo = 0; lo <= L; lo = q_block_top(lo) + 1) {
    const int Lc = q_block_top(lo), hi = std::min(L, Lc);
    q_sequence<S>(xi, m, v, Lc, hi, seq.data());
    for (int l = lo; l <= hi; ++l) {
      q[l] = seq[l];
      dq[l] = l < m ? 0 : l == m ? v.d : dq_rule(xi, l, m, seq.data(), inv_s);
    }
  }
}

// ---------------------------------------------------------------- both kinds
// F_l^m(xi) of one kind at one point.
template <class S>
cplx F_point(kind k, double xi, int l, int m) {
  if (m != 0 && m != 1) illegal_order(k);
  if (m == 1 && l == 0) return cplx(0.0, 0.0);
  if (k == kind::Q) return S::Q_of(l, static_cast<double>(q_point<S>(xi, l, m, false)));
  const start_values v = S::start_P(xi, m);
  cplx p0 = v.f_a, p1 = v.f_b;
  if (l == m) return p0;
  if (l == m + 1) return p1;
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
  if (m == 1 && l == 0) return cplx(0.0, 0.0);
  if (k == kind::Q) {
    return S::Q_of(l, static_cast<double>(q_point<S>(xi, l, m, true)));
  }
  if (l == m) return S::start_P(xi, m).d;
  return S::deriv(l, m, xi, S::s_of(xi), F_point<S>(k, xi, l, m), F_point<S>(k, xi, l - 1, m));
}

// F_l^m and dF_l^m/dxi for l = 0..L of one order at one point, with the
// operations of the single-point forms.
template <class S>
void F_all(kind k, double xi, int m, int L, cplx* f, cplx* df) {
  if (k == kind::Q) {
    xbuffer q(L + 1), dq(L + 1);
    q_all<S>(xi, m, L, q.data(), dq.data());
    for (int l = 0; l <= L; ++l) {
      f[l] = S::Q_of(l, static_cast<double>(q[l]));
      df[l] = S::Q_of(l, static_cast<double>(dq[l]));
    }
    if (m == 1) f[0] = df[0] = cplx(0.0, 0.0);
    return;
  }
  const start_values v = S::start_P(xi, m);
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

}  // namespace vardolin::model
