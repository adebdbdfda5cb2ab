// The arithmetic core of the multiple-precision fallback: finite values of
// at most 190 bits held as a sign, an exponent and a significand of three
// 64-bit limbs (0.m x 2^e, as the library keeps them), exact products, sums
// rounded to nearest with ties to even with the library's rules for the sign
// of a zero, and decimal numbers rounded to the precision. Shared by the
// one-at-a-time operations and the eight-row ones.
#pragma once
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <utility>

#include "model/zm_number.h"

namespace vardolin::model::zm::core {

static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0, "64-bit limbs without nails");

using limb = mp_limb_t;
using u128 = unsigned __int128;

// ------------------------------------------------ values in a 192-bit frame
#define ZM_INLINE inline __attribute__((always_inline))

// A finite value: zero, or (-1)^neg 0.m x 2^e with the significand in m[0..2]
// (m[2] most significant, top bit set, bits below the precision zero).
struct V3 {
  limb m[3];
  long e;
  bool neg;
  bool zero;
};

// An exact product of two nonzero values: six limbs, normalised.
struct V6 {
  limb m[6];
  long e;
};

using Cut = detail::Cut;

// A value of NL limbs, its significand top-aligned in three.
template <int NL>
ZM_INLINE V3 unpack(mpfr_srcptr x) {
  V3 v;
  v.neg = mpfr_signbit(x) != 0;
  v.zero = mpfr_zero_p(x) != 0;
  v.e = mpfr_custom_get_exp(x);
  const limb* s = static_cast<const limb*>(mpfr_custom_get_significand(x));
  v.m[2] = s[NL - 1];
  v.m[1] = NL >= 2 ? s[NL - 2] : 0;
  v.m[0] = NL >= 3 ? s[NL - 3] : 0;
  return v;
}

template <int NL>
ZM_INLINE void pack(mpfr_ptr x, const V3& v) {
  limb* s = static_cast<limb*>(mpfr_custom_get_significand(x));
  if (v.zero) {
    mpfr_custom_init_set(x, v.neg ? -MPFR_ZERO_KIND : MPFR_ZERO_KIND, 0, mpfr_get_prec(x), s);
    return;
  }
  s[NL - 1] = v.m[2];
  if (NL >= 2) s[NL - 2] = v.m[1];
  if (NL >= 3) s[NL - 3] = v.m[0];
  mpfr_custom_init_set(x, v.neg ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND, v.e, mpfr_get_prec(x), s);
}

// r = a*b exactly, normalised.
ZM_INLINE void mul_exact(const limb* a, long ae, const limb* b, long be, V6& r) {
  u128 t;
  limb c, r0, r1, r2, r3, r4, r5;
  t = static_cast<u128>(a[0]) * b[0];
  r0 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[0]) * b[1] + c;
  r1 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[0]) * b[2] + c;
  r2 = static_cast<limb>(t);
  r3 = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[1]) * b[0] + r1;
  r1 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[1]) * b[1] + r2 + c;
  r2 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[1]) * b[2] + r3 + c;
  r3 = static_cast<limb>(t);
  r4 = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[2]) * b[0] + r2;
  r2 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[2]) * b[1] + r3 + c;
  r3 = static_cast<limb>(t);
  c = static_cast<limb>(t >> 64);
  t = static_cast<u128>(a[2]) * b[2] + r4 + c;
  r4 = static_cast<limb>(t);
  r5 = static_cast<limb>(t >> 64);
  // a product of two significands in [1/2, 1) lies in [1/4, 1): shift by
  // one bit when the top one is clear (without a branch)
  const limb sh = (r5 >> 63) ^ 1;
  r5 = (r5 << sh) | ((r4 >> 63) & sh);
  r4 = (r4 << sh) | ((r3 >> 63) & sh);
  r3 = (r3 << sh) | ((r2 >> 63) & sh);
  r2 = (r2 << sh) | ((r1 >> 63) & sh);
  r1 = (r1 << sh) | ((r0 >> 63) & sh);
  r0 <<= sh;
  r.e = ae + be - static_cast<long>(sh);
  r.m[0] = r0;
  r.m[1] = r1;
  r.m[2] = r2;
  r.m[3] = r3;
  r.m[4] = r4;
  r.m[5] = r5;
}

