// The two routes of the truncation integrals, written once for both island
// shapes (S = spheroid::oblate or spheroid::prolate) and instantiated by the
// shape units.
#pragma once
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "legendre.h"
#include "spheroid_shape.h"

namespace spheroid {

// Table form of the normalised functions: T(1:N, 0:L, 0:1), L = T's upper
// degree bound. TableP and TableQ fill the complex tables of the shape.
template <class S, class TableP, class TableQ>
void PQ_norm(rt::FArray<int_Z_type, 3>& T, const double* xi, int N, TableP table_P, TableQ table_Q) {
  const int L = T.ubound(1);
  rt::FArray<cplx, 3> P({{{1, N}, {0, L}, {0, 1}}}), dP(P), Q(P), dQ(P);
  table_P(P, dP, xi, N, L);
  table_Q(Q, dQ, xi, N, L);
  for (int m = 0; m <= 1; ++m) {
    for (int l = 0; l <= L; ++l) {
      const cplx cP = S::phase_P(l, m), cQ = S::phase_Q(l, m);
      for (int k = 1; k <= N; ++k) {
        T(k, l, m) = {std::real(cP * P(k, l, m)), std::real(cP * dP(k, l, m)), std::real(cQ * Q(k, l, m)),
                      std::real(cQ * dQ(k, l, m))};
      }
    }
  }
}

// Complex table of one kind: F(1:N, 0:L, 0:1) and its xi-derivative.
template <class S>
void F_table(kind k, rt::FArray<cplx, 3>& F, rt::FArray<cplx, 3>& dF, const double* xi, int N, int L) {
  std::vector<cplx> f(L + 1), df(L + 1);
  for (int i = 1; i <= N; ++i) {
    for (int m = 0; m <= 1; ++m) {
      F_all<S>(k, xi[i - 1], m, L, f.data(), df.data());
      // A start value of a degree above L is not stored; the derivative of
      // the top degree exists only when m + 1 <= L (else only the start one).
      for (int l = 0; l <= L; ++l) {
        F(i, l, m) = f[l];
        dF(i, l, m) = df[l];
      }
    }
  }
}

// Gauss-Legendre route: one rule of n_gauleg nodes on [-1, t] for all words.
template <class S, class Norm>
void int_XZ_gauleg(rt::FArray<int_X_type, 3>& int_X, const param_type& param, double h, Norm PQ_norm_shape) {
  const int M = param.Mpole_order;
  const int n = param.n_gauleg;
  const double x = param.xi0;
  std::vector<double> eta(n), w(n), xi_img(n), eta_img(n), d1(n), d2(n);
  gauleg(-1.0, param.truncation, eta.data(), w.data(), n);
  for (int k = 0; k < n; ++k) image_coord<S>(x, eta[k], h, xi_img[k], eta_img[k], &d1[k], &d2[k]);
  rt::FArray<int_Z_type, 3> T({{{1, n}, {0, M}, {0, 1}}});
  PQ_norm_shape(T, xi_img.data(), n);
  rt::FArray<double, 3> P({{{1, n}, {0, M}, {0, 1}}}), dP(P), Pi(P), dPi(P);
  LegendreP(P, dP, eta.data(), n, M);
  LegendreP(Pi, dPi, eta_img.data(), n, M);

  for (int l = 0; l <= M; ++l) {
    for (int lp = 0; lp <= M; ++lp) {
      for (int m = 0; m <= 1; ++m) {
        double pp = 0, q_img = 0, p_img = 0, dq_img = 0, dp_img = 0;
        for (int k = 1; k <= n; ++k) {
          const double wk = w[k - 1];
          const int_Z_type& t = T(k, lp, m);
          pp += wk * (P(k, lp, m) * P(k, l, m));
          q_img += wk * (P(k, l, m) * Pi(k, lp, m) * t.q);
          p_img += wk * (P(k, l, m) * Pi(k, lp, m) * t.p);
          dq_img += wk * ((dPi(k, lp, m) * d2[k - 1] * t.q + Pi(k, lp, m) * d1[k - 1] * t.dq) * P(k, l, m));
          dp_img += wk * ((dPi(k, lp, m) * d2[k - 1] * t.p + Pi(k, lp, m) * d1[k - 1] * t.dp) * P(k, l, m));
        }
        int_X(l, lp, m) = {pp, q_img, dq_img, p_img, dp_img};
      }
    }
  }
}

// The integrands of the adaptive route, from the single-point functions.
template <class S>
struct integrands {
  static double Pn(double xi, int l, int m) { return std::real(S::phase_P(l, m) * F_point<S>(kind::P, xi, l, m)); }
  static double dPn(double xi, int l, int m) { return std::real(S::phase_P(l, m) * dF_point<S>(kind::P, xi, l, m)); }
  static double Qn(double xi, int l, int m) { return std::real(S::phase_Q(l, m) * F_point<S>(kind::Q, xi, l, m)); }
  static double dQn(double xi, int l, int m) { return std::real(S::phase_Q(l, m) * dF_point<S>(kind::Q, xi, l, m)); }

