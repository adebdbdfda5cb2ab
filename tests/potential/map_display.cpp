// The map display, watched through the plotting calls it makes: extremes on
// the screen, window, palette, image, wedge and the 21 contour levels with
// their line styles and widths; and a device with too few colours.
//
// The plotting routines below stand in front of the library's own: each one
// notes its call and hands it on unchanged, so the display still runs on the
// device answered at the prompt.
#include <cpgplot.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "optics/optics.h"
#include "potential_fixture.h"

using vardolin::optics::Contour;

namespace {

std::vector<std::string> calls;
bool few_colours = false;

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

}  // namespace

extern "C" {

void cpgqcir(int* lo, int* hi) {
  next<void (*)(int*, int*)>("cpgqcir")(lo, hi);
  if (few_colours) *hi = *lo + 6;  // a device with 7 image colours
}
void cpgqvp(int units, float* x1, float* x2, float* y1, float* y2) {
  next<void (*)(int, float*, float*, float*, float*)>("cpgqvp")(units, x1, x2, y1, y2);
  calls.push_back("qvp " + num(units) + " " + num(*x1) + " " + num(*x2) + " " + num(*y1) + " " +
                  num(*y2));
}
void cpgvsiz(float x1, float x2, float y1, float y2) {
  calls.push_back("vsiz " + num(x1) + " " + num(x2) + " " + num(y1) + " " + num(y2));
  next<void (*)(float, float, float, float)>("cpgvsiz")(x1, x2, y1, y2);
}
void cpgwnad(float x1, float x2, float y1, float y2) {
  calls.push_back("wnad " + num(x1) + " " + num(x2) + " " + num(y1) + " " + num(y2));
  next<void (*)(float, float, float, float)>("cpgwnad")(x1, x2, y1, y2);
}
void cpgctab(const float* l, const float* r, const float* g, const float* b, int nc, float contra,
             float bright) {
  std::string s = "ctab " + num(nc) + " " + num(contra) + " " + num(bright);
  for (int k = 0; k < nc; ++k)
    s += " | " + num(l[k]) + " " + num(r[k]) + " " + num(g[k]) + " " + num(b[k]);
  calls.push_back(s);
  next<void (*)(const float*, const float*, const float*, const float*, int, float, float)>(
      "cpgctab")(l, r, g, b, nc, contra, bright);
}
void cpgimag(const float* a, int idim, int jdim, int i1, int i2, int j1, int j2, float a1, float a2,
             const float* tr) {
  std::string s = "imag " + num(idim) + " " + num(jdim) + " " + num(i1) + " " + num(i2) + " " +
                  num(j1) + " " + num(j2) + " " + num(a1) + " " + num(a2) + " |";
  for (int k = 0; k < 6; ++k) s += " " + num(tr[k]);
  calls.push_back(s);
  next<void (*)(const float*, int, int, int, int, int, int, float, float, const float*)>(
      "cpgimag")(a, idim, jdim, i1, i2, j1, j2, a1, a2, tr);
}
void cpgmtxt(const char* side, float disp, float coord, float fjust, const char* text) {
  calls.push_back(std::string("mtxt ") + side + " " + num(disp) + " " + num(coord) + " " +
                  num(fjust) + " [" + text + "]");
  next<void (*)(const char*, float, float, float, const char*)>("cpgmtxt")(side, disp, coord,
                                                                          fjust, text);
}
void cpgbox(const char* xopt, float xtick, int nxsub, const char* yopt, float ytick, int nysub) {
  calls.push_back(std::string("box ") + xopt + " " + num(xtick) + " " + num(nxsub) + " " + yopt +
                  " " + num(ytick) + " " + num(nysub));
  next<void (*)(const char*, float, int, const char*, float, int)>("cpgbox")(xopt, xtick, nxsub,
                                                                            yopt, ytick, nysub);
}
void cpgwedg(const char* side, float disp, float width, float fg, float bg, const char* label) {
  calls.push_back(std::string("wedg ") + side + " " + num(disp) + " " + num(width) + " " +
                  num(fg) + " " + num(bg) + " [" + label + "]");
  next<void (*)(const char*, float, float, float, float, const char*)>("cpgwedg")(
      side, disp, width, fg, bg, label);
}
void cpgsci(int ci) {
  calls.push_back("sci " + num(ci));
  next<void (*)(int)>("cpgsci")(ci);
}
void cpgsch(float size) {
  calls.push_back("sch " + num(size));
  next<void (*)(float)>("cpgsch")(size);
}
void cpgslw(int lw) {
  calls.push_back("slw " + num(lw));
  next<void (*)(int)>("cpgslw")(lw);
}
void cpgsls(int ls) {
  calls.push_back("sls " + num(ls));
  next<void (*)(int)>("cpgsls")(ls);
}
void cpgcont(const float* a, int idim, int jdim, int i1, int i2, int j1, int j2, const float* c,
             int nc, const float* tr) {
  calls.push_back("cont " + num(*c) + " " + num(nc));
  next<void (*)(const float*, int, int, int, int, int, int, const float*, int, const float*)>(
      "cpgcont")(a, idim, jdim, i1, i2, j1, j2, c, nc, tr);
}

}  // extern "C"

