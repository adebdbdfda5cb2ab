// Eight rows at a time: the sums of complex products of the multiple-precision
// fallback worked on eight values at once with the processor's 52-bit
// multiply-add instructions, each value rounded exactly as the one-at-a-time
// operations round it (the same bits, the same signs of zeros). Values that
// these operations do not cover (a zero factor in a mixed place, a difference
// that cancels a whole limb) are done one at a time.
#pragma once
#include <cstdint>
#include <vector>

#include "model/zm_core.h"
#include "model/zm_number.h"
#include "rt/io.h"

namespace vardolin::model::zm::lanes {

// Whether the eight-row operations run on this processor at precision prec.
bool available(mpfr_prec_t prec);

// A rows-by-cols matrix of complex values, column-major, indices from 1, each
// part held as four 52-bit limbs (limb 3 most significant, its top bit set
// unless the part is zero), an exponent as the library keeps it, a sign and a
// zero flag (0 or 1).
class Matrix {
 public:
  Matrix(int rows = 0, int cols = 0);
  // All elements +0 (the storage is kept: a matrix used again and again
  // allocates nothing once it has been as large).
  void reset(int rows, int cols);
  int rows() const { return rows_; }
  int index(int i, int j) const { return (j - 1) * rows_ + (i - 1); }
  // Element `idx` from or to the library's form (values of three limbs).
  void set(int idx, mpc_srcptr z);
  void get(int idx, mpc_ptr z) const;
  // Element idx from the decimal numbers of its parts (rounded as
  // Arith::set_decimal rounds them).
  void set_decimal(int idx, const rt::ListDecimal& re, const rt::ListDecimal& im, const Arith& ar);
  core::V3 part(int p, int idx) const;
  void set_part(int p, int idx, const core::V3& v);
  // The rough magnitude of element idx.
  Magnitude magnitude(int idx) const;
  void swap_rows(int i1, int i2);
  // Element idx takes element src_idx of src.
  void copy(int idx, const Matrix& src, int src_idx);

  struct Part {
    std::vector<std::uint64_t> l[4];
    std::vector<std::int64_t> e;
    std::vector<std::uint64_t> neg, zero;
  };
  Part p[2];  // real, imaginary

 private:
  int rows_ = 0, cols_ = 0;
};

// acc(i) = acc(i) - sum (subtract) or + sum over k < count(i) of
// x(i, k) y(k), k in increasing order, each product and each sum rounded as
// Arith::sub_products / add_products round them, for rows i = 1..nrows.
// acc(i) is element acc0 + i - 1 of `acc`, x(i, k) element x0 + i - 1 + k xs
// of `x`, y(k) element y0 + k ys of `y`; count(i) = min(i, cap) - 1 when
// `ragged`, else cap. When `product` is set, count is 1 and acc(i) becomes
// x(i, 0) y(0) itself.
struct Rows {
  int nrows;
  Matrix* acc;
  int acc0;
  const Matrix* x;
  int x0, xs;
  const Matrix* y;
  int y0, ys;
  int cap;
  bool ragged = false;
  bool subtract = true;
  bool product = false;
};
void sum_rows(const Rows& r, const Arith& ar);

// The rounded complex products x(x0 + k) y(y0 + k), k = 0..count-1, each
// rounded as Arith::mul rounds it: out[2k] and out[2k + 1] receive the real
// and the imaginary part.
void products(const Matrix& x, int x0, const Matrix& y, int y0, int count, core::V3* out,
              const Arith& ar);

}  // namespace vardolin::model::zm::lanes