  static double image(double eta, const quad_args_type& a, bool outgoing) {
    double xi_i, eta_i;
    image_coord<S>(a.quad_xi0, eta, a.quad_height, xi_i, eta_i);
    const double F = outgoing ? Qn(xi_i, a.quad_lp, a.quad_m) : Pn(xi_i, a.quad_lp, a.quad_m);
    return F * LegendreP_R(eta_i, a.quad_lp, a.quad_m) * LegendreP_R(eta, a.quad_l, a.quad_m);
  }
  static double dimage(double eta, const quad_args_type& a, bool outgoing) {
    double xi_i, eta_i, d1, d2, e1, e2;
    image_coord<S>(a.quad_xi0, eta, a.quad_height, xi_i, eta_i);
    image_coord<S>(a.quad_xi0, eta, a.quad_height, e1, e2, &d1, &d2);
    const int lp = a.quad_lp, m = a.quad_m;
    const double F = outgoing ? Qn(xi_i, lp, m) : Pn(xi_i, lp, m);
    const double dF = outgoing ? dQn(xi_i, lp, m) : dPn(xi_i, lp, m);
    return (d2 * dLegendreP_R(eta_i, lp, m) * F + d1 * LegendreP_R(eta_i, lp, m) * dF) *
           LegendreP_R(eta, a.quad_l, m);
  }
};

// Everything the five integrands need at one eta, for all degrees of both
// orders: the adaptive integrations of all triples meet the same nodes over
// and over (every rule on the same subinterval has the same abscissae), so the
// values are computed once per node, with the operations of the single-point
// functions, and the integrals are the same to the last bit.
template <class S>
class node_table {
 public:
  node_table(int M, double x, double h) : M_(M), x_(x), h_(h), stride_(4 + 14 * (M + 1)) {}

  struct view {
    const double* base;
    int n1;
    double xi_img() const { return base[0]; }
    double d1() const { return base[2]; }
    double d2() const { return base[3]; }
    // arrays of degree for order m: 0 P(eta), 1 P(eta'), 2 dP(eta'), 3 Pn, 4 dPn, 5 Qn, 6 dQn
    const double* arr(int which, int m) const { return base + 4 + (7 * m + which) * n1; }
  };

  view at(double eta) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(eta);
    auto [it, fresh] = index_.try_emplace(key, data_.size());
    if (fresh) fill(eta);
    return view{data_.data() + it->second, M_ + 1};
  }

 private:
  void fill(double eta) {
    const std::size_t off = data_.size();
    data_.resize(off + stride_);
    double* r = data_.data() + off;
    double xi_i, eta_i, e1, e2;
    image_coord<S>(x_, eta, h_, xi_i, eta_i);
    image_coord<S>(x_, eta, h_, e1, e2, &r[2], &r[3]);
    r[0] = xi_i;
    r[1] = eta_i;
    const int n1 = M_ + 1;
    std::vector<double> scratch(n1);
    std::vector<cplx> f(n1), df(n1);
    for (int m = 0; m <= 1; ++m) {
      double* base = r + 4 + 7 * m * n1;
      legendre_detail::legendre_R_all(eta, m, M_, base, scratch.data());
      legendre_detail::legendre_R_all(eta_i, m, M_, base + n1, base + 2 * n1);
      F_all<S>(kind::P, xi_i, m, M_, f.data(), df.data());
      for (int l = 0; l <= M_; ++l) {
        const cplx c = S::phase_P(l, m);
        base[3 * n1 + l] = std::real(c * f[l]);
        base[4 * n1 + l] = std::real(c * df[l]);
      }
      F_all<S>(kind::Q, xi_i, m, M_, f.data(), df.data());
      for (int l = 0; l <= M_; ++l) {
        const cplx c = S::phase_Q(l, m);
        base[5 * n1 + l] = std::real(c * f[l]);
        base[6 * n1 + l] = std::real(c * df[l]);
      }
    }
  }

