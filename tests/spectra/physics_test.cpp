// Spectra against what is known independently: Fresnel formulas of the bare
// substrate, limits of a vanishing film, normal incidence, energy balance,
// and agreement of the formula families to first order in the coverage.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "spectra_support.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::record::Quantity;
using vardolin::record::set_mode;
using vardolin::record::surf_coef_type;
using vardolin::optics::csqrt_optics;

using namespace spectra_test;

namespace {

// 45 degrees in radians; sin^2 of it is 0.5, so with this angle the substrate 2.25 stays
// transparent and 0.3 reflects totally.
constexpr double quarter_pi = 0.7853981633974483;

// A film with a resonance near 3 eV in both directions: the coefficients of
// islands at coverage `scale`, in units of R and R^2.
surf_coef_type resonant_film(double E, double scale) {
  // Lorentz-like term that peaks where E^2/9 = 1, i.e. at 3 eV. There the real part of the
  // denominator vanishes and a1 = 4 / (-0.1i) = 40i, a purely imaginary value.
  const cplx a1 = 4.0 / (1.0 - E * E / 9.0 - cplx(0.0, 0.1 * E / 3.0));
  // Second resonance where E^2/12 = 1, near 3.46 eV, with its own damping.
  const cplx a3 = 2.0 / (1.0 - E * E / 12.0 - cplx(0.0, 0.15 * E / 3.5));
  surf_coef_type c;
  // All four coefficients are linear in scale, so scale 0 gives a film that vanishes and halving
  // the coverage halves every coefficient.
  c.c1 = scale * a1;
  c.c2 = scale * a3 / 3.0;
  c.c3 = -scale * (0.4 * a1 + 0.3 * a3);
  c.c4 = -scale * 0.5 * a1;
  return c;
}

rt::FArray<surf_coef_type, 1> film_on(const param_type& p, double scale) {
  // One coefficient record per grid energy, each evaluated at that energy of p.
  return coefs(p.n_energy, [&](int i) { return resonant_film(p.energy(i), scale); });
}

rt::FArray<surf_coef_type, 1> no_film(int n) {
  // A value-initialised aggregate has all coefficients zero: the bare substrate.
  return coefs(n, [](int) { return surf_coef_type{}; });
}

// Textbook reflectance and transmittance of a bare substrate from the normal
// wave-vector components kz = sqrt(eps - ea sin^2) (decaying branch).
struct Bare {
  // Reflectances of both polarisations; transmittance only for s.
  double Rs, Rp, Ts;
};
Bare textbook(cplx es, double angle) {
  const double ea = 1.0, S = std::sin(angle);
  const cplx k1 = std::sqrt(ea) * std::cos(angle);
  // Normal component in the substrate, before its branch is chosen below.
  cplx k2 = std::sqrt(es - ea * S * S);
  // Flip to the decaying branch (Im >= 0); on the real axis, take the positive root. Example: es
  // 0.3 at 45 degrees gives 0.3 - 0.5 = -0.2 and k2 = +0.447i.
  if (k2.imag() < 0) k2 = -k2;
  if (k2.imag() == 0 && k2.real() < 0) k2 = -k2;
  const cplx rs = (k1 - k2) / (k1 + k2);
  const cplx rp = (es * k1 - ea * k2) / (es * k1 + ea * k2);
  const cplx ts = 2.0 * k1 / (k1 + k2);
  // The flux ratio Re k2 / Re k1 scales |ts|^2; a purely imaginary k2 (total reflection) gives Ts
  // = 0.
  return {std::norm(rs), std::norm(rp), k2.real() / k1.real() * std::norm(ts)};
}

// Energies with a transparent substrate below and above total reflection, an
// absorbing one, and a metal-like one.
const std::vector<double> grid = {1.5, 2.0, 2.5, 3.0};
// One substrate per grid energy: transparent (2.25), totally reflecting at 45 degrees (0.3 < 0.5),
// absorbing, and metal-like with negative real part.
const std::vector<cplx> substrates = {{2.25, 0.0}, {0.3, 0.0}, {15.0, 5.0}, {-10.0, 1.2}};

}  // namespace

