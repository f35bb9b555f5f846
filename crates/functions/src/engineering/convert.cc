// CONVERT: one table of units, each with its size in its category's base
// unit, plus decimal and binary prefixes. The sizes are Excel's fixed table
// (its atomic mass unit and electron volt are the 2006 measurements, its
// millimetre of mercury 133.322 Pa), so that conversions agree with Excel's.
// Temperatures go through kelvin with offsets; everything else is a ratio of
// factors.
#include <array>
#include <cmath>
#include <string>

#include "internal.h"

namespace cellwright_functions::engineering {
namespace {

using UC = UnitCategory;
using PR = PrefixRule;

// Names are case-sensitive: "Pica" and "pica" are different units. Entries of one category must
// share one base unit, because w_convert divides one factor by the other. Squared and cubed units
// are spelled "m2" and "m3", the form resolve reduces "m^2" and "m^3" to. The last field says
// whether a prefix is allowed and to which power it is raised.
constexpr Unit kUnits[] = {
    // Mass, in grams.
    {{"g"}, 1, UC::Mass, PR::Decimal},
    {{"sg"}, 14593.9029372064, UC::Mass, PR::None},
    {{"lbm"}, 453.59237, UC::Mass, PR::None},
    {{"u"}, 1.660538782e-24, UC::Mass, PR::Decimal},
    {{"ozm"}, 28.349523125, UC::Mass, PR::None},
    {{"grain"}, 0.06479891, UC::Mass, PR::None},
    {{"cwt", "shweight"}, 45359.237, UC::Mass, PR::None},
    {{"uk_cwt", "lcwt", "hweight"}, 50802.34544, UC::Mass, PR::None},
    {{"stone"}, 6350.29318, UC::Mass, PR::None},
    {{"ton"}, 907184.74, UC::Mass, PR::None},
    {{"uk_ton", "LTON", "brton"}, 1016046.9088, UC::Mass, PR::None},
    // Distance, in metres.
    {{"m"}, 1, UC::Distance, PR::Decimal},
    {{"mi"}, 1609.344, UC::Distance, PR::None},
    {{"Nmi"}, 1852, UC::Distance, PR::None},
    {{"in"}, 0.0254, UC::Distance, PR::None},
    {{"ft"}, 0.3048, UC::Distance, PR::None},
    {{"yd"}, 0.9144, UC::Distance, PR::None},
    {{"ang"}, 1e-10, UC::Distance, PR::Decimal},
    {{"ell"}, 1.143, UC::Distance, PR::None},
    {{"ly"}, 9460730472580800, UC::Distance, PR::Decimal},
    {{"parsec", "pc"}, 3.085677581491367e+16, UC::Distance, PR::Decimal},
    {{"Picapt", "Pica"}, 0.00035277777777777776, UC::Distance, PR::None},
    {{"pica"}, 0.004233333333333333, UC::Distance, PR::None},
    {{"survey_mi"}, 1609.347218694437, UC::Distance, PR::None},
    // Time, in seconds.
    {{"yr"}, 31557600, UC::Time, PR::None},
    {{"day", "d"}, 86400, UC::Time, PR::None},
    {{"hr"}, 3600, UC::Time, PR::None},
    {{"mn", "min"}, 60, UC::Time, PR::None},
    {{"sec", "s"}, 1, UC::Time, PR::Decimal},
    // Pressure, in pascals.
    {{"Pa", "p"}, 1, UC::Pressure, PR::Decimal},
    {{"atm", "at"}, 101325, UC::Pressure, PR::Decimal},
    {{"mmHg"}, 133.322, UC::Pressure, PR::Decimal},
    {{"psi"}, 6894.75729316836, UC::Pressure, PR::None},
    {{"Torr"}, 133.32236842105263, UC::Pressure, PR::None},
    // Force, in newtons.
    {{"N"}, 1, UC::Force, PR::Decimal},
    {{"dyn", "dy"}, 1e-05, UC::Force, PR::Decimal},
    {{"lbf"}, 4.4482216152605, UC::Force, PR::None},
    {{"pond"}, 0.00980665, UC::Force, PR::Decimal},
    // Energy, in joules.
    {{"J"}, 1, UC::Energy, PR::Decimal},
    {{"e"}, 1e-07, UC::Energy, PR::Decimal},
    {{"c"}, 4.184, UC::Energy, PR::Decimal},
    {{"cal"}, 4.1868, UC::Energy, PR::Decimal},
    {{"eV", "ev"}, 1.602176487e-19, UC::Energy, PR::Decimal},
    {{"HPh", "hh"}, 2684519.53769617, UC::Energy, PR::None},
    {{"Wh", "wh"}, 3600, UC::Energy, PR::Decimal},
    {{"flb"}, 1.3558179483314, UC::Energy, PR::None},
    {{"BTU", "btu"}, 1055.05585262, UC::Energy, PR::None},
    // Power, in watts.
    {{"W", "w"}, 1, UC::Power, PR::Decimal},
    {{"HP", "h"}, 745.6998715822702, UC::Power, PR::None},
    {{"PS"}, 735.49875, UC::Power, PR::None},
    // Magnetism, in teslas.
    {{"T"}, 1, UC::Magnetism, PR::Decimal},
    {{"ga"}, 0.0001, UC::Magnetism, PR::Decimal},
    // Temperature: converted through kelvin, the factor is not used.
    {{"C", "cel"}, 1, UC::Temperature, PR::None},
    {{"F", "fah"}, 1, UC::Temperature, PR::None},
    {{"K", "kel"}, 1, UC::Temperature, PR::Decimal},
    {{"Rank"}, 1, UC::Temperature, PR::None},
    {{"Reau"}, 1, UC::Temperature, PR::None},
    // Volume, in cubic metres.
    {{"l", "L", "lt"}, 0.001, UC::Volume, PR::Decimal},
    {{"tsp"}, 4.9289215937500005e-06, UC::Volume, PR::None},
    {{"tspm"}, 5e-06, UC::Volume, PR::None},
    {{"tbs"}, 1.478676478125e-05, UC::Volume, PR::None},
    {{"oz"}, 2.95735295625e-05, UC::Volume, PR::None},
    {{"cup"}, 0.0002365882365, UC::Volume, PR::None},
    {{"pt", "us_pt"}, 0.000473176473, UC::Volume, PR::None},
    {{"uk_pt"}, 0.00056826125, UC::Volume, PR::None},
    {{"qt"}, 0.000946352946, UC::Volume, PR::None},
    {{"uk_qt"}, 0.0011365225, UC::Volume, PR::None},
    {{"gal"}, 0.003785411784, UC::Volume, PR::None},
    {{"uk_gal"}, 0.00454609, UC::Volume, PR::None},
    {{"m3"}, 1, UC::Volume, PR::DecimalCubed},
    {{"mi3"}, 4168181825.44058, UC::Volume, PR::None},
    {{"Nmi3"}, 6352182208, UC::Volume, PR::None},
    {{"yd3"}, 0.764554857984, UC::Volume, PR::None},
    {{"ft3"}, 0.028316846592000004, UC::Volume, PR::None},
    {{"in3"}, 1.6387064e-05, UC::Volume, PR::None},
    {{"ang3"}, 1e-30, UC::Volume, PR::DecimalCubed},
    {{"ly3"}, 8.467866646237152e+47, UC::Volume, PR::None},
    {{"Picapt3", "Pica3"}, 4.3903956618655683e-11, UC::Volume, PR::None},
    {{"barrel"}, 0.158987294928, UC::Volume, PR::None},
    {{"bushel"}, 0.03523907016688, UC::Volume, PR::None},
    {{"MTON"}, 1.13267386368, UC::Volume, PR::None},
    {{"GRT", "regton"}, 2.8316846592, UC::Volume, PR::None},
    // Area, in square metres.
    {{"m2"}, 1, UC::Area, PR::DecimalSquared},
    {{"ha"}, 10000, UC::Area, PR::None},
    {{"ar"}, 100, UC::Area, PR::Decimal},
    {{"ft2"}, 0.09290304, UC::Area, PR::None},
    {{"in2"}, 0.00064516, UC::Area, PR::None},
    {{"yd2"}, 0.83612736, UC::Area, PR::None},
    {{"mi2"}, 2589988.110336, UC::Area, PR::None},
    {{"Nmi2"}, 3429904, UC::Area, PR::None},
    {{"ang2"}, 1e-20, UC::Area, PR::DecimalSquared},
    {{"ly2"}, 8.950542107481893e+31, UC::Area, PR::None},
    {{"Picapt2", "Pica2"}, 1.2445216049382715e-07, UC::Area, PR::None},
    {{"uk_acre"}, 4046.8564224, UC::Area, PR::None},
    {{"us_acre"}, 4046.872609874252, UC::Area, PR::None},
    {{"Morgen"}, 2500, UC::Area, PR::None},
    // Information, in bits.
    {{"bit"}, 1, UC::Information, PR::DecimalBinary},
    {{"byte"}, 8, UC::Information, PR::DecimalBinary},
    // Speed, in metres per second.
    {{"m/s", "m/sec"}, 1, UC::Speed, PR::Decimal},
    {{"m/h", "m/hr"}, 0.0002777777777777778, UC::Speed, PR::Decimal},
    {{"mph"}, 0.44704, UC::Speed, PR::None},
    {{"kn"}, 0.5144444444444445, UC::Speed, PR::None},
    {{"admkn"}, 0.5147733333333334, UC::Speed, PR::None},
};

struct Prefix {
  std::string_view text;
  // The multiplier for a plain unit; resolve squares or cubes it for area and volume units.
  double value;
};

// Powers of 1024, accepted by resolve just for units marked DecimalBinary, which are bit and byte.
constexpr Prefix kBinary[] = {
    {"ki", 1024.0},
    {"Mi", 1048576.0},
    {"Gi", 1073741824.0},
    {"Ti", 1099511627776.0},
    {"Pi", 1125899906842624.0},
    {"Ei", 1152921504606846976.0},        // 2^60
    {"Zi", 1180591620717411303424.0},     // 2^70
    {"Yi", 1208925819614629174706176.0},  // 2^80
};

// "da" comes first so that it wins over "d" followed by a unit starting with "a".
constexpr Prefix kDecimal[] = {
    {"da", 10},    {"Y", 1e24},  {"Z", 1e21},   {"E", 1e18},   {"P", 1e15},   {"T", 1e12},  {"G", 1e9},
    {"M", 1e6},    {"k", 1e3},   {"h", 1e2},    {"e", 10},     {"d", 1e-1},   {"c", 1e-2},  {"m", 1e-3},
    {"u", 1e-6},   {"n", 1e-9},  {"p", 1e-12},  {"f", 1e-15},  {"a", 1e-18},  {"z", 1e-21}, {"y", 1e-24},
};

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contained the searched text
  // would not be replaced again without end.
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

}  // namespace

// The span views a table with static storage, so it and pointers to its entries stay valid for the
// whole run.
std::span<const Unit> units() { return kUnits; }

const Unit* find_unit(std::string_view text) {
  // Names not filled in are empty, so empty text must not match them. It does occur: resolve("k")
  // strips the prefix and looks up what is left, which is nothing.
  if (text.empty()) return nullptr;
  for (const Unit& u : kUnits) {
    for (std::string_view n : u.names) {
      if (!n.empty() && n == text) return &u;
    }
  }
  return nullptr;
}

// Tries the text as a whole unit first, then with a binary prefix, then with a decimal one. The
// order settles clashes: "pc" is a parsec and not a pico-prefixed "c". At most one prefix is
// removed, and nullopt means no reading fits.
std::optional<Resolved> resolve(std::string_view raw) {
  std::string text(raw);
  replace_all(text, "^2", "2");
  replace_all(text, "^3", "3");
  if (const Unit* u = find_unit(text)) return Resolved{u, 1};
  const std::string_view t = text;
  for (const Prefix& p : kBinary) {
    if (!t.starts_with(p.text)) continue;
    const Unit* u = find_unit(t.substr(p.text.size()));
    // A binary prefix on another kind of unit is not an error yet; the search goes on, and a
    // decimal prefix may still fit. "kibyte" gives 1024 here, while "kbyte" falls through to 1000.
    if (u && u->prefixes == PR::DecimalBinary) return Resolved{u, p.value};
  }
  for (const Prefix& p : kDecimal) {
    if (!t.starts_with(p.text)) continue;
    const Unit* u = find_unit(t.substr(p.text.size()));
    // A prefix that leads nowhere is passed over and the next one tried: "dar" fails as "da" + "r"
    // and then succeeds as "d" + "ar", a tenth of an are.
    if (!u || u->prefixes == PR::None) continue;
    double m = p.value;
    // The prefix applies to the length, not to the finished unit: "km^2" becomes "km2", and k
    // contributes 1000 * 1000 = 1e6. For "km3" it contributes 1e9.
    if (u->prefixes == PR::DecimalSquared) m = p.value * p.value;
    if (u->prefixes == PR::DecimalCubed) m = p.value * p.value * p.value;
    return Resolved{u, m};
  }
  return std::nullopt;
}

// Worked values: 212 F is 180 * 5 / 9 + 273.15 = 373.15, and 80 Reau is 100 + 273.15, the same
// temperature. Multiplying by 5 before dividing by 9 keeps whole-number cases such as this one
// exact up to the offset. A name with no branch, kelvin included, is returned unchanged.
double to_kelvin(std::string_view name, double v) {
  if (name == "C" || name == "cel") return v + 273.15;
  if (name == "F" || name == "fah") return ((v - 32) * 5) / 9 + 273.15;
  if (name == "Rank") return (v * 5) / 9;
  if (name == "Reau") return v * 1.25 + 273.15;
  return v;
}

double from_kelvin(std::string_view name, double k) {
  if (name == "C" || name == "cel") return k - 273.15;
  if (name == "F" || name == "fah") return ((k - 273.15) * 9) / 5 + 32;
  if (name == "Rank") return (k * 9) / 5;
  if (name == "Reau") return (k - 273.15) / 1.25;
  return k;
}

namespace detail {

Value w_convert(Args args, Ctx&) {
  // A logical is no quantity, typed or read from a cell.
  if (!args.empty() && args[0].value.scalar().is_bool()) return Value(CellError::Value);
  // Arguments are read in order, so a bad number is reported ahead of a bad unit text, and both
  // ahead of an unknown unit.
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto from = util::text(args, 1);
  if (util::failed(from)) return Value(std::get<1>(from));
  auto to = util::text(args, 2);
  if (util::failed(to)) return Value(std::get<1>(to));
  auto f = resolve(std::get<0>(from));
  // A unit that cannot be resolved is NA, the same answer as for two units of different
  // categories.
  if (!f) return Value(CellError::NA);
  auto t = resolve(std::get<0>(to));
  if (!t) return Value(CellError::NA);
  // Factors are sizes relative to a base unit of their own category, so a ratio across categories,
  // such as grams to metres, would be meaningless.
  if (f->unit->category != t->unit->category) return Value(CellError::NA);
  const double v = std::get<0>(x);
  double r = 0;
  if (f->unit->category == UC::Temperature) {
    // The same unit on both sides returns the input untouched. Adding 273.15 and taking it away
    // again would round off low digits of a value such as 0.1. Comparing canonical names makes "C"
    // and "cel" count as one unit, and the multipliers must match too, since "kK" and "K" differ.
    if (f->unit->canonical() == t->unit->canonical() && f->multiplier == t->multiplier) {
      r = v;
    } else {
      // The prefix is applied before the conversion to kelvin and divided out after the conversion
      // back: 1 kK becomes 1000 K, and then 1,000,000 mK. Among the temperature units only kelvin
      // takes prefixes, so for the others both multipliers are 1.
      const double k = to_kelvin(f->unit->canonical(), v * f->multiplier);
      r = from_kelvin(t->unit->canonical(), k) / t->multiplier;
    }
  } else {
    // Converts to the base unit and then divides by the size of the target: 1 mi to km is 1609.344
    // / (1000 * 1) = 1.609344, and 1 kibyte to bit is 1024 * 8 / 1 = 8192.
    r = (f->multiplier * (v * f->unit->factor)) / (t->multiplier * t->unit->factor);
  }
  return fin(Res<double>(r));
}

}  // namespace detail
}  // namespace cellwright_functions::engineering
