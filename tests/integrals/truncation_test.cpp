// Truncation integrals int_X and surface values int_Z, by both routes.
#include <gsl/gsl_integration.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "direct_route.h"
#include "integrals_support.h"
#include "spheroidal.h"

using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::model::dPn_point_oblate;
using vardolin::model::dPn_point_prolate;
using vardolin::model::dQn_point_oblate;
using vardolin::model::dQn_point_prolate;
using vardolin::model::Get_Int_XZ;
using vardolin::model::Pn_point_oblate;
using vardolin::model::Pn_point_prolate;
using vardolin::model::Qn_point_oblate;
using vardolin::model::Qn_point_prolate;

namespace {

using itest::island;

struct tables {
  rt::FArray<int_X_type, 3> X;
  rt::FArray<int_Z_type, 2> Z;
  explicit tables(int M) : X({{{0, M}, {0, M}, {0, 1}}}), Z({{{0, M}, {0, 1}}}) {}
};

tables compute(const param_type& p) {
  tables t(p.Mpole_order);
  Get_Int_XZ(t.X, t.Z, p);
  return t;
}

const double* words(const int_X_type& x) { return &x.pp; }
const char* const word_names[] = {"pp", "q_img", "dq_img", "p_img", "dp_img"};

struct geometry {
  const char* name;
  double r_par, r_perp, t;
};

const geometry geometries[] = {
    {"oblate t=0.99", 8.8, 7.0, 0.99}, {"oblate t=0.5", 8.8, 7.0, 0.5},  {"oblate t=0", 8.8, 7.0, 0.0},
    {"oblate t=-0.5", 8.8, 7.0, -0.5}, {"prolate t=0.99", 7.0, 8.8, 0.99}, {"prolate t=0.5", 7.0, 8.8, 0.5},
    {"prolate t=0", 7.0, 8.8, 0.0},    {"prolate t=-0.5", 7.0, 8.8, -0.5}, {"flat oblate t=0.3", 10.0, 3.0, 0.3},
};

// Runs `check` in a working directory of its own (the adaptive route may
// log to "error_int.dat"); `check` returns the mismatches it found.
void expect_clean(const std::function<std::string()>& check) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  std::string msg;
  const auto r = in_process::call([&] { msg = check(); });
  EXPECT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(msg, "");
}

// The Gauss-Legendre rule of 250 nodes and the adaptive rule give the same
// tables to about 1e-8 relative.
TEST(TruncationIntegrals, BothRoutesAgree) {
  for (const auto& g : geometries) {
    for (int M : {1, 5}) {
      expect_clean([&] {
        std::ostringstream bad;
        const tables a = compute(island(g.r_par, g.r_perp, g.t, M, "quadpack"));
        const tables b = compute(island(g.r_par, g.r_perp, g.t, M, "gauleg"));
        double scale = 0;
        for (std::size_t k = 0; k < a.X.size(); ++k)
          for (int w = 0; w < 5; ++w) scale = std::max(scale, std::fabs(words(a.X.data()[k])[w]));
        for (int l = 0; l <= M; ++l)
          for (int lp = 0; lp <= M; ++lp)
            for (int m = 0; m <= 1; ++m)
              for (int w = 0; w < 5; ++w) {
                const double x = words(a.X(l, lp, m))[w], y = words(b.X(l, lp, m))[w];
                if (!(std::fabs(x - y) <= 1e-8 * std::max(std::fabs(x), std::fabs(y)) + 1e-12 * scale))
                  bad << g.name << " M=" << M << " " << word_names[w] << "(" << l << "," << lp << "," << m
                      << "): " << x << " vs " << y << "\n";
              }
        for (std::size_t k = 0; k < a.Z.size(); ++k)
          if (std::memcmp(&a.Z.data()[k], &b.Z.data()[k], sizeof(int_Z_type)) != 0) bad << "int_Z differs\n";
        return bad.str();
      });
    }
  }
}

