// Eight rows at a time (see zm_lanes.h).
//
// A part of a value is held in radix 2^52: four limbs of a 208-bit frame,
// the top bit of the frame set, value 0.L x 2^e as the library keeps it. The
// precisions served (157 to 190 bits) leave at least 18 free bits at the
// bottom of the frame. Eight values (rows) sit in the eight lanes of a vector.
//
// A product of two parts is formed exactly in eight limbs (416 bits) with the
// 52-bit multiply-add instructions; a sum of two values in the frame of its
// operands, the smaller shifted to the larger's exponent, the bits that fall
// off kept as a sticky bit (the argument of zm_core.h: at most one leading bit
// cancels when bits fall off, and the free bits keep every rounding boundary
// off the open unit that holds the exact value). A difference that cancels a
// whole limb, and the zero results it may give, are left to the one-at-a-time
// operations, as are the lanes whose zero factors differ from the others'.
#include "model/zm_lanes.h"

#include <algorithm>

namespace vardolin::model::zm::lanes {

using core::limb;
using core::V3;
constexpr limb kM52 = (limb{1} << 52) - 1;

namespace {
bool g_allowed = true;
}  // namespace

namespace {

// A part of a value, radix 2^64 (three limbs, as the library) to radix 2^52
// (four limbs, the 192 bits shifted up by 16) and back.
void to52(const limb* m, limb* l) {
  l[3] = m[2] >> 12;
  l[2] = ((m[2] & 0xfff) << 40) | (m[1] >> 24);
  l[1] = ((m[1] & 0xffffff) << 28) | (m[0] >> 36);
  l[0] = (m[0] & 0xfffffffff) << 16;
}

void from52(const limb* l, limb* m) {
  m[2] = (l[3] << 12) | (l[2] >> 40);
  m[1] = (l[2] << 24) | (l[1] >> 28);
  m[0] = (l[1] << 36) | (l[0] >> 16);
}

}  // namespace

bool available(mpfr_prec_t prec) {
  static const bool cpu = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma") &&
           __builtin_cpu_supports("avx512cd");
  }();
  return g_allowed && cpu && prec >= 157 && prec <= 190;
}

// ---------------------------------------------------------------- Matrix
Matrix::Matrix(int rows, int cols) { reset(rows, cols); }

void Matrix::reset(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  const std::size_t n = static_cast<std::size_t>(rows) * cols;
  for (Part& q : p) {
    for (auto& l : q.l) l.assign(n, 0);
    q.e.assign(n, 0);
    q.neg.assign(n, 0);
    q.zero.assign(n, 1);
  }
}

V3 Matrix::part(int k, int idx) const {
  const Part& q = p[k];
  V3 v{};
  v.zero = q.zero[idx] != 0;
  v.neg = q.neg[idx] != 0;
  v.e = q.e[idx];
  const limb l[4] = {q.l[0][idx], q.l[1][idx], q.l[2][idx], q.l[3][idx]};
  from52(l, v.m);
  return v;
}

void Matrix::set_part(int k, int idx, const V3& v) {
  Part& q = p[k];
  q.zero[idx] = v.zero;
  q.neg[idx] = v.neg;
  q.e[idx] = v.zero ? 0 : v.e;
  limb l[4] = {0, 0, 0, 0};
  if (!v.zero) to52(v.m, l);
  for (int j = 0; j < 4; ++j) q.l[j][idx] = l[j];
}

void Matrix::set(int idx, mpc_srcptr z) {
  set_part(0, idx, core::unpack<3>(mpc_realref(z)));
  set_part(1, idx, core::unpack<3>(mpc_imagref(z)));
}

void Matrix::set_decimal(int idx, const rt::ListDecimal& re, const rt::ListDecimal& im,
                         const Arith& ar) {
  const rt::ListDecimal* d[2] = {&re, &im};
  for (int k = 0; k < 2; ++k) {
    V3 v{};
    v.zero = d[k]->mantissa == 0;
    if (!v.zero && !core::decimal_value(d[k]->mantissa, d[k]->exp10, ar.cut(), v)) {
      // out of the direct range: through the library
      limb s[3];
      mpfr_t x;
      mpfr_custom_init_set(x, MPFR_ZERO_KIND, 0, ar.prec(), s);
      zm::set_decimal(x, false, d[k]->mantissa, d[k]->exp10);
      v = core::unpack<3>(x);
    }
    v.neg = !v.zero && d[k]->negative;
    set_part(k, idx, v);
  }
}

