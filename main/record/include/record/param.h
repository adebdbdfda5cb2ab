// The parameter record of a run, the records shared by the subsystems, the
// fields of the parameter file and the default values.
#pragma once
#include <complex>
#include <span>
#include <string_view>

#include "rt/runtime.h"

using cplx = std::complex<double>;

// One run's parameters: the 31 values of "Vardolin.inc" over their defaults,
// the derived island geometry, the settings the file does not set, and the
// energy grid with the dielectric functions on it. Units: eV, nm, rad, K.
struct param_type {
  double energy_min = 0;
  double energy_max = 0;
  double angle = 0;
  double field_phi = 0;
  double field_theta = 0;
  rt::Text<1> polarization;
  rt::Text<10> geometry;
  rt::Text<10> island_material;
  rt::Text<10> substrate_material;
  rt::Text<10> coating_material;
  rt::Text<20> mean_free_path;
  bool surface_effects = false;
  double temperature = 0;
  double radius_par = 0;
  double radius_perp = 0;
  double radius_perp2 = 0;
  double radius_base = 0;
  double xi0 = 0;
  double foci_distance = 0;
  double truncation = 0;
  double truncation_height = 0;
  bool truncated_above = false;
  rt::Text<10> island_type;
  double coating_thickness = 0;
  double island_volume = 0;
  double shape_ratio = 0;
  double mean_thickness = 0;
  rt::Text<15> network;
  double coverage = 0;
  double density = 0;
  double lattice_constant = 0;
  rt::Text<10> interaction;
  rt::Text<200> dielectric_dir;
  rt::Text<200> result_file;
  rt::Text<20> fresnel;
  rt::Text<4> out;
  rt::Text<200> exp_file;
  bool compare_exp = false;
  bool write_multipoles = false;
  bool write_polarizability = false;
  rt::Text<10> bound;
  double energy_pot = 0;
  int n_energy = 0;
  int n_lattice = 0;
  int Mpole_order = 0;
  rt::Text<20> integration;
  int n_gauleg = 0;
  int quad_limit = 0;
  double quad_epsabs = 0;
  double quad_epsrel = 0;
  double solver_tol = 0;
  double eps_ambient = 0;
  double hbar = 0;
  double c_light = 0;
  rt::FArray<double, 1> energy;           // (1:n_energy)
  rt::FArray<cplx, 1> eps_island;         // (1:n_energy)
  rt::FArray<cplx, 1> eps_substrate;      // (1:n_energy)
  rt::FArray<cplx, 1> eps_coating;        // (1:n_energy), "coated" model only
};

// Integrals over the truncated island surface for one pair of multipole
// orders and one azimuthal order.
struct int_X_type {
  double pp = 0;
  double q_img = 0;
  double dq_img = 0;
  double p_img = 0;
  double dp_img = 0;
};

// Normalised spheroidal functions and their derivatives at the island surface.
struct int_Z_type {
  double p = 0;
  double dp = 0;
  double q = 0;
  double dq = 0;
};

// The four surface coefficients of the film at one photon energy.
struct surf_coef_type {
  cplx c1{};
  cplx c2{};
  cplx c3{};
  cplx c4{};
};

// The fields of "Vardolin.inc" in the order of its lines: line k sets the
// field named param_file_fields()[k - 1].
std::span<const std::string_view> param_file_fields();

// A field of "Vardolin.inc" that takes one of a few keywords. The value read
// is compared with each keyword as a blank-padded text, case-sensitive, with
// leading blanks counting: "DR" followed by blanks is "DR", while "dr" and
// " DR" are not. With `refused` set, any other value stops the program as
// soon as the file is read, with a message naming the field, its line, the
// value and the keywords; without it (`bound`), another value only costs the
// optional output that the field chooses.
struct keyword_field {
  std::string_view name;                        // the field of param_type
  int line;                                     // its line in "Vardolin.inc"
  std::span<const std::string_view> accepted;   // the keywords
  bool refused;
};
// Every keyword field, in the order of the file's lines.
std::span<const keyword_field> keyword_fields();

// The values a run starts from before the parameter file is read: every field
// the file sets, and the settings it does not set (temperature, integration
// limits and tolerances, ambient medium, physical constants). The built-in
// directory of the material tables is the installed one beside the program
// when there is one, else the source tree's.
void set_default_values(param_type& param);