  int M_;
  double x_, h_;
  std::size_t stride_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::vector<double> data_;
};

// Adaptive route: five adaptive integrations per triple (l, l', m).
template <class S, class PQi, class PPi, class dPQi, class dPPi>
void int_XZ_quadpack_direct(rt::FArray<int_X_type, 3>& int_X, const param_type& param, double h, PQi f_PQi,
                            PPi f_PPi, dPQi f_dPQi, dPPi f_dPPi) {
  const int M = param.Mpole_order;
  const double t = param.truncation;
  quad_args_type a;
  a.quad_xi0 = param.xi0;
  a.quad_height = h;
  for (a.quad_l = 0; a.quad_l <= M; ++a.quad_l) {
    for (a.quad_lp = 0; a.quad_lp <= M; ++a.quad_lp) {
      for (a.quad_m = 0; a.quad_m <= 1; ++a.quad_m) {
        int_X_type& X = int_X(a.quad_l, a.quad_lp, a.quad_m);
        integrate_dqag([&](double eta) { return integrand_PP(eta, a); }, t, X.pp, param);
        integrate_dqag([&](double eta) { return f_PQi(eta, a); }, t, X.q_img, param);
        integrate_dqag([&](double eta) { return f_PPi(eta, a); }, t, X.p_img, param);
        integrate_dqag([&](double eta) { return f_dPQi(eta, a); }, t, X.dq_img, param);
        integrate_dqag([&](double eta) { return f_dPPi(eta, a); }, t, X.dp_img, param);
      }
    }
  }
}

template <class S>
void int_XZ_quadpack(rt::FArray<int_X_type, 3>& int_X, const param_type& param, double h) {
  const int M = param.Mpole_order;
  const double t = param.truncation;
  node_table<S> nodes(M, param.xi0, h);
  quad_args_type a;
  a.quad_xi0 = param.xi0;
  a.quad_height = h;
  for (a.quad_l = 0; a.quad_l <= M; ++a.quad_l) {
    for (a.quad_lp = 0; a.quad_lp <= M; ++a.quad_lp) {
      for (a.quad_m = 0; a.quad_m <= 1; ++a.quad_m) {
        const int l = a.quad_l, lp = a.quad_lp, m = a.quad_m;
        int_X_type& X = int_X(l, lp, m);
        integrate_dqag(
            [&](double eta) {
              const double* P = nodes.at(eta).arr(0, m);
              return P[lp] * P[l];
            },
            t, X.pp, param);
        integrate_dqag(
            [&](double eta) {
              const auto v = nodes.at(eta);
              return v.arr(5, m)[lp] * v.arr(1, m)[lp] * v.arr(0, m)[l];
            },
            t, X.q_img, param);
        integrate_dqag(
            [&](double eta) {
              const auto v = nodes.at(eta);
              return v.arr(3, m)[lp] * v.arr(1, m)[lp] * v.arr(0, m)[l];
            },
            t, X.p_img, param);
        integrate_dqag(
            [&](double eta) {
              const auto v = nodes.at(eta);
              return (v.d2() * v.arr(2, m)[lp] * v.arr(5, m)[lp] + v.d1() * v.arr(1, m)[lp] * v.arr(6, m)[lp]) *
                     v.arr(0, m)[l];
            },
            t, X.dq_img, param);
        integrate_dqag(
            [&](double eta) {
              const auto v = nodes.at(eta);
              return (v.d2() * v.arr(2, m)[lp] * v.arr(3, m)[lp] + v.d1() * v.arr(1, m)[lp] * v.arr(4, m)[lp]) *
                     v.arr(0, m)[l];
            },
            t, X.dp_img, param);
      }
    }
  }
}

}  // namespace spheroid
