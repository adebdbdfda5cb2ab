// Display of a two-dimensional map: colour image with a labelled colour
// wedge and 21 contour lines, on a device the user picks at the plotting
// library's prompt.
#include <cpgplot.h>
extern "C" {
#include <giza.h>
}

#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics_map.h"
#include "optics/optics.h"
#include "rt/runtime.h"

namespace vardolin::optics {

namespace {
// Extremes of the map being shown.
float amax = 0.0f;
float amin = 0.0f;

// The plotting library's device prompt, asked here rather than by the
// library: its own dialogue repeats the question for ever at end of input
// and for an unknown device. The answer is read from standard input like
// every other answer of the program; "?" lists the devices and asks again,
// an empty answer takes the library's default device.
std::string ask_device() {
  for (;;) {
    rt::out().flush();
    std::fputs("Graphics device/type (? to see list, default /xw):", stdout);
    std::string line;
    if (!rt::in().next_line(line)) rt::io_failure(rt::ReadStatus::End, "READ", rt::in().name());
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "/xw";
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (line != "?") return line;
    giza_print_device_list();
  }
}
}  // namespace

void set_square_viewport() {
  cpgsvp(0.1f, 0.9f, 0.1f, 0.9f);
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  cpgqvp(1, &x1, &x2, &y1, &y2);
  const float d = 0.025f * std::min(x2 - x1, y2 - y1);
  cpgvsiz(x1 + 5.0f * d, x2 - 2.0f * d, y1 + 8.0f * d, y2 - 2.0f * d);
}

void set_palette(int palette, float contrast, float brightness) {
  if (palette != 2) return;
  static const float level[9] = {-0.5f, 0.0f, 0.17f, 0.33f, 0.5f, 0.67f, 0.83f, 1.0f, 1.7f};
  static const float red[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 1.0f, 1.0f, 1.0f, 1.0f};
  static const float green[9] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.6f, 0.0f, 1.0f};
  static const float blue[9] = {0.0f, 0.3f, 0.8f, 1.0f, 0.3f, 0.0f, 0.0f, 0.0f, 1.0f};
  cpgctab(level, red, green, blue, 9, contrast, brightness);
}

void Contour(const float* map, int idim, int jdim, std::string_view title, int flag) {
  // The device is named by the user at the library's prompt; what this
  // program wrote so far must be on the screen before it.
  const std::string device = ask_device();
  const int dev = cpgopen(device.c_str());
  std::fflush(stdout);
  if (dev <= 0) {
    // The map files are written whatever the display: go on without it.
    rt::list_write({"WARNING (Contour) : cannot open the plotting device " + device + ", the map is not shown"});
    return;
  }

  int ci_lo = 0, ci_hi = 0;
  cpgqcir(&ci_lo, &ci_hi);
  if (std::max(ci_hi - ci_lo + 1, 0) < 8)
    throw rt::fatal_error::stop(rt::list_format({"Not enough colors available on this device"}));

  const long n = static_cast<long>(idim) * jdim;
  amax = *std::max_element(map, map + n);
  amin = *std::min_element(map, map + n);
  rt::list_write({" Matrix maximun :", amax});
  rt::list_write({" Matrix minimum :", amin});
  rt::out().flush();

  cpgeras();
  cpgscr(0, 1.0f, 1.0f, 1.0f);
  cpgeras();
  cpgscr(1, 0.0f, 0.0f, 0.0f);
  set_square_viewport();
  cpgwnad(1.0f, static_cast<float>(idim) + 1.0f, 1.0f, static_cast<float>(jdim) + 1.0f);
  set_palette(2, 1.0f, 0.5f);

  // Element (i, j) at x = j, y = i.
  const float tr[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  cpgimag(map, idim, jdim, 1, idim, 1, jdim, amin, amax, tr);

  const std::string title_text(title);
  cpgsci(1);
  cpgslw(3);
  cpgsch(2.0f);
  cpgmtxt("t", 0.5f, 0.5f, 0.5f, title_text.c_str());
  cpgsch(0.6f);
  cpgbox("bcntsi", 0.0f, 0, "bcntsiv", 0.0f, 0);
  cpgmtxt("b", 3.0f, 1.0f, 1.0f, "array number");
  cpgwedg("BI", 4.0f, 5.0f, amin, amax, "array value");

  if (flag == 2) {
    // 21 levels from amin to amax: 1 to 9 dashed, 10 to 21 full, every
    // fifth thick.
    cpgsci(1);
    const double step = 0.05f;
    for (int i = 1; i <= 21; ++i) {
      const float c = static_cast<float>(static_cast<double>(amin) +
                                         (static_cast<double>(amax) - amin) * (i - 1) * step);
      cpgslw(i % 5 == 0 ? 3 : 1);
      cpgsls(i < 10 ? 2 : 1);
      cpgcont(map, idim, jdim, 1, idim, 1, jdim, &c, -1, tr);
    }
    cpgsls(1);
    cpgslw(1);
  }

  cpgask(1);
  cpgend();
  std::fflush(stdout);
}

}  // namespace vardolin::optics