// Rounds the three top limbs `top` of a normalised value (with `sticky` for
// nonzero bits below them) to nearest, ties to even, at the cut c; the result
// goes to out. Returns true when the rounding carried into a new leading bit
// (exponent one higher).
ZM_INLINE bool round_top(const limb* top, bool sticky, const Cut& c, limb* out) {
  // Written without branches: the round bit falls either way at random.
  const limb round = (top[0] & c.round[0]) | (top[1] & c.round[1]) | (top[2] & c.round[2]);
  const limb below = (top[0] & c.below[0]) | (top[1] & c.below[1]) | (top[2] & c.below[2]);
  const limb odd = (top[0] & c.unit[0]) | (top[1] & c.unit[1]) | (top[2] & c.unit[2]);
  const limb up = -static_cast<limb>((round != 0) & ((below != 0) | sticky | (odd != 0)));
  u128 t = static_cast<u128>(top[0] & c.keep[0]) + (c.unit[0] & up);
  out[0] = static_cast<limb>(t);
  t = static_cast<u128>(top[1] & c.keep[1]) + (c.unit[1] & up) + static_cast<limb>(t >> 64);
  out[1] = static_cast<limb>(t);
  t = static_cast<u128>(top[2] & c.keep[2]) + (c.unit[2] & up) + static_cast<limb>(t >> 64);
  out[2] = static_cast<limb>(t);
  if (t >> 64) {  // 0.11..1 rounded up to 1.0: 0.1 x 2
    out[2] = limb{1} << 63;
    return true;
  }
  return false;
}

// An exact product rounded.
ZM_INLINE void round_product(const V6& p, bool neg, const Cut& c, V3& r) {
  r.neg = neg;
  r.zero = false;
  r.e = p.e;
  if (round_top(p.m + 3, (p.m[0] | p.m[1] | p.m[2]) != 0, c, r.m)) ++r.e;
}

// Normalises a nonzero significand of N limbs (shifts it left until its top
// bit is set); returns the shift.
template <int N>
inline int normalise(limb* x) {
  int top = N - 1;
  while (x[top] == 0) --top;
  const int lz = __builtin_clzll(x[top]);
  const int q = N - 1 - top;
  if (q == 0 && lz == 0) return 0;
  limb z[2 * N] = {};
#pragma GCC unroll 6
  for (int k = 0; k < N; ++k) z[k + N] = x[k];
  // x[k] = bits of z shifted left by 64 q + lz, read from z[k + N - q] down
#pragma GCC unroll 6
  for (int k = 0; k < N; ++k) x[k] = (z[k + N - q] << lz) | ((z[k + N - q - 1] >> 1) >> (63 - lz));
  return 64 * q + lz;
}

// The rounded sum (-1)^an a + (-1)^bn b of two nonzero values whose
// significands fill N limbs (a product of two values, or a value) with at
// least two free bits below the precision; false when it is exactly zero
// (r then untouched).
//
// The sum is formed in the N limbs themselves: when the exponents differ by
// at most one nothing falls off and the sum is exact; when they differ more,
// at most one leading bit cancels, and the bits of b that fall off are kept as
// a sticky bit (for a difference, one unit is first taken from the frame, so
// that the exact value lies strictly inside the unit above): the free bits
// below the precision keep every rounding boundary off that open unit.
template <int N>
bool add_round(const limb* am, long ae, bool an, const limb* bm, long be, bool bn, const Cut& c,
               V3& r) {
  if (ae < be || (ae == be && an != bn)) {
    bool swap = ae < be;
    if (!swap) {  // equal exponents, a difference: the larger significand first
      for (int k = N - 1; k >= 0; --k)
        if (am[k] != bm[k]) {
          swap = am[k] < bm[k];
          break;
        }
    }
    if (swap) {
      std::swap(am, bm);
      std::swap(ae, be);
      std::swap(an, bn);
    }
  }
  // y = b shifted right by d bits; `lost`: the bits that fell off
  const unsigned long d = static_cast<unsigned long>(ae - be);
  limb y[N];
  limb lost = 0;
  if (d >= 64ul * N) {
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) y[k] = 0;
    lost = 1;
  } else {
    const int q = static_cast<int>(d >> 6), s = static_cast<int>(d & 63);
    limb z[2 * N + 1] = {};
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) z[k] = bm[k];
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) {
      y[k] = (z[k + q] >> s) | ((z[k + q + 1] << 1) << (63 - s));
      lost |= k < q ? z[k] : (k == q ? z[k] & ((limb{1} << s) - 1) : 0);
    }
  }
  const bool sticky = lost != 0;
  limb x[N];
  long e = ae;
  bool low = sticky;
  if (an == bn) {
    limb carry = 0;
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) {
      const u128 t = static_cast<u128>(am[k]) + y[k] + carry;
      x[k] = static_cast<limb>(t);
      carry = static_cast<limb>(t >> 64);
    }
    if (carry) {
      low = low || (x[0] & 1);
#pragma GCC unroll 6
      for (int k = 0; k < N - 1; ++k) x[k] = (x[k] >> 1) | (x[k + 1] << 63);
      x[N - 1] = (x[N - 1] >> 1) | (limb{1} << 63);
      ++e;
    }
  } else {
    limb borrow = sticky ? 1 : 0;
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) {
      const u128 t = static_cast<u128>(am[k]) - y[k] - borrow;
      x[k] = static_cast<limb>(t);
      borrow = static_cast<limb>(t >> 64) & 1;
    }
    if (!(x[N - 1] >> 63)) {
      limb any = 0;
#pragma GCC unroll 6
      for (int k = 0; k < N; ++k) any |= x[k];
      if (any == 0) return false;  // exact cancellation (with bits lost it cannot vanish)
      e -= normalise<N>(x);
    }
  }