TEST(ComplexRoot, PrincipalRootWithPositiveImaginaryPartOnTheNegativeAxis) {
  struct Case {
    cplx z, root;
  };
  // Each case pairs an input with its expected root. Off the negative axis this is the ordinary
  // principal root, so (-3, -4) gives (1, -2). On the axis both signs of zero give +2i.
  const Case cases[] = {{{3, 4}, {2, 1}},   {{-3, 4}, {1, 2}}, {{-3, -4}, {1, -2}},
                        {{0, 2}, {1, 1}},   {{4, 0}, {2, 0}},  {{-4, 0.0}, {0, 2}},
                        {{-4, -0.0}, {0, 2}}, {{0, 0}, {0, 0}}};
  for (const auto& c : cases) {
    const cplx r = csqrt_optics(c.z);
    EXPECT_NEAR(r.real(), c.root.real(), 1e-15) << c.z;
    EXPECT_NEAR(r.imag(), c.root.imag(), 1e-15) << c.z;
  }
  // Where the library's root takes the other branch.
  EXPECT_LT(std::sqrt(cplx(-4.0, -0.0)).imag(), 0.0);
}

// With no film, the differential spectra must vanish for every substrate, including 0.3 above
// total reflection.
TEST(VanishingFilm, SheetFamiliesGiveNoDifferentialSignalAlsoAboveTotalReflection) {
  for (const char* family : {"constitutive", "constitutive_all"})
    for (const char* out : {"DR", "DT"})
      for (const char* pol : {"s", "p"}) {
        param_type p = make_param(grid, substrates, family, out, pol);
        rt::FArray<double, 1> s;
        // screen_of takes the transmission warning boxes that DT prints, so they do not reach the
        // test output.
        screen_of([&] { s = spectrum_of(p, no_film(p.n_energy)); });
        for (int i = 1; i <= p.n_energy; ++i)
          EXPECT_NEAR(s(i), 0.0, 1e-13) << family << " " << out << " " << pol << " i=" << i;
      }
}

TEST(VanishingFilm, InvariantFamilyGivesBareReflectanceAndNoAbsorption) {
  for (const char* pol : {"s", "p"}) {
    param_type p = make_param(grid, substrates, "invariants", "DR", pol);
    // Invariant DR prints no box, so it needs no screen_of; absorbance does.
    const auto dr = spectrum_of(p, no_film(p.n_energy));
    set_mode(p, Quantity::A);
    rt::FArray<double, 1> a;
    screen_of([&] { a = spectrum_of(p, no_film(p.n_energy)); });
    for (int i = 1; i <= p.n_energy; ++i) {
      EXPECT_NEAR(dr(i), 0.0, 1e-13) << pol << " i=" << i;
      // The absorbance must be exactly zero, not just small.
      EXPECT_EQ(a(i), 0.0) << pol << " i=" << i;
    }
  }
}

TEST(BareSubstrate, ReflectanceAndTransmittanceAreTheFresnelValues) {
  // 0.3 rad has sin^2 about 0.087, so even the 0.3 substrate is transparent there; at 45 degrees
  // and 1.2 rad it reflects totally.
  for (double angle : {0.3, quarter_pi, 1.2}) {
    for (const char* pol : {"s", "p"}) {
      for (const char* family : {"constitutive", "constitutive_all", "invariants"}) {
        param_type p = make_param(grid, substrates, family, "R", pol, angle);
        const auto R = spectrum_of(p, no_film(p.n_energy));
        set_mode(p, Quantity::T);
        rt::FArray<double, 1> T;
        screen_of([&] { T = spectrum_of(p, no_film(p.n_energy)); });
        const bool sheet = std::string(family) != "invariants";
        for (int i = 1; i <= p.n_energy; ++i) {
          const cplx es = p.eps_substrate(i);
          const Bare b = textbook(es, angle);
          const bool s = std::string(pol) == "s";
          const std::string where = std::string(family) + " " + pol + " angle " +
                                    std::to_string(angle) + " es " + std::to_string(es.real());
          EXPECT_NEAR(R(i), s ? b.Rs : b.Rp, 1e-13) << where;
          // Example: es 0.3 at 0.3 rad gives 0.3 > 0.087, so T = 1 - R is checked. At 45 degrees
          // it falls to the branch below.
          const bool transparent = es.imag() == 0 && es.real() > std::pow(std::sin(angle), 2);
          if (transparent)  // energy balance of a transparent substrate
            EXPECT_NEAR(T(i), 1.0 - (s ? b.Rs : b.Rp), 1e-13) << where;
          else if (sheet && (s || es.imag() == 0)) {  // absorbing (s) or totally reflecting
            EXPECT_NEAR(T(i), b.Ts, 1e-13) << where;
          }
        }
      }
    }
  }
}

