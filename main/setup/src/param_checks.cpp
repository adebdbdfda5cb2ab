// The refusal of values of the parameter file that no run can compute with.
#include "param_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace vardolin::setup {

namespace {

using namespace std::string_view_literals;

const char* const param_file = "Vardolin.inc";
constexpr double pi = 3.141592653589793;

// Line of the file where the value of each file line was found; 0 until read.
std::array<int, 31> found_on{};

int file_line(std::string_view field) {
  const auto file_fields = param_file_fields();
  for (std::size_t k = 0; k < file_fields.size(); ++k)
    if (file_fields[k] == field) return static_cast<int>(k) + 1;
  return 0;
}

int line_of(std::string_view field) {
  const int k = file_line(field);
  return found_on[k - 1] > 0 ? found_on[k - 1] : k;
}

bool is_control(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

// A text with each control character written as \xNN.
std::string escaped(std::string_view text) {
  std::string s;
  for (const char c : text) {
    if (is_control(c)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      s += hex;
    } else {
      s += c;
    }
  }
  return s;
}

// A text as the messages show it: without its trailing blanks, in
// apostrophes, control characters escaped.
std::string shown(std::string_view text) { return "'" + escaped(rt::trim_right(text)) + "'"; }

// A number as the messages show it: the shortest text that reads back as it.
std::string shown(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string shown(int v) { return std::to_string(v); }

// The refusal: its message (`head`, the routine's text with the field and
// the value, then the line where the value was found and what is accepted),
// a pause and the stop.
[[noreturn]] void refuse(const std::string& head, std::string_view field, const std::string& accepted) {
  throw rt::fatal_error::pause_and_stop(rt::list_format({head + " (line " + std::to_string(line_of(field)) +
                                                         " of " + param_file + ") : accepted values are " +
                                                         accepted}));
}

std::string head_of(std::string_view field, const std::string& value) {
  return "Error in Read_Param : param%" + std::string(field) + " = " + value;
}

std::string listed(std::span<const std::string_view> words) {
  std::string s;
  for (const std::string_view w : words) s += (s.empty() ? "" : ", ") + std::string(w);
  return s;
}

std::string_view keyword_value(const param_type& p, std::string_view field) {
  if (field == "polarization") return p.polarization.view();
  if (field == "geometry") return p.geometry.view();
  if (field == "mean_free_path") return p.mean_free_path.view();
  if (field == "network") return p.network.view();
  if (field == "interaction") return p.interaction.view();
  if (field == "fresnel") return p.fresnel.view();
  if (field == "out") return p.out.view();
  if (field == "bound") return p.bound.view();
  return p.integration.view();
}

// Refuses the value of the keyword field `name` outside its list, with the
// texts that the program's routines already use for the geometry and the
// network.
void check_keyword(const param_type& p, std::string_view name) {
  const auto keywords = keyword_fields();
  const keyword_field& k = *std::find_if(keywords.begin(), keywords.end(),
                                         [&](const keyword_field& f) { return f.name == name; });
  const std::string_view value = keyword_value(p, k.name);
  for (const std::string_view w : k.accepted)
    if (rt::text_equal(value, w)) return;
  if (!k.refused) return;
  std::string head;
  if (k.name == "geometry") {
    head = " Error in initialize for param%geometry !! " + shown(value);
  } else if (k.name == "network") {
    head = "Error in the type of network : " + escaped(value) + " not supported yet !";
  } else {
    head = head_of(k.name, shown(value));
  }
  refuse(head, k.name, listed(k.accepted));
}

// A real field that only has to be a number.
void check_finite(double v, std::string_view field, const char* unit) {
  if (!std::isfinite(v)) refuse(head_of(field, shown(v)), field, std::string("finite numbers") + unit);
}

}  // namespace

namespace detail {

void note_value_line(int line, int where) {
  if (line >= 1 && line <= 31) found_on[line - 1] = where;
}

void refuse_control_characters(int line, std::string_view value) {
  if (std::none_of(value.begin(), value.end(), is_control)) return;
  const std::string_view field = param_file_fields()[line - 1];
  refuse(head_of(field, shown(value)), field, "names without control characters (bytes below 32, or 127)");
}

void refuse_unusable_values(const param_type& p) {
  const bool island = p.geometry == "island";
  const bool bare = p.geometry == "Yamaguchi";
  const bool coated = p.geometry == "coated";

  check_keyword(p, "polarization");

  if (!(std::isfinite(p.energy_min) && p.energy_min > 0.0))
    refuse(head_of("energy_min", shown(p.energy_min)), "energy_min", "finite numbers above 0 (eV)");
  if (!(std::isfinite(p.energy_max) && p.energy_max >= p.energy_min) ||
      (p.n_energy > 1 && p.energy_max == p.energy_min))
    refuse(head_of("energy_max", shown(p.energy_max)), "energy_max",
           "finite numbers from energy_min = " + shown(p.energy_min) + " up, above it when n_energy > 1 (eV)");
  if (!(p.angle >= 0.0 && p.angle < pi / 2.0))
    refuse(head_of("angle", shown(p.angle)), "angle", "0 <= angle < pi/2 (rad)");

  check_keyword(p, "geometry");
  check_keyword(p, "mean_free_path");

  for (const auto& [field, r] : {std::pair{"radius_par"sv, p.radius_par}, std::pair{"radius_perp"sv, p.radius_perp}})
    if (!(std::isfinite(r) && r > 0.0)) refuse(head_of(field, shown(r)), field, "finite numbers above 0 (nm)");

  // The coating shell takes its thickness off every semi-axis of the island:
  // the core exists while the thickness stays below the smaller radius.
  const double tc = p.coating_thickness;
  const double r_min = std::fmin(p.radius_par, p.radius_perp);
  if (coated && !(tc >= 0.0 && tc < r_min))
    refuse(head_of("coating_thickness", shown(tc)), "coating_thickness",
           "0 <= coating_thickness < " + shown(r_min) + " (nm, the smaller radius) for coated");
  check_finite(tc, "coating_thickness", " (nm)");

  const double t = p.truncation;
  if (!(t > -1.0 && t <= 1.0)) {
    const std::string head = std::fabs(t) <= 1.0 ? head_of("truncation", shown(t))
                                                 : "ERROR : abs(Truncation ration) too big : param%truncation = " + shown(t);
    refuse(head, "truncation", "-1 < truncation <= 1");
  }
  // The dipole models put the island's image dipole at twice the height of
  // its centre: with the centre on the plane the image coupling is infinite.
  const bool with_image = (bare && (p.Mpole_order == 1 || p.Mpole_order == 2)) || (coated && p.Mpole_order == 1);
  if (with_image && t == 0.0)
    refuse(head_of("truncation", shown(t)), "truncation",
           "-1 < truncation <= 1 except 0 for " + p.geometry.trimmed() + " with Mpole_order " +
               shown(p.Mpole_order) + " (the image dipole would sit at the centre)");

  check_keyword(p, "network");

  // Exactly one of coverage and lattice_constant sets the density of the
  // islands: the coverage without interaction or with a continuous network,
  // the lattice constant otherwise.
  const bool by_coverage = p.interaction == "none" || p.network == "MFT" || p.network == "RPT";
  if (by_coverage && !(std::isfinite(p.coverage) && p.coverage >= 0.0))
    refuse(head_of("coverage", shown(p.coverage)), "coverage", "finite numbers from 0 up");
  check_finite(p.coverage, "coverage", "");
  if (!by_coverage && !(std::isfinite(p.lattice_constant) && p.lattice_constant > 0.0))
    refuse(head_of("lattice_constant", shown(p.lattice_constant)), "lattice_constant",
           "finite numbers above 0 (nm) with an interaction on a square or hexagonal network");
  check_finite(p.lattice_constant, "lattice_constant", " (nm)");

  check_keyword(p, "interaction");
  check_keyword(p, "fresnel");
  check_keyword(p, "out");

  if (p.n_energy < 1)
    refuse("Error in set_defaults : param%n_energy below 1 : " + shown(p.n_energy), "n_energy", "1 or more");
  if (island && p.Mpole_order < 1)
    refuse("Error in set_defaults : param%Mpole_order below 1 for island : " + shown(p.Mpole_order),
           "Mpole_order", "1 or more for island");
  if (bare && !(p.Mpole_order >= 0 && p.Mpole_order <= 2))
    refuse(" Error in Spheroid_Yamaguchi for param%Mpole_order : " + shown(p.Mpole_order), "Mpole_order",
           "0, 1, 2 for Yamaguchi");
  if (coated && !(p.Mpole_order >= 0 && p.Mpole_order <= 1))
    refuse(" Error in Coating_Yamaguchi for param%Mpole_order : " + shown(p.Mpole_order), "Mpole_order",
           "0, 1 for coated");

  check_finite(p.energy_pot, "energy_pot", " (eV)");
  check_keyword(p, "integration");
}

}  // namespace detail

}  // namespace vardolin::setup
