// The two routes of the truncation integrals, written once for both island
// shapes (S = spheroid::oblate or spheroid::prolate) and instantiated by the
// shape units.
#pragma once
#include <sys/mman.h>

#include <bit>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <memory>
#include <vector>

#include "legendre.h"
#include "spheroid_shape.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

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
  gauleg(-1.0, param.abs_truncation, eta.data(), w.data(), n);
  for (int k = 0; k < n; ++k) image_coord<S>(x, eta[k], h, xi_img[k], eta_img[k], &d1[k], &d2[k]);
  rt::FArray<int_Z_type, 3> T({{{1, n}, {0, M}, {0, 1}}});
  PQ_norm_shape(T, xi_img.data(), n);
  rt::FArray<double, 3> P({{{1, n}, {0, M}, {0, 1}}}), dP(P), Pi(P), dPi(P);
  LegendreP(P, dP, eta.data(), n, M);
  LegendreP(Pi, dPi, eta_img.data(), n, M);

  for (int l = 0; l <= M; ++l) {
    for (int lp = 0; lp <= M; ++lp) {
      for (int m = 0; m <= 1; ++m) {
        // The columns over the nodes of the degrees l and lp.
        const double *Pl = &P(1, l, m), *Plp = &P(1, lp, m), *Pil = &Pi(1, lp, m), *dPil = &dPi(1, lp, m);
        const int_Z_type* Tl = &T(1, lp, m);
        double pp = 0, q_img = 0, p_img = 0, dq_img = 0, dp_img = 0;
        for (int k = 0; k < n; ++k) {
          const double wk = w[k];
          const int_Z_type& t = Tl[k];
          pp += wk * (Plp[k] * Pl[k]);
          q_img += wk * (Pl[k] * Pil[k] * t.q);
          p_img += wk * (Pl[k] * Pil[k] * t.p);
          dq_img += wk * ((dPil[k] * d2[k] * t.q + Pil[k] * d1[k] * t.dq) * Pl[k]);
          dp_img += wk * ((dPil[k] * d2[k] * t.p + Pil[k] * d1[k] * t.dp) * Pl[k]);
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
// orders. The adaptive integrations of all the triples meet the same nodes
// over and over (a rule on a given subinterval always has the same abscissae),
// so these values are computed once per node, with the operations of the
// single-point functions: the integrals come out the same to the last bit.
// Per order m and degree: P_l^m(eta), the image factors Qn P(eta') and
// Pn P(eta'), and the xi-derivatives of the image multipoles (the bracket of
// the derivative integrands). A node is kept from its second visit on (the
// deep nodes of a failing integration are often met only once) and while
// the memory budget lasts; otherwise the integrand is evaluated directly.
template <class S>
class node_table {
 public:
  enum array { P_eta = 0, Q_img = 1, P_img = 2, dQ_img = 3, dP_img = 4, n_arrays = 5 };

  node_table(int M, double x, double h)
      : M_(M), n1_(M + 1), x_(x), h_(h), stride_(2 * n_arrays * (M + 1)),
        max_nodes_(std::max<std::size_t>(1024, budget_bytes / (stride_ * sizeof(double)))),
        cP_(2 * n1_), cQ_(2 * n1_), p_(n1_), dp_(n1_), pn_(n1_), dpn_(n1_), f_(n1_), df_(n1_) {
    for (int m = 0; m <= 1; ++m) {
      for (int l = 0; l <= M; ++l) {
        cP_[m * n1_ + l] = S::phase_P(l, m);
        cQ_[m * n1_ + l] = S::phase_Q(l, m);
      }
    }
  }

  // The integrand of word `a` for the triple (l, lp, m) at the node eta: the
  // image factor (or P_lp^m(eta) for the overlap) times P_l^m(eta). A node met
  // for the first time is evaluated directly; from its second visit on, all
  // its values are kept.
  double value(double eta, array a, const quad_args_type& args) {
    const int l = args.quad_l, lp = args.quad_lp, m = args.quad_m;
    const std::uint64_t key = std::bit_cast<std::uint64_t>(eta);
    const double* rec = nullptr;
    if (key == last_key_ && last_ != nullptr) {
      rec = last_;
    } else {
      std::size_t slot = find_slot(key);
      if (keys_[slot] != key) {
        if (2 * (used_keys_ + 1) > keys_.size()) {
          grow();
          slot = find_slot(key);
        }
        keys_[slot] = key;
        records_[slot] = nullptr;
        ++used_keys_;
        return direct(eta, a, args);
      }
      if (records_[slot] == nullptr) {
        if (stored_ >= max_nodes_) return direct(eta, a, args);
        double* fresh = new_record();
        if (fresh == nullptr) return direct(eta, a, args);  // no memory left: evaluate directly
        records_[slot] = fresh;
        fill(eta, records_[slot]);
        ++stored_;
      }
      rec = records_[slot];
      last_key_ = key;
      last_ = records_[slot];
    }
    const double f = rec[(n_arrays * m + a) * n1_ + lp];
    return f * rec[(n_arrays * m + P_eta) * n1_ + l];
  }

 private:
  static constexpr std::size_t budget_bytes = 64u << 20;
  // Records live in blocks of 2 MiB, offered to the kernel as huge pages:
  // touching fresh memory page by page is what a table of many nodes costs.
  static constexpr std::size_t block_bytes = std::size_t{2} << 20;

  struct block_free {
    void operator()(double* p) const { std::free(p); }
  };

  // Open addressing with linear probing over the bit patterns of the nodes;
  // the empty mark is a NaN pattern, which is never a node.
  static constexpr std::uint64_t empty = ~std::uint64_t{0};

  static std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 30;
    k *= 0xbf58476d1ce4e5b9ull;
    k ^= k >> 27;
    k *= 0x94d049bb133111ebull;
    return k ^ (k >> 31);
  }

  std::size_t find_slot(std::uint64_t key) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = mix(key) & mask;
    while (keys_[i] != key && keys_[i] != empty) i = (i + 1) & mask;
    return i;
  }

  void grow() {
    std::vector<std::uint64_t> old_keys(2 * keys_.size(), empty);
    std::vector<double*> old_records(2 * keys_.size(), nullptr);
    old_keys.swap(keys_);
    old_records.swap(records_);
    for (std::size_t i = 0; i < old_keys.size(); ++i) {
      if (old_keys[i] == empty) continue;
      const std::size_t slot = find_slot(old_keys[i]);
      keys_[slot] = old_keys[i];
      records_[slot] = old_records[i];
    }
  }

  static double direct(double eta, array a, const quad_args_type& args) {
    switch (a) {
      case P_eta: return integrand_PP(eta, args);
      case Q_img: return integrands<S>::image(eta, args, true);
      case P_img: return integrands<S>::image(eta, args, false);
      case dQ_img: return integrands<S>::dimage(eta, args, true);
      default: return integrands<S>::dimage(eta, args, false);
    }
  }

  double* new_record() {
    const std::size_t per_block = std::max<std::size_t>(1, block_bytes / (stride_ * sizeof(double)));
    if (used_ == per_block || chunks_.empty()) {
      const std::size_t bytes = (per_block * stride_ * sizeof(double) + block_bytes - 1) / block_bytes * block_bytes;
      void* p = std::aligned_alloc(block_bytes, bytes);
      if (p == nullptr) return nullptr;
      madvise(p, bytes, MADV_HUGEPAGE);
      chunks_.emplace_back(static_cast<double*>(p));
      used_ = 0;
    }
    return chunks_.back().get() + (used_++) * stride_;
  }

  void fill(double eta, double* rec) {
    double xi_i, eta_i, e1, e2, d1, d2;
    image_coord<S>(x_, eta, h_, xi_i, eta_i);
    image_coord<S>(x_, eta, h_, e1, e2, &d1, &d2);
    for (int m = 0; m <= 1; ++m) {
      double* base = rec + n_arrays * m * n1_;
      legendre_detail::legendre_R_all(eta, m, M_, base + P_eta * n1_, dp_.data());
      legendre_detail::legendre_R_all(eta_i, m, M_, p_.data(), dp_.data());
      F_all<S>(kind::P, xi_i, m, M_, f_.data(), df_.data());
      for (int l = 0; l <= M_; ++l) {
        const cplx c = cP_[m * n1_ + l];
        pn_[l] = std::real(c * f_[l]);
        dpn_[l] = std::real(c * df_[l]);
      }
      for (int l = 0; l <= M_; ++l) {
        base[P_img * n1_ + l] = pn_[l] * p_[l];
        base[dP_img * n1_ + l] = d2 * dp_[l] * pn_[l] + d1 * p_[l] * dpn_[l];
      }
      F_all<S>(kind::Q, xi_i, m, M_, f_.data(), df_.data());
      for (int l = 0; l <= M_; ++l) {
        const cplx c = cQ_[m * n1_ + l];
        const double qn = std::real(c * f_[l]);
        const double dqn = std::real(c * df_[l]);
        base[Q_img * n1_ + l] = qn * p_[l];
        base[dQ_img * n1_ + l] = d2 * dp_[l] * qn + d1 * p_[l] * dqn;
      }
    }
  }

  int M_, n1_;
  double x_, h_;
  std::size_t stride_, max_nodes_;
  std::vector<cplx> cP_, cQ_;
  std::vector<double> p_, dp_, pn_, dpn_;
  std::vector<cplx> f_, df_;
  std::vector<std::unique_ptr<double[], block_free>> chunks_;
  std::size_t used_ = 0;
  std::vector<std::uint64_t> keys_ = std::vector<std::uint64_t>(4096, empty);
  std::vector<double*> records_ = std::vector<double*>(4096, nullptr);
  std::size_t used_keys_ = 0;  // nodes met
  std::size_t stored_ = 0;     // nodes kept
  std::uint64_t last_key_ = empty;
  const double* last_ = nullptr;
};

// Adaptive route: five adaptive integrations per triple (l, l', m), over
// the integrand values the node table shares between them.
template <class S>
void int_XZ_quadpack(rt::FArray<int_X_type, 3>& int_X, const param_type& param, double h) {
  using T = node_table<S>;
  const int M = param.Mpole_order;
  const double t = param.abs_truncation;
  T nodes(M, param.xi0, h);
  quad_args_type a;
  a.quad_xi0 = param.xi0;
  a.quad_height = h;
  for (a.quad_l = 0; a.quad_l <= M; ++a.quad_l) {
    for (a.quad_lp = 0; a.quad_lp <= M; ++a.quad_lp) {
      for (a.quad_m = 0; a.quad_m <= 1; ++a.quad_m) {
        int_X_type& X = int_X(a.quad_l, a.quad_lp, a.quad_m);
        auto word = [&nodes, &a](typename T::array w) {
          return [&nodes, &a, w](double eta) { return nodes.value(eta, w, a); };
        };
        integrate_dqag(word(T::P_eta), t, X.pp, param);
        integrate_dqag(word(T::Q_img), t, X.q_img, param);
        integrate_dqag(word(T::P_img), t, X.p_img, param);
        integrate_dqag(word(T::dQ_img), t, X.dq_img, param);
        integrate_dqag(word(T::dP_img), t, X.dp_img, param);
      }
    }
  }
}

}  // namespace spheroid

}  // namespace vardolin::model