// With the whole spheroid (t = 1) the overlaps are the Legendre
// orthogonality relations.
TEST(TruncationIntegrals, OverlapsOfTheWholeSpheroidAreOrthogonal) {
  for (const char* method : {"gauleg", "quadpack"}) {
    for (const auto& g : {geometries[0], geometries[4]}) {
      expect_clean([&] {
        std::ostringstream bad;
        const int M = 6;
        const tables a = compute(island(g.r_par, g.r_perp, 1.0, M, method));
        for (int l = 0; l <= M; ++l)
          for (int lp = 0; lp <= M; ++lp) {
            const double expect[2] = {l == lp ? 2.0 / (2 * l + 1) : 0.0,
                                      l == lp ? 2.0 * l * (l + 1) / (2 * l + 1) : 0.0};
            for (int m = 0; m <= 1; ++m)
              if (std::fabs(a.X(l, lp, m).pp - expect[m]) > 1e-10 * std::max(1.0, expect[m]))
                bad << method << " pp(" << l << "," << lp << "," << m << ") = " << a.X(l, lp, m).pp << "\n";
          }
        return bad.str();
      });
    }
  }
}

// With the plane through the centre (t = 0) the image centre is the island
// centre: the image integrals are the surface values times the overlaps.
TEST(TruncationIntegrals, PlaneThroughTheCentreFactorises) {
  for (const char* method : {"gauleg", "quadpack"}) {
    for (const auto& g : {geometries[2], geometries[6]}) {
      expect_clean([&] {
        std::ostringstream bad;
        const int M = 4;
        const tables a = compute(island(g.r_par, g.r_perp, 0.0, M, method));
        for (int l = 0; l <= M; ++l)
          for (int lp = 0; lp <= M; ++lp)
            for (int m = 0; m <= 1; ++m) {
              const int_X_type& x = a.X(l, lp, m);
              const int_Z_type& z = a.Z(lp, m);
              const double got[4] = {x.q_img, x.dq_img, x.p_img, x.dp_img};
              const double want[4] = {z.q * x.pp, z.dq * x.pp, z.p * x.pp, z.dp * x.pp};
              for (int k = 0; k < 4; ++k)
                if (std::fabs(got[k] - want[k]) > 1e-9 * std::max(1.0, std::fabs(want[k])))
                  bad << method << " " << g.name << " " << word_names[k + 1] << "(" << l << "," << lp << "," << m
                      << ") = " << got[k] << " expected " << want[k] << "\n";
            }
        // Half-range overlaps of P_0 and P_1 with themselves.
        if (std::fabs(a.X(0, 0, 0).pp - 1.0) > 1e-12 || std::fabs(a.X(1, 1, 0).pp - 1.0 / 3) > 1e-12 ||
            std::fabs(a.X(0, 1, 0).pp + 0.5) > 1e-12)
          bad << "half-range overlaps\n";
        return bad.str();
      });
    }
  }
}

