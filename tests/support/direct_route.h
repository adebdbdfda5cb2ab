// The adaptive route of the truncation integrals evaluating its integrands
// through the single-point functions at every call, without reusing values
// between integrations: the reference for the program's adaptive route,
// which must give the same table bit for bit, and its time for comparison.
#pragma once
#include "model/model.h"
#include "spheroidal.h"

using vardolin::record::int_X_type;
using vardolin::record::param_type;
using vardolin::model::integrand_dPPi_oblate;
using vardolin::model::integrand_dPPi_prolate;
using vardolin::model::integrand_dPQi_oblate;
using vardolin::model::integrand_dPQi_prolate;
using vardolin::model::integrand_PP;
using vardolin::model::integrand_PPi_oblate;
using vardolin::model::integrand_PPi_prolate;
using vardolin::model::integrand_PQi_oblate;
using vardolin::model::integrand_PQi_prolate;
using vardolin::model::integrate_dqag;
using vardolin::model::plane_height_oblate;
using vardolin::model::plane_height_prolate;
using vardolin::model::quad_args_type;

namespace direct_route {

// Five adaptive integrations per triple (l, l', m) with the image integrands
// of one shape.
template <class PQi, class PPi, class dPQi, class dPPi>
void int_XZ(rt::FArray<int_X_type, 3>& int_X, const param_type& param, double h, PQi f_PQi, PPi f_PPi,
            dPQi f_dPQi, dPPi f_dPPi) {
  const int M = param.Mpole_order;
  const double t = param.abs_truncation;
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

}  // namespace direct_route

inline void Int_XZ_quadpack_direct_oblate(rt::FArray<int_X_type, 3>& int_X, const param_type& param) {
  direct_route::int_XZ(int_X, param, plane_height_oblate(param), &integrand_PQi_oblate, &integrand_PPi_oblate,
                       &integrand_dPQi_oblate, &integrand_dPPi_oblate);
}

inline void Int_XZ_quadpack_direct_prolate(rt::FArray<int_X_type, 3>& int_X, const param_type& param) {
  direct_route::int_XZ(int_X, param, plane_height_prolate(param), &integrand_PQi_prolate, &integrand_PPi_prolate,
                       &integrand_dPQi_prolate, &integrand_dPPi_prolate);
}