void Matrix::get(int idx, mpc_ptr z) const {
  core::pack<3>(mpc_realref(z), part(0, idx));
  core::pack<3>(mpc_imagref(z), part(1, idx));
}

Magnitude Matrix::magnitude(int idx) const {
  Magnitude m[2];
  for (int k = 0; k < 2; ++k)
    if (!p[k].zero[idx]) m[k] = {static_cast<double>(p[k].l[3][idx]) * 0x1p-52, p[k].e[idx]};
  return modulus(m[0], m[1]);
}

void Matrix::copy(int idx, const Matrix& src, int src_idx) {
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 4; ++j) p[k].l[j][idx] = src.p[k].l[j][src_idx];
    p[k].e[idx] = src.p[k].e[src_idx];
    p[k].neg[idx] = src.p[k].neg[src_idx];
    p[k].zero[idx] = src.p[k].zero[src_idx];
  }
}

void Matrix::swap_rows(int i1, int i2) {
  for (int j = 1; j <= cols_; ++j) {
    const int a = index(i1, j), b = index(i2, j);
    for (Part& q : p) {
      for (auto& l : q.l) std::swap(l[a], l[b]);
      std::swap(q.e[a], q.e[b]);
      std::swap(q.neg[a], q.neg[b]);
      std::swap(q.zero[a], q.zero[b]);
    }
  }
}

}  // namespace vardolin::model::zm::lanes

namespace vardolin::model::zm {
void allow_lanes(bool on) { lanes::g_allowed = on; }
}  // namespace vardolin::model::zm

