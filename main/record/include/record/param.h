// The parameter record of a run, the records shared by the subsystems, the
// fields of the parameter file and the default values.
#pragma once
#include <complex>
#include <span>
#include <string_view>

#include "rt/runtime.h"

namespace vardolin::record {

using cplx = std::complex<double>;

// The keyword fields of the parameter file as the routines use them: each
// enumerator stands for the keyword of its name, in the order of the field's
// list in keyword_fields().
enum class Polarization { p, s };
enum class Geometry { island, Yamaguchi, coated };
enum class Correction { none, finite_size, A_parameter, manual, s_only, tau };  // mean_free_path
enum class Network { square, hexagonal, MFT, RPT };
enum class Interaction { none, dipole, quadrupole };
enum class Fresnel { constitutive, constitutive_all, invariants, aspnes };
enum class Quantity { R, T, A, DR, DT };                                        // out
enum class Bound { none, Pot, other };  // other: any other text, which only skips the map
enum class Integration { quadpack, gauleg };

// The keyword fields of a run parsed once, right after the file is read; the
// texts stay in the record for the messages and the results header.
struct run_modes {
  Polarization polarization = Polarization::p;
  Geometry geometry = Geometry::island;
  Correction mean_free_path = Correction::none;
  Network network = Network::square;
  Interaction interaction = Interaction::none;
  Fresnel fresnel = Fresnel::constitutive;
  Quantity out = Quantity::DR;
  Bound bound = Bound::none;
  Integration integration = Integration::quadpack;
};

// One run's parameters: the 31 values of "Vardolin.inc" over their defaults,
// the derived island geometry, the settings the file does not set, and the
// energy grid with the dielectric functions on it. Units: eV, nm, rad, K.
// The derivation (derive_geometry) sets radius_base, xi0, foci_distance,
// abs_truncation, truncation_height, truncated_above, island_type,
// island_volume, shape_ratio, mean_thickness and density, and rewrites
// coverage and lattice_constant. After the materials only the run loop
// writes the record: energy_pot moves to the grid energy of the potential
// map, eps_coating is filled for "coated", and the dipole models get the
// interaction "dipole" for "quadrupole"; every step reads it only.
struct param_type {
  double energy_min = 0;                 // first photon energy of the grid (eV)
  double energy_max = 0;                 // last photon energy of the grid (eV)
  double angle = 0;                      // angle of incidence of the light (rad)
  double field_phi = 0;                  // azimuth of the island's uniform exciting field (rad)
  double field_theta = 0;                // polar angle of that field from the substrate normal (rad)
  rt::Text<1> polarization;              // polarisation of the light: "s" or "p"
  rt::Text<10> geometry;                 // island model: "island", "Yamaguchi" or "coated"
  rt::Text<10> island_material;          // base name of the island material's dielectric table
  rt::Text<10> substrate_material;       // base name of the substrate's dielectric table
  rt::Text<10> coating_material;         // base name of the coating shell's table ("coated")
  rt::Text<20> mean_free_path;           // finite-size correction of the island metal
  bool surface_effects = false;          // adds the surface term of the finite-size correction
  double temperature = 0;                // temperature of the finite-size correction (K)
  double radius_par = 0;                 // radius of the spheroid parallel to the substrate (nm)
  double radius_perp = 0;                // radius along the substrate normal (nm); the length unit R
  double radius_base = 0;                // largest radius of the island parallel to the substrate (nm)
  double xi0 = 0;                        // radial spheroidal coordinate of the island surface
  double foci_distance = 0;              // half the distance between the foci (nm)
  double truncation = 0;                 // truncation ratio t as read (-1 to 1): plane t*radius_perp below the centre
  double abs_truncation = 0;             // |t|: distance of the plane from the centre in units of radius_perp
  double truncation_height = 0;          // height t*radius_perp of the centre above the plane, signed (nm)
  bool truncated_above = false;          // the centre lies on or above the plane (t of 0 or more)
  rt::Text<10> island_type;              // "oblate" or "prolate"
  double coating_thickness = 0;          // thickness of the coating shell, "coated" (nm)
  double island_volume = 0;              // volume of the truncated spheroid (nm^3)
  double shape_ratio = 0;                // width 2*radius_base over height (1 + t)*radius_perp of the island
  double mean_thickness = 0;             // island volume per unit area (nm)
  rt::Text<15> network;                  // island arrangement: "square", "hexagonal", "MFT" or "RPT"
  double coverage = 0;                   // fraction of the substrate covered by the islands
  double density = 0;                    // islands per unit area (nm^-2)
  double lattice_constant = 0;           // island-island distance (nm)
  rt::Text<10> interaction;              // island-island interaction: "none", "dipole" or "quadrupole"
  rt::Text<200> dielectric_dir;          // directory of the dielectric tables and of "Finite_Size"
  rt::Text<200> result_file;             // base name of the results file
  rt::Text<20> fresnel;                  // family of thin-film formulas of the spectrum
  rt::Text<4> out;                       // quantity computed: "R", "T", "A", "DR" or "DT"
  rt::Text<200> exp_file;                // base name of the measured spectrum
  bool compare_exp = false;              // compare with the measured spectrum
  bool write_multipoles = false;         // write the multipole table
  bool write_polarizability = false;     // write the polarizability table
  rt::Text<10> bound;                    // extra result at one photon energy: "none" or "Pot" (potential map)
  double energy_pot = 0;                 // photon energy of the potential map (eV)
  int n_energy = 0;                      // number of photon energies of the grid
  int n_lattice = 0;                     // half-width of the lattice sums, multiplier of the radial limit
  int Mpole_order = 0;                   // highest multipole order M (2M unknowns per azimuthal order)
  rt::Text<20> integration;              // method of the truncation integrals: "quadpack" or "gauleg"
  int n_gauleg = 0;                      // node count of every fixed Gauss-Legendre rule
  int quad_limit = 0;                    // subinterval limit of the adaptive quadrature
  double quad_epsabs = 0;                // absolute accuracy of the adaptive quadrature
  double quad_epsrel = 0;                // relative accuracy of the adaptive quadrature
  double solver_tol = 0;                 // relative residual tolerance of the linear solver
  double eps_ambient = 0;                // dielectric constant of the ambient medium (real)
  double hbar = 0;                       // reduced Planck constant (eV s)
  double c_light = 0;                    // speed of light (nm/s)
  rt::FArray<double, 1> energy;          // photon-energy grid (1:n_energy) (eV)
  rt::FArray<cplx, 1> eps_island;        // island material's dielectric function on the grid
  rt::FArray<cplx, 1> eps_substrate;     // substrate's dielectric function on the grid
  rt::FArray<cplx, 1> eps_coating;       // coating shell's dielectric function on the grid, "coated" only
  run_modes mode;                        // the keyword texts above, parsed (parse_modes)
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

// Parses the keyword texts of `param` into param.mode. A text of `bound`
// outside its list is Bound::other; one of another field throws
// std::invalid_argument (the reading of the file refuses such a text first).
void parse_modes(param_type& param);

// Sets a keyword field to `value`: its text and its parsed mode.
void set_mode(param_type& param, Polarization value);
void set_mode(param_type& param, Geometry value);
void set_mode(param_type& param, Correction value);
void set_mode(param_type& param, Network value);
void set_mode(param_type& param, Interaction value);
void set_mode(param_type& param, Fresnel value);
void set_mode(param_type& param, Quantity value);
void set_mode(param_type& param, Integration value);

// The values a run starts from before the parameter file is read: every field
// the file sets, and the settings it does not set (temperature, integration
// limits and tolerances, ambient medium, physical constants). The built-in
// directory of the material tables is the installed one beside the program
// when there is one, else the source tree's. The modes are those of the
// default keywords.
void set_default_values(param_type& param);

}  // namespace vardolin::record