// The regular image multipoles of low degree are polynomials in the
// cylindrical coordinates about the image centre, which has the same distance
// from the axis and lies 2h lower: Pn_1^0 P_1 = z', Pn_1^1 P_1^1 = rho,
// Pn_2^1 P_2^1 = 3 z' rho and Pn_2^0 P_2 = z'^2 - rho^2/2 + sigma/3 (sigma = +1
// oblate, -1 prolate), with z' = x eta - 2h and rho^2 = (x^2 + sigma)(1 - eta^2).
// So p_img and dp_img (the x-derivative at fixed eta and h) of the degrees 1
// and 2 are overlaps of known functions, integrated here by a fixed rule.
TEST(TruncationIntegrals, RegularImageMultipolesOfLowDegreeAreKnownFunctions) {
  gsl_integration_glfixed_table* rule = gsl_integration_glfixed_table_alloc(40);
  auto integral = [rule](double t, const std::function<double(double)>& f) {
    gsl_function F;
    F.function = [](double e, void* c) { return (*static_cast<const std::function<double(double)>*>(c))(e); };
    F.params = const_cast<std::function<double(double)>*>(&f);
    return gsl_integration_glfixed(&F, -1.0, t, rule);
  };
  for (const char* method : {"gauleg", "quadpack"}) {
    for (const auto& g : geometries) {
      expect_clean([&] {
        std::ostringstream bad;
        const int M = 3;
        const param_type p = island(g.r_par, g.r_perp, g.t, M, method);
        const tables a = compute(p);
        const double x = p.xi0, t = p.abs_truncation, h = x * t;
        const double sigma = g.r_perp < g.r_par ? 1.0 : -1.0, s = x * x + sigma;
        auto Pl = [](int l, int m, double e) {  // P_l^m(e), l <= 3, m <= 1
          const double r = std::sqrt(1 - e * e);
          const double p0[4] = {1, e, 0.5 * (3 * e * e - 1), 0.5 * (5 * e * e * e - 3 * e)};
          const double p1[4] = {0, r, 3 * e * r, 1.5 * (5 * e * e - 1) * r};
          return m == 0 ? p0[l] : p1[l];
        };
        struct word {
          int lp, m;
          std::function<double(double)> f, df;
        };
        const word cases[] = {
            {1, 0, [&](double e) { return x * e - 2 * h; }, [&](double e) { return e; }},
            {1, 1, [&](double e) { return std::sqrt(s * (1 - e * e)); },
             [&](double e) { return x * std::sqrt((1 - e * e) / s); }},
            {2, 1, [&](double e) { return 3 * (x * e - 2 * h) * std::sqrt(s * (1 - e * e)); },
             [&](double e) {
               return 3 * e * std::sqrt(s * (1 - e * e)) + 3 * (x * e - 2 * h) * x * std::sqrt((1 - e * e) / s);
             }},
            {2, 0,
             [&](double e) { return (x * e - 2 * h) * (x * e - 2 * h) - 0.5 * s * (1 - e * e) + sigma / 3; },
             [&](double e) { return 2 * e * (x * e - 2 * h) - x * (1 - e * e); }},
        };
        for (const auto& c : cases)
          for (int l = c.m; l <= M; ++l) {
            const double want[2] = {integral(t, [&](double e) { return Pl(l, c.m, e) * c.f(e); }),
                                    integral(t, [&](double e) { return Pl(l, c.m, e) * c.df(e); })};
            const double got[2] = {a.X(l, c.lp, c.m).p_img, a.X(l, c.lp, c.m).dp_img};
            for (int k = 0; k < 2; ++k)
              if (!(std::fabs(got[k] - want[k]) <= 1e-9 * std::fabs(want[k]) + 1e-11))
                bad << method << " " << g.name << " " << (k ? "dp_img(" : "p_img(") << l << "," << c.lp << ","
                    << c.m << ") = " << got[k] << " expected " << want[k] << "\n";
          }
        return bad.str();
      });
    }
  }
  gsl_integration_glfixed_table_free(rule);
}

TEST(TruncationIntegrals, OrderOneWordsOfDegreeZeroVanishAndOverlapsAreSymmetric) {
  for (const char* method : {"gauleg", "quadpack"}) {
    for (const auto& g : {geometries[0], geometries[5]}) {
      expect_clean([&] {
        std::ostringstream bad;
        const int M = 4;
        const tables a = compute(island(g.r_par, g.r_perp, g.t, M, method));
        for (int k = 0; k <= M; ++k)
          for (int w = 0; w < 5; ++w)
            if (words(a.X(0, k, 1))[w] != 0.0 || words(a.X(k, 0, 1))[w] != 0.0) bad << "m=1 degree 0 word\n";
        const int_Z_type& z = a.Z(0, 1);
        if (z.p != 0 || z.dp != 0 || z.q != 0 || z.dq != 0) bad << "int_Z(0,1)\n";
        for (int l = 0; l <= M; ++l)
          for (int lp = 0; lp <= M; ++lp)
            for (int m = 0; m <= 1; ++m)
              if (std::fabs(a.X(l, lp, m).pp - a.X(lp, l, m).pp) > 1e-13) bad << "pp not symmetric\n";
        return bad.str();
      });
    }
  }
}