namespace {

// Shows the idim x jdim map on the device answered on standard input; the
// calls are written to "calls.log" when the display returns.
in_process::Outcome show(const e2e::TempDir& dir, const std::vector<float>& map, int idim, int jdim,
                         const std::string& device, bool few = false) {
  const auto r = potfix::call_in(dir.path(), device + "\n", [&] {
    few_colours = few;
    calls.clear();
    Contour(map.data(), idim, jdim, "Potential", 2);
    std::FILE* f = std::fopen("calls.log", "w");
    for (const auto& c : calls) std::fprintf(f, "%s\n", c.c_str());
    std::fclose(f);
  });
  few_colours = false;
  return r;
}

TEST(MapDisplayCalls, ScreenLinesWindowPaletteImageWedgeAndContourLevels) {
  // Values from -2 to 3 rising with the column index j (first index the row).
  const int n = 50;
  std::vector<float> map(n * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      map[(i - 1) + n * (j - 1)] = static_cast<float>(-2.0 + 5.0 * (j - 1) / 49.0);
  e2e::TempDir dir;
  const auto r = show(dir, map, n, n, "/null");
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_NE(r.out.find("  Matrix maximun :    3.000000    \n  Matrix minimum :   -2.000000    \n"),
            std::string::npos)
      << r.out;
  const auto log = e2e::read_lines(dir / "calls.log");
  auto has = [&](const std::string& c) {
    return std::find(log.begin(), log.end(), c) != log.end();
  };
  EXPECT_TRUE(has("wnad 1 51 1 51"));
  EXPECT_TRUE(has("ctab 9 1 0.5 | -0.5 0 0 0 | 0 0 0 0.300000012 | 0.170000002 0 0 0.800000012 | "
                  "0.330000013 0 1 1 | 0.5 0.600000024 1 0.300000012 | 0.670000017 1 1 0 | "
                  "0.829999983 1 0.600000024 0 | 1 1 0 0 | 1.70000005 1 1 1"));
  EXPECT_TRUE(has("imag 50 50 1 50 1 50 -2 3 | 0 0 1 0 1 0"));
  EXPECT_TRUE(has("mtxt t 0.5 0.5 0.5 [Potential]"));
  EXPECT_TRUE(has("box bcntsi 0 0 bcntsiv 0 0"));
  EXPECT_TRUE(has("mtxt b 3 1 1 [array number]"));
  EXPECT_TRUE(has("wedg BI 4 5 -2 3 [array value]"));

  // The viewport: margins of 5d, 2d, 8d and 2d inside the 10 %-90 % one.
  float x1, x2, y1, y2;
  const auto q = std::find_if(log.begin(), log.end(), [](auto& c) { return c.rfind("qvp", 0) == 0; });
  ASSERT_NE(q, log.end());
  ASSERT_EQ(std::sscanf(q->c_str(), "qvp 1 %f %f %f %f", &x1, &x2, &y1, &y2), 4);
  const float d = 0.025f * std::min(x2 - x1, y2 - y1);
  EXPECT_EQ(*(q + 1), "vsiz " + num(x1 + 5 * d) + " " + num(x2 - 2 * d) + " " + num(y1 + 8 * d) +
                          " " + num(y2 - 2 * d));

  // From the first contour on: width, style, level, 21 times, then full and thin.
  const auto first = std::find_if(log.begin(), log.end(),
                                  [](auto& c) { return c.rfind("cont", 0) == 0; });
  ASSERT_GE(first - log.begin(), 3);
  std::vector<std::string> expected = {"sci 1"};
  std::vector<float> thick;
  for (int i = 1; i <= 21; ++i) {
    expected.push_back(i % 5 == 0 ? "slw 3" : "slw 1");
    expected.push_back(i < 10 ? "sls 2" : "sls 1");
    const float c = static_cast<float>(-2.0 + 5.0 * (i - 1) * static_cast<double>(0.05f));
    EXPECT_NEAR(c, -2.0 + 0.25 * (i - 1), 1e-6);
    expected.push_back("cont " + num(c) + " -1");
    if (i % 5 == 0) thick.push_back(c);
  }
  expected.push_back("sls 1");
  expected.push_back("slw 1");
  const std::vector<std::string> got(first - 3, std::min(log.end(), first - 3 + expected.size()));
  EXPECT_EQ(got, expected);
  // The thick levels, up to the rounding of the single-precision step.
  const float thick_levels[] = {-1.0f, 0.25f, 1.5f, 2.75f};
  ASSERT_EQ(thick.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(thick[k], thick_levels[k], 2e-7);
}

TEST(MapDisplayCalls, TooFewColoursStopsBeforeTheExtremes) {
  std::vector<float> map(4 * 3, 1.5f);
  e2e::TempDir dir;
  const auto r = show(dir, map, 4, 3, "/null", true);
  cpgend();  // the program would end here; the test closes the device it opened
  // The stop comes right after the device prompt: no extremes, no pause.
  EXPECT_EQ(r.out, "Graphics device/type (? to see list, default /xw):");
  EXPECT_TRUE(in_process::is_stop(r.error, " Not enough colors available on this device\n", false));
  EXPECT_EQ(r.out.find("Matrix"), std::string::npos);
  EXPECT_FALSE(e2e::fs::exists(dir / "calls.log"));
}

TEST(MapDisplayCalls, ConstantMapStillDrawsEveryLevel) {
  std::vector<float> map(4 * 3, -0.75f);
  e2e::TempDir dir;
  const auto r = show(dir, map, 4, 3, "/null");
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_NE(r.out.find("  Matrix maximun :  -0.7500000    \n  Matrix minimum :  -0.7500000    \n"),
            std::string::npos)
      << r.out;
  const auto log = e2e::read_lines(dir / "calls.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), "cont -0.75 -1"), 21);
  EXPECT_EQ(std::count(log.begin(), log.end(), "wnad 1 5 1 4"), 1);
}

}  // namespace