#pragma GCC unroll 6
  for (int k = 0; k < N - 3; ++k) low = low || x[k] != 0;
  r.neg = an;
  r.zero = false;
  r.e = e;
  if (round_top(x + N - 3, low, c, r.m)) ++r.e;
  return true;
}

// The same for two values of three limbs, written out; the frequent paths
// (exponents less than 64 apart, at most one leading bit cancelled) have no
// branch that depends on the data.
ZM_INLINE bool add_round3(V3 a, V3 b, const Cut& c, V3& r) {
  {  // |a| >= |b|
    const limb lt =
        (a.m[2] < b.m[2]) |
        ((a.m[2] == b.m[2]) & ((a.m[1] < b.m[1]) | ((a.m[1] == b.m[1]) & (a.m[0] < b.m[0]))));
    const limb swap = -static_cast<limb>((a.e < b.e) | ((a.e == b.e) & lt));
    for (int k = 0; k < 3; ++k) {
      const limb t = (a.m[k] ^ b.m[k]) & swap;
      a.m[k] ^= t;
      b.m[k] ^= t;
    }
    const long te = (a.e ^ b.e) & static_cast<long>(swap);
    a.e ^= te;
    b.e ^= te;
    const bool tn = (a.neg != b.neg) & (swap != 0);
    a.neg = a.neg != tn;
    b.neg = b.neg != tn;
  }
  // y = b shifted right by d bits; `lost`: the bits that fell off (x << (64 - s)
  // written as (x << 1) << (63 - s), which is 0 for s = 0)
  const unsigned long d = static_cast<unsigned long>(a.e - b.e);
  limb y0, y1, y2, lost;
  if (d < 64) {
    const int s = static_cast<int>(d);
    y2 = b.m[2] >> s;
    y1 = (b.m[1] >> s) | ((b.m[2] << 1) << (63 - s));
    y0 = (b.m[0] >> s) | ((b.m[1] << 1) << (63 - s));
    lost = (b.m[0] << 1) << (63 - s);
  } else if (d < 128) {
    const int s = static_cast<int>(d - 64);
    y2 = 0;
    y1 = b.m[2] >> s;
    y0 = (b.m[1] >> s) | ((b.m[2] << 1) << (63 - s));
    lost = b.m[0] | ((b.m[1] << 1) << (63 - s));
  } else if (d < 192) {
    const int s = static_cast<int>(d - 128);
    y2 = y1 = 0;
    y0 = b.m[2] >> s;
    lost = b.m[0] | b.m[1] | ((b.m[2] << 1) << (63 - s));
  } else {
    y2 = y1 = y0 = 0;
    lost = 1;
  }
  // a + y, or a - y - (1 if bits fell off) as a + ~y + 1 - (1 if ...)
  const limb sub = a.neg != b.neg;
  const limb flip = -sub;
  const limb lost_bit = lost != 0;
  u128 t = static_cast<u128>(a.m[0]) + (y0 ^ flip) + (sub & (lost_bit ^ 1));
  limb z0 = static_cast<limb>(t);
  t = static_cast<u128>(a.m[1]) + (y1 ^ flip) + static_cast<limb>(t >> 64);
  limb z1 = static_cast<limb>(t);
  t = static_cast<u128>(a.m[2]) + (y2 ^ flip) + static_cast<limb>(t >> 64);
  limb z2 = static_cast<limb>(t);
  // a sum that carried: one bit to the right (a difference always carries out)
  const limb carry = static_cast<limb>(t >> 64) & (sub ^ 1);
  limb sticky = lost_bit | (z0 & carry);
  z0 = (z0 >> carry) | ((z1 << 63) & -carry);
  z1 = (z1 >> carry) | ((z2 << 63) & -carry);
  z2 = (z2 >> carry) | (carry << 63);
  long e = a.e + static_cast<long>(carry);
  // a difference that cancelled leading bits: to the left
  if (z2 == 0) {
    if (z1 == 0 && z0 == 0) return false;  // exact cancellation (with bits lost it cannot vanish)
    const int q = z1 ? 1 : 2;
    z2 = z1 ? z1 : z0;
    z1 = z1 ? z0 : 0;
    z0 = 0;
    e -= 64 * q;
  }
  const int lz = __builtin_clzll(z2);
  z2 = (z2 << lz) | ((z1 >> 1) >> (63 - lz));
  z1 = (z1 << lz) | ((z0 >> 1) >> (63 - lz));
  z0 <<= lz;
  e -= lz;
  const limb z[3] = {z0, z1, z2};
  r.neg = a.neg;
  r.zero = false;
  r.e = e;
  if (round_top(z, sticky != 0, c, r.m)) ++r.e;
  return true;
}