TEST(BareSubstrate, TotalReflectionGivesUnitReflectanceAndNoTransmission) {
  // A single energy with eps 0.3 at 45 degrees: 0.3 < 0.5, so total reflection.
  param_type p = make_param({2.0}, {{0.3, 0.0}}, "constitutive", "R", "p", quarter_pi);
  EXPECT_NEAR(spectrum_of(p, no_film(1))(1), 1.0, 1e-15);
  set_mode(p, Quantity::T);
  rt::FArray<double, 1> T;
  screen_of([&] { T = spectrum_of(p, no_film(1)); });
  EXPECT_EQ(T(1), 0.0);
}

TEST(Absorbance, IsOneMinusReflectanceMinusTransmittanceOfTheSameFamily) {
  for (const char* family : {"constitutive", "constitutive_all"})
    for (const char* pol : {"s", "p"}) {
      // Substrates from absorbing through weakly absorbing and transparent to metal-like, with a
      // film at coverage 0.05.
      param_type p = make_param(grid, {{15, 5}, {3, 0.2}, {2.25, 0}, {-10, 1.2}}, family, "R", pol);
      const auto film = film_on(p, 0.05);
      const auto R = spectrum_of(p, film);
      set_mode(p, Quantity::T);
      rt::FArray<double, 1> T;
      screen_of([&] { T = spectrum_of(p, film); });
      set_mode(p, Quantity::A);
      rt::FArray<double, 1> A;
      const std::string screen = screen_of([&] { A = spectrum_of(p, film); });
      const std::string box = std::string("Warning (subroutine : diff_tran_coef_") +
                              (std::string(family) == "constitutive" ? "constitutive)" : "constitutive_all)");
      // find equal to rfind, together with the next check, means the transmission box is printed
      // exactly once. No reflection box appears.
      EXPECT_EQ(screen.find(box), screen.rfind(box)) << "one transmission box";
      EXPECT_NE(screen.find(box), std::string::npos);
      EXPECT_EQ(screen.find("Warning (subroutine : diff_ref"), std::string::npos);
      for (int i = 1; i <= p.n_energy; ++i) {
        EXPECT_NEAR(A(i), 1.0 - R(i) - T(i), 1e-14) << family << " " << pol << " i=" << i;
        // A nonzero absorbance keeps the balance from passing trivially as 0 = 0.
        EXPECT_GT(std::abs(A(i)), 1e-4);
      }
    }
}

TEST(NormalIncidence, BothPolarisationsGiveTheSameSpectra) {
  const std::vector<double> energies = {2.0, 2.9, 3.1, 4.0};
  const std::vector<cplx> es = {{15, 5}, {3, 0}, {3, 0.4}, {-10, 1.2}};
  for (const char* family : {"constitutive", "constitutive_all", "invariants", "aspnes"})
    for (const char* out : {"R", "T", "A", "DR", "DT"}) {
      // At angle 0 the plane of incidence is undefined, so s and p must agree for every family and
      // quantity.
      param_type ps = make_param(energies, es, family, out, "s", 0.0);
      param_type pp = make_param(energies, es, family, out, "p", 0.0);
      const auto film = film_on(ps, 0.05);
      rt::FArray<double, 1> s, p;
      screen_of([&] {
        s = spectrum_of(ps, film);
        p = spectrum_of(pp, film);
      });
      for (int i = 1; i <= ps.n_energy; ++i)
        EXPECT_NEAR(s(i), p(i), 1e-12 * (1.0 + std::abs(s(i)))) << family << " " << out << " i=" << i;
    }
}

