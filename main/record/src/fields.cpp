// The fields of the parameter file in the order of its lines, and the
// keyword fields with their lists.
#include <array>
#include <stdexcept>
#include <string>

#include "record/param.h"

namespace vardolin::record {

namespace {

using namespace std::string_view_literals;

// The 31 names follow the order of the parameter file's lines. The number in each keyword_field
// entry below is that field's 1-based position here: for example, polarization is 2 and
// integration is 29.
constexpr std::array<std::string_view, 31> file_fields = {
    "dielectric_dir"sv, "polarization"sv,      "energy_min"sv,         "energy_max"sv,
    "angle"sv,          "geometry"sv,          "island_material"sv,    "substrate_material"sv,
    "coating_material"sv, "mean_free_path"sv,  "surface_effects"sv,    "radius_par"sv,
    "radius_perp"sv,    "coating_thickness"sv, "truncation"sv,         "network"sv,
    "coverage"sv,       "lattice_constant"sv,  "interaction"sv,        "fresnel"sv,
    "out"sv,            "write_multipoles"sv,  "write_polarizability"sv, "n_energy"sv,
    "Mpole_order"sv,    "bound"sv,             "energy_pot"sv,         "result_file"sv,
    "integration"sv,    "compare_exp"sv,       "exp_file"sv};

// The order of every list is binding, because parsed casts the index of the matching entry to the
// enum. Entry i must therefore correspond to enumerator i: "s", at index 1, becomes Polarization
// value 1.
constexpr std::array polarizations = {"p"sv, "s"sv};
constexpr std::array geometries = {"island"sv, "Yamaguchi"sv, "coated"sv};
constexpr std::array corrections = {"none"sv,   "finite_size"sv, "A-parameter"sv,
                                    "manual"sv, "s-only"sv,      "tau"sv};
constexpr std::array networks = {"square"sv, "hexagonal"sv, "MFT"sv, "RPT"sv};
constexpr std::array interactions = {"none"sv, "dipole"sv, "quadrupole"sv};
constexpr std::array families = {"constitutive"sv, "constitutive_all"sv, "invariants"sv, "aspnes"sv};
constexpr std::array quantities = {"R"sv, "T"sv, "A"sv, "DR"sv, "DT"sv};
constexpr std::array bounds = {"none"sv, "Pot"sv};
constexpr std::array methods = {"quadpack"sv, "gauleg"sv};

// Only bound carries false as its last member, and parse_modes alone accepts bound text that is
// outside its list.
constexpr std::array<keyword_field, 9> keywords = {{
    {"polarization", 2, polarizations, true},
    {"geometry", 6, geometries, true},
    {"mean_free_path", 10, corrections, true},
    {"network", 16, networks, true},
    {"interaction", 19, interactions, true},
    {"fresnel", 20, families, true},
    {"out", 21, quantities, true},
    {"bound", 26, bounds, false},
    {"integration", 29, methods, true},
}};

// The keyword field named `name`.
const keyword_field& field_named(std::string_view name) {
  // A linear search over the nine entries. A name that is not among them throws invalid_argument,
  // so a misspelt name in parse_modes or set_mode fails only at run time.
  for (const keyword_field& k : keywords)
    if (k.name == name) return k;
  throw std::invalid_argument("no keyword field " + std::string(name));
}

// The position of `text` in the list of the field `name` (-1 when absent).
int position(std::string_view name, std::string_view text) {
  const keyword_field& k = field_named(name);
  // The text is compared through rt::text_equal, and the first accepted entry that compares equal
  // decides the index.
  for (std::size_t i = 0; i < k.accepted.size(); ++i)
    if (rt::text_equal(text, k.accepted[i])) return static_cast<int>(i);
  return -1;
}

// The mode of the field `name` for its text.
template <class E>
E parsed(std::string_view name, std::string_view text) {
  const int i = position(name, text);
  // Text outside the list throws with the field and its text, for example "param%geometry = 'disk'
  // is not one of its keywords".
  if (i < 0)
    throw std::invalid_argument("param%" + std::string(name) + " = '" + std::string(text) +
                                "' is not one of its keywords");
  return static_cast<E>(i);
}

// Sets the text of the field `name` to the keyword of `value`, and returns it.
template <class E, std::size_t N>
E keyword(rt::Text<N>& text, std::string_view name, E value) {
  // The enumerator's value indexes the accepted list directly, so it must be below the list's
  // size.
  text = field_named(name).accepted[static_cast<std::size_t>(value)];
  return value;
}

}  // namespace

std::span<const std::string_view> param_file_fields() { return file_fields; }
std::span<const keyword_field> keyword_fields() { return keywords; }

void parse_modes(param_type& p) {
  // Every mode is parsed into a local record that is copied into p only at the end, so a throw
  // partway leaves p.mode as it was.
  run_modes m;
  m.polarization = parsed<Polarization>("polarization", p.polarization.view());
  m.geometry = parsed<Geometry>("geometry", p.geometry.view());
  m.mean_free_path = parsed<Correction>("mean_free_path", p.mean_free_path.view());
  m.network = parsed<Network>("network", p.network.view());
  m.interaction = parsed<Interaction>("interaction", p.interaction.view());
  m.fresnel = parsed<Fresnel>("fresnel", p.fresnel.view());
  m.out = parsed<Quantity>("out", p.out.view());
  // bound goes through position instead of parsed, so text other than "none" or "Pot" becomes
  // Bound::other rather than an error. run_island_model then prints an error message for it at the
  // potential energy.
  const int bound = position("bound", p.bound.view());
  m.bound = bound < 0 ? Bound::other : static_cast<Bound>(bound);
  m.integration = parsed<Integration>("integration", p.integration.view());
  p.mode = m;
}

// Each overload sets the keyword text and the mode together so that the two agree. For example,
// set_mode(p, Interaction::dipole) stores "dipole" in p.interaction. Bound has no overload.
void set_mode(param_type& p, Polarization v) {
  p.mode.polarization = keyword(p.polarization, "polarization", v);
}
void set_mode(param_type& p, Geometry v) { p.mode.geometry = keyword(p.geometry, "geometry", v); }
void set_mode(param_type& p, Correction v) {
  p.mode.mean_free_path = keyword(p.mean_free_path, "mean_free_path", v);
}
void set_mode(param_type& p, Network v) { p.mode.network = keyword(p.network, "network", v); }
void set_mode(param_type& p, Interaction v) {
  p.mode.interaction = keyword(p.interaction, "interaction", v);
}
void set_mode(param_type& p, Fresnel v) { p.mode.fresnel = keyword(p.fresnel, "fresnel", v); }
void set_mode(param_type& p, Quantity v) { p.mode.out = keyword(p.out, "out", v); }
void set_mode(param_type& p, Integration v) {
  p.mode.integration = keyword(p.integration, "integration", v);
}

}  // namespace vardolin::record