// One part of a complex product, x1*y1 - x2*y2 (minus) or x1*y1 + x2*y2,
// rounded. A zero result takes the sign that a sum of the two terms written
// out takes: -0 only when both terms are -0.
ZM_INLINE V3 product_part(const V3& x1, const V3& y1, const V3& x2, const V3& y2, bool minus,
                          const Cut& c) {
  const bool z1 = x1.zero || y1.zero, z2 = x2.zero || y2.zero;
  const bool n1 = x1.neg != y1.neg;
  const bool n2 = (x2.neg != y2.neg) != minus;  // sign of the second term
  V3 r;
  V6 p;
  if (z1 || z2) {
    if (z1 && z2) {
      r.zero = true;
      r.neg = n1 && n2;
      return r;
    }
    const V3& u = z2 ? x1 : x2;
    const V3& v = z2 ? y1 : y2;
    mul_exact(u.m, u.e, v.m, v.e, p);
    round_product(p, z2 ? n1 : n2, c, r);
    return r;
  }
  V6 q;
  mul_exact(x1.m, x1.e, y1.m, y1.e, p);
  mul_exact(x2.m, x2.e, y2.m, y2.e, q);
  if (!add_round<6>(p.m, p.e, n1, q.m, q.e, n2, c, r)) {
    r.zero = true;  // exact cancellation: +0
    r.neg = false;
  }
  return r;
}

// acc = acc - t (subtract) or acc + t, rounded.
ZM_INLINE void add_to(V3& acc, V3 t, bool subtract, const Cut& c) {
  if (subtract) t.neg = !t.neg;
  if (t.zero) {
    if (acc.zero) acc.neg = acc.neg && t.neg;  // -0 only when both are
    return;
  }
  if (acc.zero) {
    acc = t;
    return;
  }
  V3 r;
  if (add_round3(acc, t, c, r)) {
    acc = r;
  } else {
    acc.zero = true;  // exact cancellation: +0
    acc.neg = false;
  }
}

// ------------------------------------------------------ decimal input

// (hi 2^64 + lo) / d and its remainder, for hi < d.
ZM_INLINE limb divide(limb hi, limb lo, limb d, limb& rem) {
#if defined(__x86_64__)
  limb q;
  __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  return q;
#else
  const u128 n = (static_cast<u128>(hi) << 64) | lo;
  rem = static_cast<limb>(n % d);
  return static_cast<limb>(n / d);
#endif
}

// 5^k, k = 0..27 (5^27 < 2^63).
struct FivePowers {
  limb v[28];
  constexpr FivePowers() : v() {
    v[0] = 1;
    for (int k = 1; k < 28; ++k) v[k] = 5 * v[k - 1];
  }
};
inline constexpr FivePowers kFive;