namespace {

// Largest difference of two spectra over the grid.
double max_diff(const rt::FArray<double, 1>& a, const rt::FArray<double, 1>& b) {
  double d = 0;
  for (int i = 1; i <= a.extent(0); ++i) d = std::max(d, std::abs(a(i) - b(i)));
  return d;
}

// Two first-order descriptions of the same film, at the coverage x and x/2:
// their difference must shrink at least like the coverage squared while the
// signal shrinks like the coverage.
void expect_first_order_agreement(const std::function<rt::FArray<double, 1>(double)>& first,
                                  const std::function<rt::FArray<double, 1>(double)>& second,
                                  const std::string& what) {
  // Halving the coverage shrinks a difference of order x^2 to a quarter (0.25 < 0.3). A
  // first-order difference only halves and fails.
  const double x = 4e-3;
  const auto a1 = first(x), b1 = second(x);
  const auto a2 = first(x / 2), b2 = second(x / 2);
  double signal = 0;
  for (int i = 1; i <= a1.extent(0); ++i) signal = std::max(signal, std::abs(a1(i)));
  const double d1 = max_diff(a1, b1), d2 = max_diff(a2, b2);
  // The signal must be measurable, and the two descriptions must already agree within 5 percent at
  // coverage x.
  EXPECT_GT(signal, 1e-4) << what;
  EXPECT_LT(d1, 0.05 * signal) << what;
  EXPECT_LT(d2 / d1, 0.3) << what << ": differences " << d1 << " and " << d2;
}

}  // namespace

TEST(FirstOrder, ThinLayerDifferentialReflectivityAgreesWithTheSheetFormula) {
  const std::vector<double> energies = {2.0, 2.8, 3.0, 3.2, 4.0};
  // A transparent substrate of index 1.74 (1.74^2 = 3.0276) at every energy, and an absorbing
  // series ending in a metal-like value.
  for (const std::vector<cplx>& es :
       {std::vector<cplx>(5, {3.0276, 0.0}), std::vector<cplx>{{15, 5}, {14, 4}, {13, 3}, {12, 2}, {-5, 1}}})
    for (const char* pol : {"s", "p"}) {
      // The inner lambda copies family, pol and es, so the std::function stays valid after run
      // returns.
      auto run = [&](const char* family) {
        return [=](double x) {
          param_type p = make_param(energies, es, family, "DR", pol);
          rt::FArray<double, 1> s;
          screen_of([&] { s = spectrum_of(p, film_on(p, x)); });
          return s;
        };
      };
      expect_first_order_agreement(run("aspnes"), run("constitutive"),
                                   std::string("aspnes vs constitutive, ") + pol + " es " +
                                       std::to_string(es[0].real()));
    }
}

TEST(FirstOrder, InvariantSAbsorbanceAgreesWithTheSheetEnergyBalance) {
  // Transparent substrate of index 1.74, below total reflection, energies on
  // both sides of the resonance.
  const std::vector<double> energies = {1.5, 2.5, 2.9, 3.0, 3.1, 3.5, 5.0};
  // 1.74^2 = 3.0276. sin^2 is 0.5 at 45 degrees and about 0.708 at 1.0 rad, both below 3.0276, so
  // there is no total reflection.
  const std::vector<cplx> es(energies.size(), {1.74 * 1.74, 0.0});
  for (double angle : {quarter_pi, 1.0}) {
    auto invariant = [&](double x) {
      param_type p = make_param(energies, es, "invariants", "A", "s", angle);
      rt::FArray<double, 1> s;
      screen_of([&] { s = spectrum_of(p, film_on(p, x)); });
      return s;
    };
    auto sheet = [&](double x) {
      param_type p = make_param(energies, es, "constitutive", "A", "s", angle);
      rt::FArray<double, 1> s;
      screen_of([&] { s = spectrum_of(p, film_on(p, x)); });
      return s;
    };
    expect_first_order_agreement(invariant, sheet, "s absorbance at " + std::to_string(angle));
    // Physical: a positive fraction below one, independent of the length unit.
    const auto a = invariant(4e-3);
    for (int i = 1; i <= a.extent(0); ++i) {
      EXPECT_GT(a(i), 0.0);
      EXPECT_LT(a(i), 1.0);
    }
  }
}

