// The fields of the parameter file in the order of its lines, and the
// keyword fields with their lists.
#include <array>

#include "record/param.h"

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 31> file_fields = {
    "dielectric_dir"sv, "polarization"sv,      "energy_min"sv,         "energy_max"sv,
    "angle"sv,          "geometry"sv,          "island_material"sv,    "substrate_material"sv,
    "coating_material"sv, "mean_free_path"sv,  "surface_effects"sv,    "radius_par"sv,
    "radius_perp"sv,    "coating_thickness"sv, "truncation"sv,         "network"sv,
    "coverage"sv,       "lattice_constant"sv,  "interaction"sv,        "fresnel"sv,
    "out"sv,            "write_multipoles"sv,  "write_polarizability"sv, "n_energy"sv,
    "Mpole_order"sv,    "bound"sv,             "energy_pot"sv,         "result_file"sv,
    "integration"sv,    "compare_exp"sv,       "exp_file"sv};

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

}  // namespace

std::span<const std::string_view> param_file_fields() { return file_fields; }
std::span<const keyword_field> keyword_fields() { return keywords; }
