// Screen output of the spectrum step: warning boxes, total-reflection lines,
// and the messages for values the formulas do not know.
#include <gtest/gtest.h>

#include "spectra_support.h"

using namespace spectra_test;

namespace {

std::string hyphens(int n) { return " " + std::string(static_cast<std::size_t>(n), '-') + "\n"; }

std::string box(int n, const std::string& routine, const std::string& what) {
  return "\n" + hyphens(n) + "  Warning (subroutine : " + routine + ") !\n" + "  The " + what +
         " coefficient is only valid for\n" +
         "  non-absorbing substrate above the total reflection\n" + hyphens(n);
}

// The two lines for the grid energy 3 eV, where the substrate of the test
// reflects totally.
std::string total_reflection(const std::string& routine) {
  return " Total reflection at :     3.000000000000000       eV !\n"
         " (subroutine : " +
         routine + ")\n";
}

}  // namespace

TEST(Screen, WarningBoxesAndTotalReflectionLines) {
  const std::string aspnes = "\n" + hyphens(59) + "  Warning (subroutine : diff_ref_coef_aspnes) !\n" +
                             "  Apsnes formulas only valid for differential reflectivity !\n" +
                             hyphens(59);
  struct Case {
    const char* fresnel;
    const char* out;
    std::string screen;
  };
  const Case cases[] = {
      {"constitutive", "R", ""},
      {"constitutive", "DR", ""},
      {"constitutive", "T",
       box(52, "diff_tran_coef_constitutive", "transmission") +
           total_reflection("diff_tran_coef_constitutive")},
      {"constitutive", "DT",
       box(52, "diff_tran_coef_constitutive", "transmission") +
           total_reflection("diff_tran_coef_constitutive")},
      {"constitutive", "A",
       box(52, "diff_tran_coef_constitutive", "transmission") +
           total_reflection("diff_tran_coef_constitutive")},
      {"constitutive_all", "DR", ""},
      {"constitutive_all", "T",
       box(57, "diff_tran_coef_constitutive_all", "transmission") +
           total_reflection("diff_tran_coef_constitutive_all")},
      {"constitutive_all", "A",
       box(57, "diff_tran_coef_constitutive_all", "transmission") +
           total_reflection("diff_tran_coef_constitutive_all")},
      {"invariants", "R", ""},
      {"invariants", "DR", ""},
      {"invariants", "DT",
       box(52, "diff_tran_coef_invariants", "transmission") +
           total_reflection("diff_tran_coef_invariants")},
      {"invariants", "A",
       box(52, "Absorp_coef_invariants", "absorption") + total_reflection("Absorp_coef_invariants")},
      {"aspnes", "T", aspnes},
      {"aspnes", "DR", aspnes},
      {"  invariants", "T",
       box(52, "diff_tran_coef_invariants", "transmission") +
           total_reflection("diff_tran_coef_invariants")},
  };
  for (const Case& c : cases) {
    // 2 eV below, 3 eV above total reflection (sin^2 of 45 degrees is 0.5).
    param_type p = make_param({2.0, 3.0}, {{2.25, 0.0}, {0.3, 0.0}}, c.fresnel, c.out, "p");
    const auto film = coefs(2, [](int) { return surf_coef_type{{0.1, 0.02}, {0.05, 0.01}, 0.0, 0.0}; });
    const std::string screen = screen_of([&] { spectrum_of(p, film); });
    EXPECT_EQ(screen, c.screen) << c.fresnel << " " << c.out;
  }
}

TEST(Screen, UnrecognisedQuantityIsReportedAndLeavesZeros) {
  struct Case {
    const char* fresnel;
    const char* out;
  };
  for (const Case c : {Case{"constitutive", "a"}, Case{"constitutive", " A"},
                       Case{"constitutive_all", "dr"}, Case{"invariants", "X"}}) {
    param_type p = make_param({2.0, 3.0}, {{2.25, 0.0}, {2.25, 0.0}}, c.fresnel, c.out, "s");
    rt::FArray<double, 1> s({{{1, 2}}});
    s.fill(7.0);
    const auto film = coefs(2, [](int) { return surf_coef_type{{0.1, 0.02}, {0.05, 0.01}, 0.0, 0.0}; });
    const std::string screen = screen_of([&] { diff_ref_coef(s, film, p); });
    EXPECT_EQ(screen, " Error in diff_ref_coef for param%out :" + rt::pad(c.out, 4) + "\n") << c.out;
    EXPECT_EQ(s(1), 0.0);
    EXPECT_EQ(s(2), 0.0);
  }
}

TEST(Screen, UnknownFamilyOrPolarisationStopsTheRun) {
  struct Case {
    const char* fresnel;
    const char* pol;
    std::string screen;
  };
  const Case cases[] = {
      {"Invariants", "p", " ERROR (diff_ref_coef): Parameter Invariants not supported (yet)\n"},
      {"  aspnes2 ", "s", " ERROR (diff_ref_coef): Parameter aspnes2 not supported (yet)\n"},
      {"constitutive", "P",
       " ERROR (diff_ref_coef): param%polarization = 'P' not supported (only p or s)\n"},
      {"aspnes", " ",
       " ERROR (diff_ref_coef): param%polarization = '' not supported (only p or s)\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    param_type p = make_param({2.0}, {{2.25, 0.0}}, c.fresnel, "DR", c.pol);
    const auto r = run_in(dir.path(), [&] { spectrum_of(p, coefs(1, [](int) { return surf_coef_type{}; })); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, c.screen, true)) << c.fresnel << " " << c.pol;
  }
}

TEST(Screen, UnknownInteractionStopsBeforeAnyPolarizabilityRecord) {
  struct Case {
    bool island_model;
    const char* interaction;
    std::string screen;
  };
  const Case cases[] = {
      {true, "Dipole", " ERROR (surf_const_coef_island): Parameter Dipole not supported (yet)\n"},
      {true, "  octupole", " ERROR (surf_const_coef_island): Parameter octupole not supported (yet)\n"},
      // Past column 80 the free-format line goes on on a new line.
      {false, "quadrupole",
       " ERROR (surf_const_coef_island_Yamaguchi): Parameter quadrupole\n  not supported (yet)\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    param_type p = make_param({2.0, 3.0}, {{2.25, 0.0}, {2.25, 0.0}}, "constitutive", "DR", "p");
    p.interaction = c.interaction;
    p.write_polarizability = true;
    p.island_volume = 1.0;
    p.field_theta = 0.7853981633974483;
    rt::FArray<surf_coef_type, 1> surf_coef({{{1, 2}}});
    rt::FArray<cplx, 2> quad_amp({{{1, 3}, {1, 2}}});
    in_process::Outcome r;
    if (c.island_model) {
      rt::FArray<cplx, 3> response({{{1, 2}, {0, 1}, {1, 2}}});
      response.fill({1.0, 0.5});
      r = run_in(dir.path(), [&] { surf_const_coef_island(surf_coef, response, quad_amp, p); });
    } else {
      rt::FArray<cplx, 3> response({{{1, 2}, {1, 2}, {1, 2}}});
      response.fill({1.0, 0.5});
      r = run_in(dir.path(), [&] { surf_const_coef_island_Yamaguchi(surf_coef, response, p); });
    }
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, c.screen, true)) << c.interaction;
    EXPECT_FALSE(std::filesystem::exists(dir / "Polarizability.dat")) << c.interaction;
  }
}
