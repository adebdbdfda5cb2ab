// Surface coefficients of the film from the four polarizabilities of an
// island: the dipole models hand them over in their own array layout.
#include <gtest/gtest.h>

#include "spectra_support.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::record::surf_coef_type;
using vardolin::optics::surf_coef_no_interaction;
using vardolin::optics::surf_const_coef_island_Yamaguchi;

using namespace spectra_test;

TEST(SurfaceCoefficients, DipoleModelLayoutGivesTheSameFilmAsTheFourPolarizabilities) {
  // a1 .. a4 all different, so that any mix-up of the layout shows.
  const cplx a[4] = {{3.0, 1.0}, {-0.5, 0.2}, {1.5, 0.7}, {0.25, -0.1}};
  for (bool above : {true, false}) {
    param_type p = make_param({2.0, 3.0}, {{2.25, 0.1}, {3.0, 0.2}}, "constitutive", "DR", "p");
    p.interaction = "none";
    p.truncated_above = above;
    p.truncation_height = above ? 3.5 : -3.5;
    p.density = 0.002;
    rt::FArray<cplx, 3> response({{{1, 2}, {1, 2}, {1, 2}}});
    rt::FArray<cplx, 2> alpha({{{1, 4}, {1, 2}}});
    for (int i = 1; i <= 2; ++i) {
      response(1, 1, i) = a[0] * double(i);
      response(2, 1, i) = a[1] * double(i);
      response(1, 2, i) = a[2] * double(i);
      response(2, 2, i) = a[3] * double(i);
      for (int k = 1; k <= 4; ++k) alpha(k, i) = a[k - 1] * double(i);
    }
    rt::FArray<surf_coef_type, 1> from_model({{{1, 2}}}), direct({{{1, 2}}});
    surf_const_coef_island_Yamaguchi(from_model, response, p);
    surf_coef_no_interaction(direct, alpha, p);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(from_model(i).c1, direct(i).c1);
      EXPECT_EQ(from_model(i).c2, direct(i).c2);
      EXPECT_EQ(from_model(i).c3, direct(i).c3);
      EXPECT_EQ(from_model(i).c4, direct(i).c4);
      // The parallel dipole alone makes c1; the perpendicular one alone c2.
      const double rho = 49.0 * 0.002;
      const cplx eps = above ? cplx(1.0, 0.0) : p.eps_substrate(i);
      EXPECT_NEAR(std::abs(direct(i).c1 - rho * alpha(1, i)), 0.0, 1e-15);
      EXPECT_NEAR(std::abs(direct(i).c2 - rho * alpha(3, i) / (eps * eps)), 0.0, 1e-15);
    }
  }
}