TEST(TruncationIntegrals, SurfaceValuesAreTheSpheroidalFunctionsAtXi0) {
  for (const auto& g : {geometries[0], geometries[4]}) {
    param_type p = island(g.r_par, g.r_perp, g.t, 7, "gauleg");
    p.island_type = "   " + p.island_type.trimmed();  // leading blanks are ignored
    const tables a = compute(p);
    const bool oblate = g.r_perp < g.r_par;
    for (int lp = 0; lp <= 7; ++lp)
      for (int m = 0; m <= 1; ++m) {
        const int_Z_type& z = a.Z(lp, m);
        const double x = p.xi0;
        EXPECT_EQ(z.p, oblate ? Pn_point_oblate(x, lp, m) : Pn_point_prolate(x, lp, m));
        EXPECT_EQ(z.dp, oblate ? dPn_point_oblate(x, lp, m) : dPn_point_prolate(x, lp, m));
        EXPECT_EQ(z.q, oblate ? Qn_point_oblate(x, lp, m) : Qn_point_prolate(x, lp, m));
        EXPECT_EQ(z.dq, oblate ? dQn_point_oblate(x, lp, m) : dQn_point_prolate(x, lp, m));
      }
  }
}

// The adaptive route reuses integrand values between integrals; its tables
// are bit for bit those of integrands evaluated afresh at every point, also
// where integrations fail and are logged.
TEST(TruncationIntegrals, ReusedNodeValuesGiveTheSameTables) {
  for (const auto& g : {geometries[0], geometries[5]}) {
    e2e::TempDir dir;
    {
      const in_process::WorkingDir cwd(dir.path());
      const int M = 10;
      const param_type p = island(g.r_par, g.r_perp, g.t, M, "quadpack");
      tables a(M), b(M);
      const auto r = in_process::call([&] {
        Get_Int_XZ(a.X, a.Z, p);
        if (g.r_perp < g.r_par) Int_XZ_quadpack_direct_oblate(b.X, p);
        else Int_XZ_quadpack_direct_prolate(b.X, p);
      });
      ASSERT_FALSE(r.error) << r.error->what();
      EXPECT_EQ(std::memcmp(a.X.data(), b.X.data(), a.X.size() * sizeof(int_X_type)), 0) << g.name;
    }
    if (g.t == 0.99) {  // this geometry fails two image integrals at M = 10
      const auto lines = e2e::read_lines(dir / "error_int.dat");
      EXPECT_GT(lines.size(), 0u);
      EXPECT_EQ(lines.size() % 2, 0u);  // the same failures by both evaluations
    }
  }
}

// Several simulations in one program: reused values never leak from one run
// to the next, whether the multipole order, the shape or only the plane
// height changes (the same nodes then carry other image values).
TEST(TruncationIntegrals, RunsInOneProcessDoNotShareNodeValues) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  std::ostringstream bad;
  const auto r = in_process::call([&] {
    const struct {
      geometry g;
      int M;
    } runs[] = {{geometries[0], 6}, {geometries[5], 3}, {geometries[1], 6}, {geometries[3], 6}, {geometries[0], 6}};
    for (const auto& run : runs) {
      const param_type p = island(run.g.r_par, run.g.r_perp, run.g.t, run.M, "quadpack");
      tables a(run.M), b(run.M);
      Get_Int_XZ(a.X, a.Z, p);
      if (run.g.r_perp < run.g.r_par) Int_XZ_quadpack_direct_oblate(b.X, p);
      else Int_XZ_quadpack_direct_prolate(b.X, p);
      if (std::memcmp(a.X.data(), b.X.data(), a.X.size() * sizeof(int_X_type)) != 0)
        bad << run.g.name << " M=" << run.M << "\n";
    }
  });
  EXPECT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(bad.str(), "");
}

// An island type other than the two shapes (which the derivation never
// leaves) stops the run before any integral.
TEST(TruncationIntegrals, UnknownShapeStopsTheRun) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  param_type p = island(8.8, 7.0, 0.99, 3);
  p.island_type = "sphere";
  const auto r = in_process::call([&] { compute(p); });
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(in_process::is_stop(r.error, " Error in Get_Int_XZ for param%island_type\n", true));
}

}  // namespace
