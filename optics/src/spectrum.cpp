// Reflectance, transmittance, absorbance and differential spectra of the
// substrate carrying the island film, over the photon-energy grid: the
// dispatcher and the four formula families (sheet formulas with first-order
// or all coefficients, the invariant formulas, the thin-layer formula).
#include <cmath>
#include <numbers>
#include <string>

#include "optics_internal.h"
#include "rt/runtime.h"

namespace vardolin::optics {

namespace {

constexpr double pi = std::numbers::pi;
const cplx I(0.0, 1.0);

// Geometry of incidence, formed once per call of a formula routine.
struct Frame {
  // These hold the ambient permittivity, taken as real, and its root, then the cosine and sine of
  // the angle of incidence.
  cplx ea, n_a;
  double C, S;
};

Frame frame_of(const param_type& param) {
  const cplx ea(param.eps_ambient, 0.0);
  return {ea, csqrt_optics(ea), std::cos(param.angle), std::sin(param.angle)};
}

// The quantities of one photon energy: q = k0 R, the substrate index, the
// complex sine and cosine of the angle of refraction.
struct Energy {
  double q;
  cplx es, n_s, st, ct;
};

Energy energy_frame(const param_type& param, const Frame& f, int i) {
  // ct stays zero here; each caller sets it with cos_refraction, after any total-reflection check.
  Energy e;
  // The photon energy divided by hbar·c is the vacuum wavenumber, which is then multiplied by
  // radius_perp.
  e.q = param.energy(i) * param.radius_perp / (param.c_light * param.hbar);
  e.es = param.eps_substrate(i);
  e.n_s = csqrt_optics(e.es);
  // Snell's law with complex indices; a real part of st above 1 is what the callers report as
  // total reflection.
  e.st = f.S * f.n_a / e.n_s;
  return e;
}

// 1 - st^2 by components, so that a real st gives a zero imaginary part of
// negative sign, then its root.
cplx cos_refraction(cplx st) {
  const double a = st.real(), b = st.imag();
  // For example, st = 0.5 gives 0.75 under the root and ct ≈ 0.866, while st = 1.2 gives -0.44 and
  // ct ≈ 0.663i.
  return csqrt_optics(cplx(1.0 - (a * a - b * b), -2.0 * a * b));
}

// This only reports the energy; the spectrum value at that energy is still computed.
void total_reflection_lines(const param_type& param, int i, const char* routine) {
  rt::list_write({"Total reflection at : ", param.energy(i), " eV !"});
  rt::list_write({std::string("(subroutine : ") + routine + ")"});
}

// The warning that a transmission or absorption formula holds only for a
// non-absorbing substrate above total reflection.
void validity_box(std::size_t hyphens, const char* routine, const char* what) {
  warning_box(routine,
              {std::string(" The ") + what + " coefficient is only valid for",
               " non-absorbing substrate above the total reflection"},
              hyphens);
}

// This is the squared modulus, not the modulus.
double norm2(cplx z) { return std::norm(z); }

// Sheet formulas: reflection (transmission == false) or transmission
// amplitudes of the film and of the bare substrate; kappa_on adds c4. The
// differential quantity when `differential`, else the reflectance or the
// transmittance.
void constitutive(rt::FArray<double, 1>& spectrum, const rt::FArray<surf_coef_type, 1>& surf_coef,
                  const param_type& param, bool transmission, bool differential, bool kappa_on,
                  const char* routine) {
  // The warning is printed once per call and only for transmission; its rule is 57 hyphens wide
  // for the all-coefficient variant and 52 otherwise.
  if (transmission) validity_box(kappa_on ? 57 : 52, routine, "transmission");
  const Frame f = frame_of(param);
  const Polarization pol = param.mode.polarization;
  for (int i = 1; i <= param.n_energy; ++i) {
    Energy e = energy_frame(param, f, i);
    const surf_coef_type& c = surf_coef(i);
    // Total reflection is reported only for transmission, and the value at that energy is still
    // computed.
    if (transmission && e.st.real() > 1.0) total_reflection_lines(param, i, routine);
    e.ct = cos_refraction(e.st);
    const double q = e.q;
    // c4 enters only through kappa = q²·c4, so without kappa_on the amplitudes use only c1 and,
    // for p, c2.
    const cplx kappa = kappa_on ? q * q * c.c4 : cplx(0.0, 0.0);
    cplx r, t, r0, t0;
    if (pol == Polarization::s) {
      // With c1 = 0 and kappa = 0 these reduce to r0 and t0, so every differential value is 0.
      const cplx den = (1.0 + kappa) * f.n_a * f.C + (1.0 - kappa) * e.n_s * e.ct - I * q * c.c1;
      r = ((1.0 + kappa) * f.n_a * f.C - (1.0 - kappa) * e.n_s * e.ct + I * q * c.c1) / den;
      t = 2.0 * f.n_a * f.C / den;
      r0 = (f.n_a * f.C - e.n_s * e.ct) / (f.n_a * f.C + e.n_s * e.ct);
      t0 = 2.0 * f.n_a * f.C / (f.n_a * f.C + e.n_s * e.ct);
    } else {
      const double S2 = f.S * f.S;
      // P and V vanish at normal incidence (S = 0), which leaves c1 and kappa as the only film
      // terms for p.
      const cplx P = f.ea * q * q * c.c1 * c.c2 * S2 / 4.0;
      const cplx V = f.ea * c.c2 * f.n_a * e.n_s * S2;
      const cplx Fm = e.n_s * f.C - f.n_a * e.ct;
      const cplx Fp = e.n_s * f.C + f.n_a * e.ct;
      const cplx den = (1.0 - kappa) * e.n_s * f.C + (1.0 + kappa) * f.n_a * e.ct - P * Fp -
                       I * q * (c.c1 * f.C * e.ct + V);
      r = ((1.0 - kappa) * e.n_s * f.C - (1.0 + kappa) * f.n_a * e.ct - P * Fm -
           I * q * (c.c1 * f.C * e.ct - V)) /
          den;
      t = 2.0 * f.n_a * f.C * (1.0 + P) / den;
      r0 = Fm / Fp;
      t0 = 2.0 * f.n_a * f.C / Fp;
    }
    // Differential values are |r/r0|² - 1 or |t/t0|² - 1, so |r|² = 0.0404 against R0 = 0.04 gives
    // 0.01. For s at normal incidence with n_a = 1 and n_s = 1.5, r0 = -0.2 and t0 = 0.8. That
    // gives R0 = 0.04 and T0 = 1.5·0.64 = 0.96, which add to 1.
    if (!transmission)
      spectrum(i) = differential ? norm2(r / r0) - 1.0 : norm2(r);
    else
      spectrum(i) = differential ? norm2(t / t0) - 1.0 : (e.n_s * e.ct / f.n_a).real() / f.C * norm2(t);
  }
}

// Fresnel combinations of the bare substrate in the invariant formulas.
void fresnel_pair(Polarization pol, const Frame& f, const Energy& e, cplx& Fm, cplx& Fp) {
  if (pol == Polarization::s) {
    Fm = f.n_a * f.C - e.n_s * e.ct;
    Fp = f.n_a * f.C + e.n_s * e.ct;
  } else {
    Fm = e.n_s * f.C - f.n_a * e.ct;
    Fp = e.n_s * f.C + f.n_a * e.ct;
  }
}

// Denominator of the invariant transmission and absorbance, p polarisation.
cplx denominator_p(const invariant_type& v, const Frame& f, const Energy& e, cplx Fp) {
  const double S2 = f.S * f.S;
  const cplx G = 2.0 * (v.I3.real() - S2 * v.I2.real() * f.ea);
  const cplx H = f.C * f.C * e.es - f.ea * e.ct * e.ct;
  const cplx M = norm2(v.I1) * S2 * S2 * f.ea / e.es - G * H;
  return Fp * Fp - 2.0 * e.q * v.I1.imag() * S2 * (f.n_a / e.n_s) * Fp + e.q * e.q * M;
}

// R, T and A are plain values; only DR and DT are taken relative to the bare substrate.
bool is_differential(Quantity q) { return q == Quantity::DR || q == Quantity::DT; }

}  // namespace

// The root is built from the components. For a > 0 the real part is sqrt((a+g)/2); otherwise the
// imaginary part is sqrt((g-a)/2) with the sign of b. The other part follows as b over twice the
// first, so the real part is never below zero and no branch divides by zero. For example, 3 + 4i
// gives 2 + i, -4 gives 2i, and zero returns zero.
cplx csqrt_optics(cplx z) {
  const double a = z.real(), b = z.imag();
  const double g = std::abs(z);
  if (g == 0.0) return cplx(0.0, 0.0);
  if (a > 0.0) {
    const double re = std::sqrt((a + g) / 2.0);
    return cplx(re, b / (2.0 * re));
  }
  double im = std::sqrt((g - a) / 2.0);
  if (b < 0.0) im = -im;
  return cplx(b / (2.0 * im), im);
}

// The four entry points differ only in the transmission and kappa_on flags passed to constitutive;
// the routine name appears in its messages.
void diff_ref_coef_constitutive(rt::FArray<double, 1>& spectrum,
                                const rt::FArray<surf_coef_type, 1>& surf_coef,
                                const param_type& param, Quantity quantity) {
  constitutive(spectrum, surf_coef, param, false, is_differential(quantity), false, "diff_ref_coef_constitutive");
}

void diff_tran_coef_constitutive(rt::FArray<double, 1>& spectrum,
                                 const rt::FArray<surf_coef_type, 1>& surf_coef,
                                 const param_type& param, Quantity quantity) {
  constitutive(spectrum, surf_coef, param, true, is_differential(quantity), false, "diff_tran_coef_constitutive");
}

void diff_ref_coef_constitutive_all(rt::FArray<double, 1>& spectrum,
                                    const rt::FArray<surf_coef_type, 1>& surf_coef,
                                    const param_type& param, Quantity quantity) {
  constitutive(spectrum, surf_coef, param, false, is_differential(quantity), true, "diff_ref_coef_constitutive_all");
}

void diff_tran_coef_constitutive_all(rt::FArray<double, 1>& spectrum,
                                     const rt::FArray<surf_coef_type, 1>& surf_coef,
                                     const param_type& param, Quantity quantity) {
  constitutive(spectrum, surf_coef, param, true, is_differential(quantity), true, "diff_tran_coef_constitutive_all");
}

// Per energy, these combine the four coefficients. es - ea is a divisor in I2, I3 and I4, so the
// substrate must differ from the ambient. I4 is real: it is the imaginary part of c1/(es - ea).
void coef_invariants(rt::FArray<invariant_type, 1>& invariants,
                     const rt::FArray<surf_coef_type, 1>& surf_coef, const param_type& param) {
  const cplx ea(param.eps_ambient, 0.0);
  for (int i = 1; i <= param.n_energy; ++i) {
    const cplx es = param.eps_substrate(i);
    const surf_coef_type& c = surf_coef(i);
    invariant_type& v = invariants(i);
    v.I1 = c.c1 - ea * es * c.c2;
    v.I2 = c.c3 - c.c1 * c.c2 * (ea + es) / (2.0 * (es - ea));
    v.I3 = c.c4 - c.c1 * c.c1 / (2.0 * (es - ea));
    v.I4 = (c.c1 / (es - ea)).imag();
  }
}

void diff_ref_coef_invariants(rt::FArray<double, 1>& spectrum,
                              const rt::FArray<invariant_type, 1>& invariants,
                              const param_type& param, Quantity quantity) {
  const Frame f = frame_of(param);
  const Polarization pol = param.mode.polarization;
  const double S2 = f.S * f.S;
  for (int i = 1; i <= param.n_energy; ++i) {
    const invariant_type& v = invariants(i);
    Energy e = energy_frame(param, f, i);
    e.ct = cos_refraction(e.st);
    const double q = e.q;
    cplx Fm, Fp;
    fresnel_pair(pol, f, e, Fm, Fp);
    // With a real n_a the exponent is real. I4 = 0 gives X = 1, and q = 0.1, I4 = 0.05, C = n_a =
    // 1 give X = e^0.02 ≈ 1.0202.
    const cplx X = std::exp(4.0 * q * v.I4 * f.C * f.n_a);
    double R;
    if (pol == Polarization::s) {
      const cplx nsct = e.n_s * e.ct;
      const cplx E = 2.0 * q * q * v.I3.real() * (f.C * f.C * f.n_a * f.n_a - norm2(nsct));
      const cplx F = 4.0 * q * q * v.I3.imag() * f.C * nsct.imag() * f.n_a;
      // With I3 = 0, E and F vanish and R = X·|Fm/Fp|², so DR = X - 1.
      R = (X * (norm2(Fm) + E - F) / (norm2(Fp) + E + F)).real();
    } else {
      const cplx Z = v.I1 * f.n_a / e.n_s;
      const cplx E = 2.0 * q * q * (f.C * f.C * norm2(e.n_s) - f.n_a * f.n_a * norm2(e.ct)) *
                     (v.I3.real() - v.I2.real() * S2 * f.n_a * f.n_a);
      const cplx F = 4.0 * q * q * f.C * (f.n_a * std::conj(e.n_s) * e.ct).imag() *
                     (v.I3.imag() - v.I2.imag() * S2 * f.n_a * f.n_a);
      // For p the I1 term shifts Fm by -i q S² Z and Fp by +i q S² Z inside the moduli, and I2
      // enters only together with I3 in E and F.
      R = (X * (norm2(Fm - I * q * S2 * Z) - E + F) / (norm2(Fp + I * q * S2 * Z) - E - F)).real();
    }
    // R0 is the bare reflectance; only the differential output uses it.
    const double R0 = norm2(Fm / Fp);
    spectrum(i) = is_differential(quantity) ? R / R0 - 1.0 : R;
  }
}

void diff_tran_coef_invariants(rt::FArray<double, 1>& spectrum,
                               const rt::FArray<invariant_type, 1>& invariants,
                               const param_type& param, Quantity quantity) {
  validity_box(52, "diff_tran_coef_invariants", "transmission");
  const Frame f = frame_of(param);
  const Polarization pol = param.mode.polarization;
  for (int i = 1; i <= param.n_energy; ++i) {
    const invariant_type& v = invariants(i);
    Energy e = energy_frame(param, f, i);
    if (e.st.real() > 1.0) total_reflection_lines(param, i, "diff_tran_coef_invariants");
    e.ct = cos_refraction(e.st);
    const double q = e.q;
    cplx Fm, Fp;
    fresnel_pair(pol, f, e, Fm, Fp);
    const cplx X = std::exp(2.0 * q * v.I4 * (f.n_a * f.C - e.n_s * e.ct));
    // W is the numerator both of the transmission and of its bare value T0 = Re(W)/|Fp|². At
    // normal incidence with n_a = 1 and n_s = 1.5 that is 6/6.25 = 0.96.
    const cplx W = 4.0 * f.C * f.n_a * e.n_s * e.ct;
    const cplx D = pol == Polarization::s ? Fp * Fp - 2.0 * q * q * v.I3.real() * (e.es - f.ea)
                                 : denominator_p(v, f, e, Fp);
    // With every invariant zero, X = 1 and D = Fp², so T equals T0 wherever Fp is real.
    const double T = (X * W / D).real();
    const double T0 = 4.0 * f.C * (f.n_a * e.n_s * e.ct).real() / norm2(Fp);
    spectrum(i) = is_differential(quantity) ? T / T0 - 1.0 : T;
  }
}

// For s polarisation the absorbed fraction of the sheet is, to first order,
// 4 q C n_a Im(c1)/|Fp|^2, with Im(c1) = I4*(es - ea) on a non-absorbing
// substrate; the denominator is the s denominator of the transmission.
void Absorp_coef_invariants(rt::FArray<double, 1>& spectrum,
                            const rt::FArray<invariant_type, 1>& invariants,
                            const param_type& param) {
  validity_box(52, "Absorp_coef_invariants", "absorption");
  const Frame f = frame_of(param);
  const Polarization pol = param.mode.polarization;
  const double S2 = f.S * f.S;
  for (int i = 1; i <= param.n_energy; ++i) {
    const invariant_type& v = invariants(i);
    Energy e = energy_frame(param, f, i);
    if (e.st.real() > 1.0) total_reflection_lines(param, i, "Absorp_coef_invariants");
    e.ct = cos_refraction(e.st);
    const double q = e.q;
    cplx Fm, Fp;
    fresnel_pair(pol, f, e, Fm, Fp);
    const cplx X = std::exp(2.0 * q * v.I4 * (f.n_a * f.C - e.n_s * e.ct));
    const cplx delta = e.es - f.ea;
    cplx W, D;
    if (pol == Polarization::s) {
      W = 4.0 * q * f.C * f.n_a * v.I4 * delta;
      D = Fp * Fp - 2.0 * q * q * v.I3.real() * delta;
    } else {
      // For p, the absorbed part gathers I4·delta and Im(I1), plus a correction of order q in
      // their product; the denominator is the p one of the transmission.
      const cplx ct2 = e.ct * e.ct;
      const cplx Q = v.I4 * (ct2 + S2) * delta - v.I1.imag() * S2 +
                     v.I4 * delta * (v.I4 * delta - v.I1.imag()) * S2 * (2.0 * q / e.n_s) * ct2;
      W = 4.0 * q * f.C * f.n_a * Q;
      D = denominator_p(v, f, e, Fp);
    }
    // There is no differential form here: no quantity is taken, and the value is the real part of
    // X·W/D.
    spectrum(i) = (X * W / D).real();
  }
}

// The first-order differential reflectance uses c1 and, for p, also c2; c3 and c4 are not used.
// Since x = q/2π, K = 4·q·C·n_a with q as in energy_frame. es must differ from ea, and for p ea·S²
// must differ from es·C².
void diff_ref_coef_aspnes(rt::FArray<double, 1>& spectrum,
                          const rt::FArray<surf_coef_type, 1>& surf_coef, const param_type& param) {
  const Frame f = frame_of(param);
  const Polarization pol = param.mode.polarization;
  const double S2 = f.S * f.S, C2 = f.C * f.C;
  for (int i = 1; i <= param.n_energy; ++i) {
    const double x = param.energy(i) * param.radius_perp / (param.hbar * 2.0 * pi * param.c_light);
    const cplx es = param.eps_substrate(i);
    const surf_coef_type& c = surf_coef(i);
    const cplx K = 8.0 * pi * x * f.C * f.n_a;
    if (pol == Polarization::s)
      spectrum(i) = (K * c.c1 / (es - f.ea)).imag();
    else
      spectrum(i) = (K * (c.c1 * (es - f.ea * S2) - c.c2 * f.ea * es * es * S2) /
                     ((f.ea - es) * (f.ea * S2 - es * C2)))
                        .imag();
  }
}

// Dispatches on the Fresnel family and the output quantity; every branch fills spectrum for all
// energies.
void diff_ref_coef(rt::FArray<double, 1>& spectrum, const rt::FArray<surf_coef_type, 1>& surf_coef,
                   const param_type& param) {
  const int nE = param.n_energy;
  const Quantity out = param.mode.out;
  // R and DR go to the reflection routines and T and DT to the transmission ones. A is handled on
  // its own in each family except the Aspnes one, which always gives the differential reflectance.
  const bool reflection = out == Quantity::DR || out == Quantity::R;
  switch (param.mode.fresnel) {
    case Fresnel::constitutive:
    case Fresnel::constitutive_all: {
      const bool all = param.mode.fresnel == Fresnel::constitutive_all;
      // Both names of each pair share one signature, so the conditional yields a single function
      // pointer.
      auto Rr = all ? diff_ref_coef_constitutive_all : diff_ref_coef_constitutive;
      auto Tr = all ? diff_tran_coef_constitutive_all : diff_tran_coef_constitutive;
      if (out != Quantity::A) {
        (reflection ? Rr : Tr)(spectrum, surf_coef, param, out);
        break;
      }
      // The absorbance: what the film neither reflects nor transmits.
      rt::FArray<double, 1> spectrum_R({{{1, nE}}});
      Rr(spectrum_R, surf_coef, param, Quantity::R);
      Tr(spectrum, surf_coef, param, Quantity::T);
      for (int i = 1; i <= nE; ++i) spectrum(i) = 1.0 - spectrum_R(i) - spectrum(i);
      break;
    }
    case Fresnel::invariants: {
      rt::FArray<invariant_type, 1> invariants({{{1, nE}}});
      coef_invariants(invariants, surf_coef, param);
      if (out == Quantity::A)
        Absorp_coef_invariants(spectrum, invariants, param);
      else if (reflection)
        diff_ref_coef_invariants(spectrum, invariants, param, out);
      else
        diff_tran_coef_invariants(spectrum, invariants, param, out);
      break;
    }
    case Fresnel::aspnes:
      // The warning is printed whatever quantity was asked for.
      warning_box("diff_ref_coef_aspnes", {" Apsnes formulas only valid for differential reflectivity !"});
      diff_ref_coef_aspnes(spectrum, surf_coef, param);
      break;
  }
}

}  // namespace vardolin::optics
