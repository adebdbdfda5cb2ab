// Reference values of the Legendre functions of the second kind of both
// island shapes, Q_l^m and dQ_l^m/dxi for m = 0, 1: the closed-form start
// values and the upward recurrence in the degree, evaluated literally in
// complex multiple-precision arithmetic with enough digits that the growth of
// the rounding error along the recurrence (about rho^2 per degree) still
// leaves more than 40 correct digits.
#pragma once
#include <mpc.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace qref {

// A complex number of the working precision, cleared on scope exit.
class num {
 public:
  explicit num(mpfr_prec_t prec) { mpc_init2(v_, prec); mpc_set_ui(v_, 0, MPC_RNDNN); }
  num(const num&) = delete;
  num& operator=(const num&) = delete;
  ~num() { mpc_clear(v_); }
  mpc_ptr get() { return v_; }
  std::complex<double> value() const {
    return {mpfr_get_d(mpc_realref(v_), MPFR_RNDN), mpfr_get_d(mpc_imagref(v_), MPFR_RNDN)};
  }

 private:
  mpc_t v_;
};

struct values {
  std::vector<std::complex<double>> Q[2], dQ[2];  // [m][l], l = 0..L
};

// Q_l^m(i xi) (oblate) or Q_l^m(xi) (prolate) and their xi-derivatives for
// l = 0..L.
inline values second_kind(bool oblate, double xi_d, int L) {
  const double rho = oblate ? xi_d + std::sqrt(xi_d * xi_d + 1) : xi_d + std::sqrt(xi_d * xi_d - 1);
  const double digits = 50 + 2.0 * (L + 2) * std::log10(rho) + 4 * std::log10(std::max(xi_d, 1.0));
  const mpfr_prec_t prec = static_cast<mpfr_prec_t>(digits * 3.33) + 32;
  const auto R = MPC_RNDNN;

  num xi(prec), s(prec), rs(prec), a(prec), z(prec), t1(prec), t2(prec);
  mpc_set_d(xi.get(), xi_d, R);
  mpc_sqr(s.get(), xi.get(), R);
  if (oblate) mpc_add_ui(s.get(), s.get(), 1, R);
  else mpc_sub_ui(s.get(), s.get(), 1, R);
  mpc_sqrt(rs.get(), s.get(), R);
  if (oblate) {
    // a = arc cotangent of xi (pi/2 at xi = 0, where 1/xi is infinite)
    mpfr_ui_div(mpc_realref(t1.get()), 1, mpc_realref(xi.get()), MPFR_RNDN);
    mpfr_atan(mpc_realref(a.get()), mpc_realref(t1.get()), MPFR_RNDN);
    mpc_set_d_d(z.get(), 0.0, xi_d, R);
  } else {
    // a = Q0 = 0.5 ln((xi + 1)/(xi - 1))
    mpc_add_ui(t1.get(), xi.get(), 1, R);
    mpc_sub_ui(t2.get(), xi.get(), 1, R);
    mpc_div(t1.get(), t1.get(), t2.get(), R);
    mpc_log(a.get(), t1.get(), R);
    mpc_div_ui(a.get(), a.get(), 2, R);
    mpc_set(z.get(), xi.get(), R);
  }
  num I(prec);
  mpc_set_si_si(I.get(), 0, 1, R);

  values out;
  for (int m = 0; m <= 1; ++m) {
    std::vector<std::unique_ptr<num>> F, dF;
    for (int l = 0; l <= L + 1; ++l) {
      F.push_back(std::make_unique<num>(prec));
      dF.push_back(std::make_unique<num>(prec));
    }
    num u(prec), w(prec);
    if (oblate && m == 0) {
      mpc_mul(F[0]->get(), a.get(), I.get(), R);  // Q_0 = -i a
      mpc_neg(F[0]->get(), F[0]->get(), R);
      mpc_mul(F[1]->get(), xi.get(), a.get(), R);  // Q_1 = xi a - 1
      mpc_sub_ui(F[1]->get(), F[1]->get(), 1, R);
      mpc_div(dF[0]->get(), I.get(), s.get(), R);  // dQ_0 = i/s
    } else if (oblate) {
      mpc_div(u.get(), xi.get(), s.get(), R);  // Q_1^1 = -sqrt(s) (a - xi/s)
      mpc_sub(u.get(), a.get(), u.get(), R);
      mpc_mul(F[1]->get(), rs.get(), u.get(), R);
      mpc_neg(F[1]->get(), F[1]->get(), R);
      mpc_sqr(u.get(), xi.get(), R);  // Q_2^1 = i sqrt(s) ((3 xi^2 + 2)/s - 3 xi a)
      mpc_mul_ui(u.get(), u.get(), 3, R);
      mpc_add_ui(u.get(), u.get(), 2, R);
      mpc_div(u.get(), u.get(), s.get(), R);
      mpc_mul(w.get(), xi.get(), a.get(), R);
      mpc_mul_ui(w.get(), w.get(), 3, R);
      mpc_sub(u.get(), u.get(), w.get(), R);
      mpc_mul(u.get(), u.get(), rs.get(), R);
      mpc_mul(F[2]->get(), u.get(), I.get(), R);
      mpc_sqr(u.get(), xi.get(), R);  // dQ_1^1 = ((xi^2 + 2)/s - xi a) / sqrt(s)
      mpc_add_ui(u.get(), u.get(), 2, R);
      mpc_div(u.get(), u.get(), s.get(), R);
      mpc_mul(w.get(), xi.get(), a.get(), R);
      mpc_sub(u.get(), u.get(), w.get(), R);
      mpc_div(dF[1]->get(), u.get(), rs.get(), R);
    } else if (m == 0) {
      mpc_set(F[0]->get(), a.get(), R);  // Q_0 = Q0
      mpc_mul(F[1]->get(), xi.get(), a.get(), R);  // Q_1 = xi Q0 - 1
      mpc_sub_ui(F[1]->get(), F[1]->get(), 1, R);
      mpc_ui_div(dF[0]->get(), 1, s.get(), R);  // dQ_0 = -1/s
      mpc_neg(dF[0]->get(), dF[0]->get(), R);
    } else {
      mpc_div(u.get(), xi.get(), rs.get(), R);  // Q_1^1 = xi/sqrt(s) - sqrt(s) Q0
      mpc_mul(w.get(), rs.get(), a.get(), R);
      mpc_sub(F[1]->get(), u.get(), w.get(), R);
      mpc_sqr(u.get(), xi.get(), R);  // Q_2^1 = (3 xi^2 - 2)/sqrt(s) - 3 xi sqrt(s) Q0
      mpc_mul_ui(u.get(), u.get(), 3, R);
      mpc_sub_ui(u.get(), u.get(), 2, R);
      mpc_div(u.get(), u.get(), rs.get(), R);
      mpc_mul(w.get(), xi.get(), rs.get(), R);
      mpc_mul(w.get(), w.get(), a.get(), R);
      mpc_mul_ui(w.get(), w.get(), 3, R);
      mpc_sub(F[2]->get(), u.get(), w.get(), R);
      mpc_mul(u.get(), xi.get(), a.get(), R);  // dQ_1^1 = -(xi Q0 + (2 - xi^2)/s) / sqrt(s)
      mpc_sqr(w.get(), xi.get(), R);
      mpc_ui_sub(w.get(), 2, w.get(), R);
      mpc_div(w.get(), w.get(), s.get(), R);
      mpc_add(u.get(), u.get(), w.get(), R);
      mpc_div(u.get(), u.get(), rs.get(), R);
      mpc_neg(dF[1]->get(), u.get(), R);
    }
    // F_(j+1) = ((2j+1) z F_j - (j+m) F_(j-1)) / (j-m+1);
    // dF_j = (j xi F_j + i (j+m) F_(j-1)) / s (oblate), (j xi F_j - (j+m) F_(j-1)) / s (prolate).
    for (int j = m + 1; j <= L; ++j) {
      mpc_mul(u.get(), z.get(), F[j]->get(), R);
      mpc_mul_ui(u.get(), u.get(), 2 * j + 1, R);
      mpc_mul_ui(w.get(), F[j - 1]->get(), j + m, R);
      mpc_sub(u.get(), u.get(), w.get(), R);
      mpc_div_ui(F[j + 1]->get(), u.get(), j - m + 1, R);
      mpc_mul(u.get(), xi.get(), F[j]->get(), R);
      mpc_mul_ui(u.get(), u.get(), j, R);
      mpc_mul_ui(w.get(), F[j - 1]->get(), j + m, R);
      if (oblate) {
        mpc_mul(w.get(), w.get(), I.get(), R);
        mpc_add(u.get(), u.get(), w.get(), R);
      } else {
        mpc_sub(u.get(), u.get(), w.get(), R);
      }
      mpc_div(dF[j]->get(), u.get(), s.get(), R);
    }
    for (int l = 0; l <= L; ++l) {
      out.Q[m].push_back(F[l]->value());
      out.dQ[m].push_back(dF[l]->value());
    }
  }
  return out;
}

}  // namespace qref