// ======================================================= the vector part
#pragma GCC push_options
#pragma GCC target("avx512f,avx512ifma,avx512cd")
// GCC 12 takes the undefined pass-through operand inside the shift
// intrinsics for an uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace vardolin::model::zm::lanes {
namespace {

using vec = __m512i;
using mask = __mmask8;

// One part of eight values.
struct VP {
  vec l[4];
  vec e;
  mask neg, zero;
};

// Constants of one precision: the last kept bit is bit b0 of the lowest limb
// of the frame (limb 0 of four, limb 4 of eight).
struct Consts {
  vec m52, one, zero;
  int b0;
  vec keep, unit, round, below;
  explicit Consts(int prec) {
    m52 = _mm512_set1_epi64(static_cast<long long>(kM52));
    one = _mm512_set1_epi64(1);
    zero = _mm512_setzero_si512();
    b0 = 208 - prec;
    keep = _mm512_set1_epi64(static_cast<long long>(kM52 & ~((limb{1} << b0) - 1)));
    unit = _mm512_set1_epi64(static_cast<long long>(limb{1} << b0));
    round = _mm512_set1_epi64(static_cast<long long>(limb{1} << (b0 - 1)));
    below = _mm512_set1_epi64(static_cast<long long>((limb{1} << (b0 - 1)) - 1));
  }
};

ZM_INLINE mask nonzero(vec v) { return _mm512_test_epi64_mask(v, v); }

ZM_INLINE VP load(const Matrix::Part& q, int idx, mask valid) {
  VP v;
#pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) v.l[k] = _mm512_maskz_loadu_epi64(valid, q.l[k].data() + idx);
  v.e = _mm512_maskz_loadu_epi64(valid, q.e.data() + idx);
  v.neg = nonzero(_mm512_maskz_loadu_epi64(valid, q.neg.data() + idx));
  v.zero = nonzero(_mm512_maskz_loadu_epi64(valid, q.zero.data() + idx));
  return v;
}

ZM_INLINE void store(Matrix::Part& q, int idx, const VP& v, mask m, const Consts& K) {
#pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) _mm512_mask_storeu_epi64(q.l[k].data() + idx, m, v.l[k]);
  _mm512_mask_storeu_epi64(q.e.data() + idx, m, v.e);
  _mm512_mask_storeu_epi64(q.neg.data() + idx, m, _mm512_maskz_mov_epi64(v.neg, K.one));
  _mm512_mask_storeu_epi64(q.zero.data() + idx, m, _mm512_maskz_mov_epi64(v.zero, K.one));
}

// z[0..N) shifted left by s bits (0 <= s < 52 per lane) within radix 2^52.
template <int N>
ZM_INLINE void shift_left(vec* z, vec s, const Consts& K) {
  const vec r = _mm512_sub_epi64(_mm512_set1_epi64(52), s);
#pragma GCC unroll 16
  for (int k = N - 1; k > 0; --k)
    z[k] = _mm512_and_si512(
        _mm512_or_si512(_mm512_sllv_epi64(z[k], s), _mm512_srlv_epi64(z[k - 1], r)), K.m52);
  z[0] = _mm512_and_si512(_mm512_sllv_epi64(z[0], s), K.m52);
}

// The product of the four-limb significands of x and y in eight limbs of
// 52 bits, carries propagated (not normalised).
ZM_INLINE void limb_product(const VP& x, const VP& y, vec* c, const Consts& K) {
#pragma GCC unroll 16
  for (int k = 0; k < 8; ++k) c[k] = K.zero;
#pragma GCC unroll 16
  for (int i = 0; i < 4; ++i)
#pragma GCC unroll 16
    for (int j = 0; j < 4; ++j) {
      c[i + j] = _mm512_madd52lo_epu64(c[i + j], x.l[i], y.l[j]);
      c[i + j + 1] = _mm512_madd52hi_epu64(c[i + j + 1], x.l[i], y.l[j]);
    }
#pragma GCC unroll 16
  for (int k = 0; k < 7; ++k) {
    c[k + 1] = _mm512_add_epi64(c[k + 1], _mm512_srli_epi64(c[k], 52));
    c[k] = _mm512_and_si512(c[k], K.m52);
  }
}

// Exact product of x and y (nonzero) in eight limbs, normalised (bit 51 of
// limb 7 set); its exponent.
ZM_INLINE void mul_exact(const VP& x, const VP& y, vec* c, vec& e, const Consts& K) {
  limb_product(x, y, c, K);
  // a product of two frames in [1/2, 1) lies in [1/4, 1): one bit to the left
  // when the top one is clear
  const vec s = _mm512_xor_si512(_mm512_srli_epi64(c[7], 51), K.one);
  shift_left<8>(c, s, K);
  e = _mm512_sub_epi64(_mm512_add_epi64(x.e, y.e), s);
}

// Rounds the normalised N-limb value z (with `sticky` lanes for nonzero bits
// below it) at bit b0 of limb N - 4; the four top limbs go to t, the exponent
// e is raised where the rounding carried into a new leading bit.
template <int N>
ZM_INLINE void round_frame(const vec* z, mask sticky, vec& e, vec* t, const Consts& K) {
  constexpr int L = N - 4;
#pragma GCC unroll 16
  for (int k = 0; k < L; ++k) sticky |= nonzero(z[k]);
  sticky |= nonzero(_mm512_and_si512(z[L], K.below));
  const mask up =
      nonzero(_mm512_and_si512(z[L], K.round)) & (sticky | nonzero(_mm512_and_si512(z[L], K.unit)));
  t[0] = _mm512_mask_add_epi64(_mm512_and_si512(z[L], K.keep), up, _mm512_and_si512(z[L], K.keep),
                               K.unit);
#pragma GCC unroll 16
  for (int k = 1; k < 4; ++k) {
    t[k] = _mm512_add_epi64(z[L + k], _mm512_srli_epi64(t[k - 1], 52));
    t[k - 1] = _mm512_and_si512(t[k - 1], K.m52);
  }
  // 0.11..1 rounded up to 1.0: 0.1 x 2
  const mask over = nonzero(_mm512_srli_epi64(t[3], 52));
  t[3] =
      _mm512_mask_mov_epi64(t[3], over, _mm512_set1_epi64(static_cast<long long>(limb{1} << 51)));
  e = _mm512_mask_add_epi64(e, over, e, K.one);
}

// The rounded product x y (both nonzero). The product's top bit is bit 415
// or 414 of its eight limbs: in the second case the cut lies one bit lower,
// and only the four limbs kept are shifted up.
ZM_INLINE void product(const VP& x, const VP& y, vec* t, vec& e, const Consts& K) {
  vec c[8];
  limb_product(x, y, c, K);
  const vec s = _mm512_xor_si512(_mm512_srli_epi64(c[7], 51), K.one);  // 1: top bit 414
  const vec unit = _mm512_srlv_epi64(K.unit, s), round = _mm512_srlv_epi64(K.round, s);
  const vec below = _mm512_srlv_epi64(K.below, s);
  const vec keep = _mm512_and_si512(K.m52, _mm512_sub_epi64(_mm512_setzero_si512(), unit));
  const mask sticky =
      nonzero(_mm512_or_si512(_mm512_or_si512(c[0], c[1]), _mm512_or_si512(c[2], c[3]))) |
      nonzero(_mm512_and_si512(c[4], below));
  const mask up =
      nonzero(_mm512_and_si512(c[4], round)) & (sticky | nonzero(_mm512_and_si512(c[4], unit)));
  t[0] = _mm512_and_si512(c[4], keep);
  t[0] = _mm512_mask_add_epi64(t[0], up, t[0], unit);
#pragma GCC unroll 16
  for (int k = 1; k < 4; ++k) {
    t[k] = _mm512_add_epi64(c[4 + k], _mm512_srli_epi64(t[k - 1], 52));
    t[k - 1] = _mm512_and_si512(t[k - 1], K.m52);
  }
  e = _mm512_add_epi64(x.e, y.e);
  // 0.11..1 rounded up to 1.0 (top bit 415 before): 0.1 x 2
  const mask over = nonzero(_mm512_srli_epi64(t[3], 52));
  t[3] =
      _mm512_mask_mov_epi64(t[3], over, _mm512_set1_epi64(static_cast<long long>(limb{1} << 51)));
  e = _mm512_mask_add_epi64(e, over, e, K.one);
  // one bit up where the top bit is 414 still (a rounding up may have made it 415)
  const vec sh = _mm512_xor_si512(_mm512_srli_epi64(t[3], 51), K.one);
  shift_left<4>(t, sh, K);
  e = _mm512_sub_epi64(e, sh);
}

// (-1)^an a + (-1)^bn b for nonzero N-limb normalised values, rounded (see
// zm_core.h); the four top limbs go to t. Lanes whose difference cancels the
// whole top limb are marked irregular (t then meaningless there).
template <int N>
ZM_INLINE void add_round(const vec* a, vec ae, mask an, const vec* b, vec be, mask bn, vec* t,
                         vec& te, mask& tn, mask& irregular, const Consts& K) {
  // |a| >= |b| first
  mask lt = 0, eq = 0xff;
#pragma GCC unroll 16
  for (int k = N - 1; k >= 0; --k) {
    lt |= eq & _mm512_cmplt_epu64_mask(a[k], b[k]);
    eq &= _mm512_cmpeq_epu64_mask(a[k], b[k]);
  }
  const mask swap = _mm512_cmplt_epi64_mask(ae, be) | (_mm512_cmpeq_epi64_mask(ae, be) & lt);
  vec B[N], S[N];
#pragma GCC unroll 16
  for (int k = 0; k < N; ++k) {
    B[k] = _mm512_mask_blend_epi64(swap, a[k], b[k]);
    S[k] = _mm512_mask_blend_epi64(swap, b[k], a[k]);
  }
  vec e = _mm512_mask_blend_epi64(swap, ae, be);
  vec d = _mm512_sub_epi64(e, _mm512_mask_blend_epi64(swap, be, ae));
  const mask bneg = (an & ~swap) | (bn & swap);
  const mask sub = an ^ bn;
  // S shifted right by d: whole limbs first, then bits
  vec lost = K.zero;
  const vec v52 = _mm512_set1_epi64(52);
  for (int step = 0; step < N; ++step) {
    const mask m = _mm512_cmpge_epi64_mask(d, v52);
    if (!m) break;
    lost = _mm512_mask_or_epi64(lost, m, lost, S[0]);
#pragma GCC unroll 16
    for (int k = 0; k + 1 < N; ++k) S[k] = _mm512_mask_mov_epi64(S[k], m, S[k + 1]);
    S[N - 1] = _mm512_mask_mov_epi64(S[N - 1], m, K.zero);
    d = _mm512_mask_sub_epi64(d, m, d, v52);
  }
  lost = _mm512_or_si512(
      lost, _mm512_and_si512(S[0], _mm512_sub_epi64(_mm512_sllv_epi64(K.one, d), K.one)));
  const vec r = _mm512_sub_epi64(v52, d);
#pragma GCC unroll 16
  for (int k = 0; k + 1 < N; ++k)
    S[k] = _mm512_or_si512(_mm512_srlv_epi64(S[k], d),
                           _mm512_and_si512(_mm512_sllv_epi64(S[k + 1], r), K.m52));
  S[N - 1] = _mm512_srlv_epi64(S[N - 1], d);
  const mask lostm = nonzero(lost);
  // B + S, or B - S - (1 if bits fell off) as B + ~S + 1 - (1 if ...)
  const vec flip = _mm512_maskz_mov_epi64(sub, K.m52);
  vec z[N];
  vec carry = _mm512_maskz_mov_epi64(sub & ~lostm, K.one);
#pragma GCC unroll 16
  for (int k = 0; k < N; ++k) {
    z[k] = _mm512_add_epi64(_mm512_add_epi64(B[k], _mm512_xor_si512(S[k], flip)), carry);
    carry = _mm512_srli_epi64(z[k], 52);
    z[k] = _mm512_and_si512(z[k], K.m52);
  }
  // a sum that carried: one bit to the right (a difference always carries out)
  const mask addc = nonzero(carry) & ~sub;
  mask sticky = lostm | (addc & nonzero(_mm512_and_si512(z[0], K.one)));
#pragma GCC unroll 16
  for (int k = 0; k + 1 < N; ++k)
    z[k] = _mm512_mask_or_epi64(z[k], addc, _mm512_srli_epi64(z[k], 1),
                                _mm512_slli_epi64(_mm512_and_si512(z[k + 1], K.one), 51));
  z[N - 1] = _mm512_mask_or_epi64(z[N - 1], addc, _mm512_srli_epi64(z[N - 1], 1),
                                  _mm512_set1_epi64(static_cast<long long>(limb{1} << 51)));
  e = _mm512_mask_add_epi64(e, addc, e, K.one);
  // a difference that cancelled leading bits: to the left (a whole limb: irregular)
  irregular = ~nonzero(z[N - 1]);
  const vec lz = _mm512_sub_epi64(_mm512_lzcnt_epi64(z[N - 1]), _mm512_set1_epi64(12));
  const vec s = _mm512_maskz_mov_epi64(~irregular, lz);
  shift_left<N>(z, s, K);
  e = _mm512_sub_epi64(e, s);
  round_frame<N>(z, sticky, e, t, K);
  te = e;
  tn = bneg;
}

// The value in one lane.
V3 lane_value(const VP& v, int lane) {
  alignas(64) limb l[4][8];
  alignas(64) long long e[8];
#pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) _mm512_store_si512(l[k], v.l[k]);
  _mm512_store_si512(e, v.e);
  V3 r{};
  r.zero = (v.zero >> lane) & 1;
  r.neg = (v.neg >> lane) & 1;
  r.e = r.zero ? 0 : e[lane];
  const limb w[4] = {l[0][lane], l[1][lane], l[2][lane], l[3][lane]};
  from52(w, r.m);
  return r;
}

// Per-part data of one step: the two terms x1 y1 and x2 y2 of the part
// (re: x.re y.re - x.im y.im, im: x.re y.im + x.im y.re).
struct Terms {
  const VP* x1;
  const VP* y1;
  const VP* x2;
  const VP* y2;
  bool minus;
};

// The rounded term of one part, per lane: a zero (tz) or a value; lanes left
// to the one-at-a-time operations in `irregular`.
struct Term {
  vec l[4];
  vec e;
  mask neg = 0, zero = 0, irregular = 0;
};

ZM_INLINE void term(const Terms& tm, mask active, Term& t, const Consts& K) {
  const VP &x1 = *tm.x1, &y1 = *tm.y1, &x2 = *tm.x2, &y2 = *tm.y2;
  const mask n1 = x1.neg ^ y1.neg;
  const mask n2 = x2.neg ^ y2.neg ^ (tm.minus ? 0xff : 0);
  const mask t1 = active & ~x1.zero & ~y1.zero;
  const mask t2 = active & ~x2.zero & ~y2.zero;
#pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) t.l[k] = K.zero;
  t.e = K.zero;
  // no term: a zero, -0 only when both terms are
  const mask none = active & ~t1 & ~t2;
  t.zero = none;
  t.neg = none & n1 & n2;
  t.irregular = 0;
// one term
#pragma GCC unroll 16
  for (int which = 0; which < 2; ++which) {
    const mask m = which == 0 ? t1 & ~t2 : t2 & ~t1;
    if (!m) continue;
    vec u[4], ue;
    product(which == 0 ? x1 : x2, which == 0 ? y1 : y2, u, ue, K);
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) t.l[k] = _mm512_mask_mov_epi64(t.l[k], m, u[k]);
    t.e = _mm512_mask_mov_epi64(t.e, m, ue);
    t.neg = (t.neg & ~m) | (m & (which == 0 ? n1 : n2));
  }
  // two terms
  const mask both = t1 & t2;
  if (both) {
    vec p[8], q[8], pe, qe, u[4], ue;
    mask un, irr;
    mul_exact(x1, y1, p, pe, K);
    mul_exact(x2, y2, q, qe, K);
    add_round<8>(p, pe, n1, q, qe, n2, u, ue, un, irr, K);
    t.irregular |= both & irr;
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) t.l[k] = _mm512_mask_mov_epi64(t.l[k], both, u[k]);
    t.e = _mm512_mask_mov_epi64(t.e, both, ue);
    t.neg = (t.neg & ~both) | (both & un);
  }
}