// 2^(256 + b) / 5^k rounded down, b the position of the top bit of 5^k: a
// 256-bit reciprocal with its top bit set (k = 1..27).
struct Reciprocal {
  limb r[4];
  int b;
};
struct Reciprocals {
  Reciprocal v[28];
  constexpr Reciprocals() : v() {
    for (int k = 1; k < 28; ++k) {
      const limb d = kFive.v[k];
      int b = 63;
      while (!((d >> b) & 1)) --b;
      v[k].b = b;
      // long division of 2^(256 + b): limb 4 holds 2^b, the others 0
      u128 rem = (static_cast<u128>(limb{1} << b)) % d;
      for (int i = 3; i >= 0; --i) {
        const u128 cur = rem << 64;
        v[k].r[i] = static_cast<limb>(cur / d);
        rem = cur % d;
      }
    }
  }
};
inline constexpr Reciprocals kReciprocal;

// mantissa x 10^exp10 rounded at the cut: mantissa 5^k 2^k or
// (mantissa / 5^k) 2^-k, one rounding each; false when |exp10| > 27.
//
// mantissa / 5^k is first formed with the reciprocal: the product lies below
// the exact quotient by less than 2^64 units of its last limb (never on it:
// 5^k does not divide 2^(256 + b)), and an exact tie cannot occur (the
// quotient would need a mantissa of at least 2^177 5^k). The rounding follows
// from the product unless every bit from bit 65 up to the round bit is a one;
// then the quotient is formed by division.
inline bool decimal_value(limb mantissa, int exp10, const Cut& c, V3& r) {
  const int k = exp10 < 0 ? -exp10 : exp10;
  if (k > 27) return false;
  const int lz = __builtin_clzll(mantissa);
  limb top[3];
  bool sticky = false;
  long e;
  if (exp10 >= 0) {
    // exact: at most 57 + 63 bits
    const u128 p = static_cast<u128>(mantissa) * kFive.v[k];
    const limb hi = static_cast<limb>(p >> 64), lo = static_cast<limb>(p);
    const int plz = hi ? __builtin_clzll(hi) : 64 + __builtin_clzll(lo);
    const u128 n = p << plz;
    top[2] = static_cast<limb>(n >> 64);
    top[1] = static_cast<limb>(n);
    top[0] = 0;
    e = 128 - plz + k;
  } else {
    // (mantissa 2^lz) x 2^(256 + b) / 5^k, five limbs
    const Reciprocal& R = kReciprocal.v[k];
    const limb n = mantissa << lz;
    limb p[5];
    u128 t = static_cast<u128>(n) * R.r[0];
    p[0] = static_cast<limb>(t);
    for (int i = 1; i < 4; ++i) {
      t = static_cast<u128>(n) * R.r[i] + static_cast<limb>(t >> 64);
      p[i] = static_cast<limb>(t);
    }
    p[4] = static_cast<limb>(t >> 64);
    const int s = static_cast<int>(p[4] >> 63) ^ 1;  // the product lies in [2^318, 2^320)
    if (s) {
      for (int i = 4; i > 0; --i) p[i] = (p[i] << 1) | (p[i - 1] >> 63);
      p[0] <<= 1;
    }
    const limb* tp = p + 2;
    // the product lies below the quotient by less than 2^(64 + s): bits 65
    // and up decide unless they are all ones below the round bit
    const bool ones = (p[1] | 1) == ~limb{0} && (tp[0] & c.below[0]) == c.below[0] &&
                      (tp[1] & c.below[1]) == c.below[1] && (tp[2] & c.below[2]) == c.below[2];
    if (!ones) {
      r.zero = false;
      r.e = 320 - s - 256 - R.b - lz - k;
      if (round_top(tp, true, c, r.m)) ++r.e;
      return true;
    }
    // (mantissa 2^lz) 2^192 / 5^k: four quotient limbs, the first nonzero
    const limb d = kFive.v[k];
    limb rem;
    const limb q3 = divide(0, mantissa << lz, d, rem);
    const limb q2 = divide(rem, 0, d, rem);
    const limb q1 = divide(rem, 0, d, rem);
    const limb q0 = divide(rem, 0, d, rem);
    const int qlz = __builtin_clzll(q3);
    top[2] = qlz ? (q3 << qlz) | (q2 >> (64 - qlz)) : q3;
    top[1] = qlz ? (q2 << qlz) | (q1 >> (64 - qlz)) : q2;
    top[0] = qlz ? (q1 << qlz) | (q0 >> (64 - qlz)) : q1;
    sticky = rem != 0 || (q0 << qlz) != 0;
    e = 64 - qlz - lz - k;
  }
  r.zero = false;
  r.e = e;
  if (round_top(top, sticky, c, r.m)) ++r.e;
  return true;
}

}  // namespace vardolin::model::zm::core
