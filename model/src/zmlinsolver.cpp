// Multiple-precision fallback of the linear solver: the system is solved again
// by a Crout LU factorisation in multiple-precision complex arithmetic, with a
// working precision that rises in steps of 5 decimal digits until the relative
// residual reaches the tolerance.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "linsolver_mod.h"

namespace {

// Decimal digits last requested by the fallback in this process: 0 until a
// fallback needed a second attempt; never reset.
int zm_precision = 0;

// Requests beyond this many digits are not made: a system whose residual
// does not reach the tolerance there keeps its last solution.
constexpr int kMaxDigits = 1000;

// The text through which a value enters the multiple-precision computation:
// its free-format text with the leading blanks removed, so that it enters as
// the decimal number written there (16 or 17 significant digits), not as the
// exact value of the double.
std::string free_format_text(cplx v, rt::Text<60>& buffer) {
  rt::list_write_text(buffer, {v});
  return rt::trim_left(buffer.view());
}

void write_record(const std::string& ratio_text) {
  rt::fmt_write(rt::open_out("error_lin.dat"), "(i5,5x,a10)", {zm_precision, ratio_text});
}

}  // namespace

int zm_precision_counter() { return zm_precision; }

void ZMLUDCMP(ZmMatrix& a, std::vector<int>& indx) {
  const int n = a.n;
  indx.assign(n, 0);
  std::vector<zm::Real> VV(n);
  const zm::Real zero;
  for (int i = 1; i <= n; ++i) {
    zm::Real amax;
    for (int j = 1; j <= n; ++j) {
      zm::Real m = zm::abs(a(i, j));
      if (m > amax) amax = m;
    }
    if (amax == zero) {
      rt::pause("singular matrix in ZMLUDCMP");
      rt::stop();
    }
    VV[i - 1] = zm::inverse(amax);
  }
  zm::Complex tmp;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      zm::Complex& sum = a(i, j);
      for (int k = 1; k < i; ++k) zm::sub_product(sum, a(i, k), a(k, j), tmp);
    }
    zm::Real amax;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      zm::Complex& sum = a(i, j);
      for (int k = 1; k < j; ++k) zm::sub_product(sum, a(i, k), a(k, j), tmp);
      const zm::Real dum = VV[i - 1] * zm::abs(sum);
      if (dum >= amax) {  // ties go to the later row
        imax = i;
        amax = dum;
      }
    }
    if (imax != j) {
      for (int k = 1; k <= n; ++k) {
        zm::Complex d = a(imax, k);
        a(imax, k) = a(j, k);
        a(j, k) = d;
      }
      VV[imax - 1] = VV[j - 1];
    }
    indx[j - 1] = imax;
    if (a(j, j).is_zero()) a(j, j).set_parts("1e-60", "1e-60");  // tiny pivot
    if (j < n) {
      const zm::Complex dum = zm::inverse(a(j, j));
      for (int i = j + 1; i <= n; ++i) zm::mul_assign(a(i, j), dum);
    }
  }
}

void ZMLUBKSB(ZmMatrix& a, const std::vector<int>& indx, std::vector<zm::Complex>& b) {
  const int n = a.n;
  int ii = 0;
  zm::Complex tmp;
  for (int i = 1; i <= n; ++i) {
    const int ll = indx[i - 1];
    zm::Complex sum = b[ll - 1];
    b[ll - 1] = b[i - 1];
    if (ii != 0) {
      for (int j = ii; j <= i - 1; ++j) zm::sub_product(sum, a(i, j), b[j - 1], tmp);
    } else if (!sum.is_zero()) {
      ii = i;
    }
    b[i - 1] = sum;
  }
  for (int i = n; i >= 1; --i) {
    zm::Complex sum = b[i - 1];
    for (int j = i + 1; j <= n; ++j) zm::sub_product(sum, a(i, j), b[j - 1], tmp);
    b[i - 1] = sum / a(i, i);
  }
}

void ZMlinsolver(const cplx* a, cplx* b, int n, double tol) {
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);

  // A system holding an infinite or not-a-number value has no meaningful
  // solution at any precision: it is not looped on.
  bool finite = true;
  for (std::size_t k = 0; k < nn * nn && finite; ++k)
    finite = std::isfinite(a[k].real()) && std::isfinite(a[k].imag());
  for (std::size_t k = 0; k < nn && finite; ++k)
    finite = std::isfinite(b[k].real()) && std::isfinite(b[k].imag());
  if (!finite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < nn; ++k) b[k] = cplx(nan, nan);
    rt::list_write({"WARNING (ZMlinsolver) : inf or nan in the system, solution set to nan"});
    write_record(zm::format_f10_4(zm::Real(nan)));
    return;
  }

  // The texts do not depend on the working precision: they are formed once
  // and converted again at each attempt's precision.
  rt::Text<60> buffer;
  std::vector<std::string> a_text(nn * nn), b_text(nn);
  for (std::size_t k = 0; k < nn * nn; ++k) a_text[k] = free_format_text(a[k], buffer);
  for (std::size_t k = 0; k < nn; ++k) b_text[k] = free_format_text(b[k], buffer);

  ZmMatrix AZ(n), A0(n);  // A0: the converted matrix, kept for the residual
  std::vector<zm::Complex> XZ(nn), BZ(nn);
  std::vector<int> INDX(nn);
  zm::Real ratio;
  bool converged = false;
  for (;;) {
    for (int i = 1; i <= n; ++i) {
      XZ[i - 1].set_text(b_text[i - 1]);
      BZ[i - 1] = XZ[i - 1];
      for (int j = 1; j <= n; ++j) {
        A0(i, j).set_text(a_text[static_cast<std::size_t>(j - 1) * n + (i - 1)]);
        AZ(i, j) = A0(i, j);
      }
    }
    ZMLUDCMP(AZ, INDX);
    ZMLUBKSB(AZ, INDX, XZ);

    zm::Real num, den;
    zm::Complex s, tmp;
    for (int i = 1; i <= n; ++i) {
      den = den + zm::norm2(BZ[i - 1]);
      s = zm::Complex();
      for (int j = 1; j <= n; ++j) zm::add_product(s, A0(i, j), XZ[j - 1], tmp);
      s = s - BZ[i - 1];
      num = num + zm::norm2(s);
    }
    ratio = zm::sqrt(num / den);
    if (!(ratio > zm::Real(tol))) {
      converged = true;
      break;
    }
    if (zm_precision + 5 > kMaxDigits) break;
    zm_precision += 5;
    zm::set_digits(zm_precision);
  }

  for (std::size_t i = 0; i < nn; ++i) b[i] = zm::to_cplx(XZ[i]);
  const std::string ratio_text = zm::format_f10_4(ratio);
  if (!converged)
    rt::list_write({"WARNING (ZMlinsolver) : tolerance not reached at 1000 digits"});
  write_record(ratio_text);
}