// acc = acc -/+ t, or acc = t, for the lanes in `active`; returns the lanes
// left to the one-at-a-time operations.
ZM_INLINE mask accumulate(VP& acc, const Term& t, mask active, bool subtract, bool product_only,
                          const Consts& K) {
  mask irregular = t.irregular;
  const mask done = active & ~irregular;
  if (product_only) {
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) acc.l[k] = _mm512_mask_mov_epi64(acc.l[k], done, t.l[k]);
    acc.e = _mm512_mask_mov_epi64(acc.e, done, t.e);
    acc.neg = (acc.neg & ~done) | (done & t.neg);
    acc.zero = (acc.zero & ~done) | (done & t.zero);
    return irregular;
  }
  const mask tn = subtract ? static_cast<mask>(~t.neg) : t.neg;
  // a zero term leaves acc (a zero acc takes -0 only when both are)
  const mask tzero = done & t.zero;
  acc.neg = (acc.neg & ~(tzero & acc.zero)) | (tzero & acc.zero & acc.neg & tn);
  // a zero acc becomes t
  const mask take = done & ~t.zero & acc.zero;
#pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) acc.l[k] = _mm512_mask_mov_epi64(acc.l[k], take, t.l[k]);
  acc.e = _mm512_mask_mov_epi64(acc.e, take, t.e);
  acc.neg = (acc.neg & ~take) | (take & tn);
  acc.zero &= ~take;
  // both nonzero: the rounded sum
  const mask add = done & ~t.zero & ~take;
  if (add) {
    vec u[4], ue;
    mask un, irr;
    add_round<4>(acc.l, acc.e, acc.neg, t.l, t.e, tn, u, ue, un, irr, K);
    irregular |= add & irr;
    const mask put = add & ~irr;
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) acc.l[k] = _mm512_mask_mov_epi64(acc.l[k], put, u[k]);
    acc.e = _mm512_mask_mov_epi64(acc.e, put, ue);
    acc.neg = (acc.neg & ~put) | (put & un);
  }
  return irregular;
}

