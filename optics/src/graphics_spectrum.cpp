// Plot of the computed spectrum (and of a measured one) against photon
// energy in a window on the X display; one page per call, kept until the
// user presses Return, then the plotting library is closed.
#include <cpgplot.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "optics/optics.h"
#include "rt/runtime.h"

namespace vardolin::optics {

namespace {
// Window limits of the current plot.
float xmin = 0, xmax = 0, ymin = 0, ymax = 0;

// Opens the X-window device. A busy X server now and then refuses a new
// connection right after the previous plot closed its own; with a display
// named, a refused opening is tried again a few times before giving up.
bool open_xwin() {
  const int tries = std::getenv("DISPLAY") != nullptr ? 5 : 1;
  for (int k = 0; k < tries; ++k) {
    if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * k));
    if (cpgopen("/xwin") > 0) return true;
  }
  return false;
}
}  // namespace

void plot_spectrum(const float* x, const float* y1, const float* y2, int n, std::string_view xlabel,
                   std::string_view ylabel, std::string_view title) {
  // The library writes its own prompts on standard output: flush ours first.
  rt::out().flush();
  if (!open_xwin()) {
    // Without a display (a batch run, say) the spectrum is simply not
    // drawn: the results are already complete on disk.
    rt::list_write({"WARNING (plot_spectrum) : cannot open the plotting device /xwin, the spectrum is not plotted"});
    return;
  }

  xmin = *std::min_element(x, x + n);
  xmax = *std::max_element(x, x + n);
  ymin = *std::min_element(y1, y1 + n);
  ymax = *std::max_element(y1, y1 + n);
  if (y2 != nullptr) {
    ymin = std::min(ymin, *std::min_element(y2, y2 + n));
    ymax = std::max(ymax, *std::max_element(y2, y2 + n));
  }

  cpgeras();
  cpgscr(0, 1.0f, 1.0f, 1.0f);
  cpgeras();
  cpgscr(1, 0.0f, 0.0f, 0.0f);
  cpgsvp(0.15f, 0.85f, 0.25f, 0.75f);
  cpgswin(xmin, xmax, ymin, ymax);

  cpgsci(1);
  cpgslw(1);
  cpgsls(2);
  cpgbox("G", 0.0f, 0, "G", 0.0f, 0);

  cpgsls(1);
  cpgslw(4);
  cpgbox("ABCTSN", 0.0f, 0, "ABCTSNV", 0.0f, 0);

  cpgsci(1);
  cpgslw(2);
  cpgsch(1.2f);
  cpgscf(2);
  const std::string xl(xlabel), yl(ylabel), tl(title);
  cpglab(xl.c_str(), yl.c_str(), tl.c_str());

  cpgslw(1);
  cpgsls(1);
  cpgsci(2);
  cpgline(n, x, y1);
  if (y2 != nullptr) {
    cpgsci(3);
    cpgline(n, x, y2);
  }

  cpgask(1);
  cpgend();
}

}  // namespace vardolin::optics
