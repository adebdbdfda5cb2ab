// Screen output of the spectrum step: warning boxes, total-reflection lines,
// and the refusal of the quadrupole interaction by the dipole models.
#include <gtest/gtest.h>

#include "spectra_support.h"

using vardolin::record::cplx;
using vardolin::record::Interaction;
using vardolin::record::param_type;
using vardolin::record::set_mode;
using vardolin::record::surf_coef_type;
using vardolin::optics::surf_const_coef_island_Yamaguchi;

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
  };
  for (const Case& c : cases) {
    // 2 eV below, 3 eV above total reflection (sin^2 of 45 degrees is 0.5).
    param_type p = make_param({2.0, 3.0}, {{2.25, 0.0}, {0.3, 0.0}}, c.fresnel, c.out, "p");
    const auto film = coefs(2, [](int) { return surf_coef_type{{0.1, 0.02}, {0.05, 0.01}, 0.0, 0.0}; });
    const std::string screen = screen_of([&] { spectrum_of(p, film); });
    EXPECT_EQ(screen, c.screen) << c.fresnel << " " << c.out;
  }
}

// The dipole models have no quadrupole interaction (the run hands them the
// dipole one): their coefficient routine refuses it.
TEST(Screen, QuadrupoleInteractionOfTheDipoleModelsStopsTheRun) {
  e2e::TempDir dir;
  param_type p = make_param({2.0, 3.0}, {{2.25, 0.0}, {2.25, 0.0}}, "constitutive", "DR", "p");
  set_mode(p, Interaction::quadrupole);
  p.island_volume = 1.0;
  rt::FArray<surf_coef_type, 1> surf_coef({{{1, 2}}});
  rt::FArray<cplx, 3> response({{{1, 2}, {1, 2}, {1, 2}}});
  response.fill({1.0, 0.5});
  const auto r = run_in(dir.path(), [&] { surf_const_coef_island_Yamaguchi(surf_coef, response, p); });
  EXPECT_EQ(r.out, "");
  // Past column 80 the free-format line goes on on a new line.
  EXPECT_TRUE(in_process::is_stop(
      r.error, " ERROR (surf_const_coef_island_Yamaguchi): Parameter quadrupole\n  not supported (yet)\n", true));
}