// Element idx of a part in all eight lanes.
ZM_INLINE VP broadcast(const Matrix::Part& q, int idx) {
  VP v;
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) v.l[k] = _mm512_set1_epi64(static_cast<long long>(q.l[k][idx]));
  v.e = _mm512_set1_epi64(q.e[idx]);
  v.neg = q.neg[idx] ? 0xff : 0;
  v.zero = q.zero[idx] ? 0xff : 0;
  return v;
}

}  // namespace

void sum_rows(const Rows& r, const Arith& ar) {
  const Consts K(static_cast<int>(ar.prec()));
  const core::Cut& cut = ar.cut();
  for (int b = 0; b < r.nrows; b += 8) {
    const int lanes = std::min(8, r.nrows - b);
    int count[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int most = 0;
    for (int q = 0; q < lanes; ++q) {
      const int i = b + q + 1;
      count[q] = r.product ? 1 : (r.ragged ? std::min(i, r.cap) - 1 : r.cap);
      most = std::max(most, count[q]);
    }
    const int acc_idx = r.acc0 + b;
    const mask valid = static_cast<mask>((1u << lanes) - 1);
    // acc stays in the lanes from the first step to the last
    VP acc[2] = {load(r.acc->p[0], acc_idx, valid), load(r.acc->p[1], acc_idx, valid)};
    for (int k = 0; k < most; ++k) {
      mask active = 0;
      for (int q = 0; q < lanes; ++q)
        if (k < count[q]) active |= static_cast<mask>(1u << q);
      const int x_idx = r.x0 + b + k * r.xs;
      const int y_idx = r.y0 + k * r.ys;
      // y may be a row of this batch (done by now): its value from the lanes
      if (r.y == r.acc && y_idx >= acc_idx && y_idx < acc_idx + lanes)
        for (int part = 0; part < 2; ++part) store(r.acc->p[part], acc_idx, acc[part], valid, K);
      const VP yv[2] = {broadcast(r.y->p[0], y_idx), broadcast(r.y->p[1], y_idx)};
      const VP xv[2] = {load(r.x->p[0], x_idx, active), load(r.x->p[1], x_idx, active)};
      const Terms terms[2] = {{&xv[0], &yv[0], &xv[1], &yv[1], true},
                              {&xv[0], &yv[1], &xv[1], &yv[0], false}};
      // both parts' terms, then both sums: two chains side by side
      Term t[2];
      term(terms[0], active, t[0], K);
      term(terms[1], active, t[1], K);
      mask irregular[2];
      for (int part = 0; part < 2; ++part)
        irregular[part] = accumulate(acc[part], t[part], active, r.subtract, r.product, K);
      if (!(irregular[0] | irregular[1])) continue;
      // The lanes left over keep their values from before the step: they are
      // done one at a time in memory, and all lanes read back.
      for (int part = 0; part < 2; ++part) store(r.acc->p[part], acc_idx, acc[part], valid, K);
      for (int part = 0; part < 2; ++part) {
        for (int lane = 0; lane < lanes; ++lane) {
          if (!(irregular[part] & (1u << lane))) continue;
          const V3 ys[2] = {r.y->part(0, y_idx), r.y->part(1, y_idx)};
          // x from the lanes read before this step (x may be acc)
          const V3 x1 = lane_value(xv[0], lane), x2 = lane_value(xv[1], lane);
          const V3& y1 = part == 0 ? ys[0] : ys[1];
          const V3& y2 = part == 0 ? ys[1] : ys[0];
          const V3 p = core::product_part(x1, y1, x2, y2, terms[part].minus, cut);
          V3 a = r.acc->part(part, acc_idx + lane);
          if (r.product)
            a = p;
          else
            core::add_to(a, p, r.subtract, cut);
          r.acc->set_part(part, acc_idx + lane, a);
        }
      }
      for (int part = 0; part < 2; ++part) acc[part] = load(r.acc->p[part], acc_idx, valid);
    }
    for (int part = 0; part < 2; ++part) store(r.acc->p[part], acc_idx, acc[part], valid, K);
  }
}

void products(const Matrix& x, int x0, const Matrix& y, int y0, int count, V3* out,
              const Arith& ar) {
  const Consts K(static_cast<int>(ar.prec()));
  for (int b = 0; b < count; b += 8) {
    const int lanes = std::min(8, count - b);
    const mask valid = static_cast<mask>((1u << lanes) - 1);
    const VP xv[2] = {load(x.p[0], x0 + b, valid), load(x.p[1], x0 + b, valid)};
    const VP yv[2] = {load(y.p[0], y0 + b, valid), load(y.p[1], y0 + b, valid)};
    const Terms terms[2] = {{&xv[0], &yv[0], &xv[1], &yv[1], true},
                            {&xv[0], &yv[1], &xv[1], &yv[0], false}};
    for (int part = 0; part < 2; ++part) {
      Term t;
      term(terms[part], valid, t, K);
      alignas(64) limb l[4][8];
      alignas(64) long long e[8];
      for (int k = 0; k < 4; ++k) _mm512_store_si512(l[k], t.l[k]);
      _mm512_store_si512(e, t.e);
      for (int lane = 0; lane < lanes; ++lane) {
        V3& v = out[2 * (b + lane) + part];
        if (t.irregular & (1u << lane)) {
          const V3 x1 = lane_value(xv[0], lane), x2 = lane_value(xv[1], lane);
          const V3 y1 = lane_value(yv[part == 0 ? 0 : 1], lane),
                   y2 = lane_value(yv[part == 0 ? 1 : 0], lane);
          v = core::product_part(x1, y1, x2, y2, terms[part].minus, ar.cut());
          continue;
        }
        v.zero = (t.zero >> lane) & 1;
        v.neg = (t.neg >> lane) & 1;
        v.e = v.zero ? 0 : e[lane];
        const limb w[4] = {l[0][lane], l[1][lane], l[2][lane], l[3][lane]};
        from52(w, v.m);
      }
    }
  }
}

}  // namespace vardolin::model::zm::lanes
#pragma GCC diagnostic pop
#pragma GCC pop_options