TEST(FirstOrder, InvariantSAbsorbanceDoesNotDependOnTheLengthUnit) {
  // The same film described with R doubled: c1, c2 in units of R halve,
  // c3, c4 in units of R^2 quarter, q doubles.
  const std::vector<double> energies = {2.5, 3.0, 3.5};
  const std::vector<cplx> es(3, {3.0276, 0.0});
  param_type p = make_param(energies, es, "invariants", "A", "s");
  const auto film = film_on(p, 0.02);
  rt::FArray<double, 1> a, b;
  screen_of([&] { a = spectrum_of(p, film); });
  param_type p2 = make_param(energies, es, "invariants", "A", "s");
  // Doubling the unit length must leave the absorbance unchanged once the coefficients are
  // rescaled below.
  p2.radius_perp = 2 * p.radius_perp;
  const auto film2 = coefs(3, [&](int i) {
    surf_coef_type c = film(i);
    return surf_coef_type{c.c1 / 2.0, c.c2 / 2.0, c.c3 / 4.0, c.c4 / 4.0};
  });
  screen_of([&] { b = spectrum_of(p2, film2); });
  // Absolute floor plus a relative tolerance of 1e-12.
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), b(i), 1e-14 + 1e-12 * std::abs(a(i)));
}

TEST(FirstOrder, InvariantFamilyAgreesWithTheSheetFamilyWithoutSecondOrderCoefficients) {
  // With c3 = c4 = 0 the two families describe the same sheet and differ
  // only in terms of second order in the coverage.
  const std::vector<double> energies = {1.5, 2.5, 2.9, 3.0, 3.1, 3.5, 5.0};
  const std::vector<cplx> es(energies.size(), {3.0276, 0.0});
  for (const char* out : {"DR", "DT", "A"})
    for (const char* pol : {"s", "p"}) {
      auto run = [&](const char* family) {
        return [=](double x) {
          param_type p = make_param(energies, es, family, out, pol);
          const auto film = coefs(p.n_energy, [&](int i) {
            surf_coef_type c = resonant_film(p.energy(i), x);
            // c3 and c4 are dropped, leaving only the first-order sheet coefficients.
            return surf_coef_type{c.c1, c.c2, 0.0, 0.0};
          });
          rt::FArray<double, 1> s;
          screen_of([&] { s = spectrum_of(p, film); });
          return s;
        };
      };
      expect_first_order_agreement(run("invariants"), run("constitutive"),
                                   std::string("invariants vs constitutive ") + out + " " + pol);
    }
}

TEST(SheetFamilies, AgreeWhenTheSecondOrderCoefficientVanishes) {
  for (const char* out : {"R", "T", "DR", "DT", "A"})
    for (const char* pol : {"s", "p"}) {
      param_type a = make_param(grid, substrates, "constitutive", out, pol);
      param_type b = make_param(grid, substrates, "constitutive_all", out, pol);
      const auto film = coefs(a.n_energy, [&](int i) {
        surf_coef_type c = resonant_film(a.energy(i), 0.05);
        // Only c4 is cleared; c3 stays, so the families must agree despite it.
        c.c4 = 0.0;
        return c;
      });
      rt::FArray<double, 1> sa, sb;
      screen_of([&] {
        sa = spectrum_of(a, film);
        sb = spectrum_of(b, film);
      });
      // Exact equality: with c4 = 0 the two sheet families must give bit-identical spectra.
      for (int i = 1; i <= a.n_energy; ++i) EXPECT_EQ(sa(i), sb(i)) << out << " " << pol;
    }
}
