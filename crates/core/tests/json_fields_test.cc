/*
 * Drives reading and writing of records through field lists: one `fields` template per record
 * calls a visitor for its members, and the same list serves the writer and the reader. The records
 * try nullable, defaulted and omitted members, a choice between record types, and a tag with a
 * payload. `wr` and `rd` wrap the library calls, so the tests compare whole JSON text or the exact
 * error text with its column. A round trip goes through `wr`, then `rd` into a fresh record, then
 * the defaulted `==`.
 */
#include "cellwright_core/json/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_core/json/forms.h"

// Records of a made-up format, each with its field list; the functions that argument-dependent
// lookup finds for them sit in their namespace, as in the model's record files.
namespace json_fields_test {

namespace cj = cellwright_core::json;
using cj::Reader;
using cj::Writer;

enum class Shade : std::uint8_t { Light, Dark };
// Names stand in enumerator order, since the field list hands over this array and no other
// mapping: index 1 is both `Dark` and Shade::Dark.
constexpr std::array<std::string_view, 2> kShades = {"Light", "Dark"};

// A number kept as its decimal text, to try a form of the field's own.
struct Decimal {
  // `x` is assigned after the number has been read, so a refused value leaves the old text in
  // place.
  static bool read(Reader& r, std::string& x) {
    std::uint64_t n = 0;
    if (!r.read_u(n, "u64")) return false;
    x = std::to_string(n);
    return true;
  }
  // std::stoull throws on text that doesn't start with a number or is above 18446744073709551615,
  // so `x` must hold a decimal that fits 64 bits.
  static void write(Writer& w, const std::string& x) { w.uint(std::stoull(x)); }
};
constexpr Decimal decimal{};

struct Pen {
  std::string name;
  float width = 1;
  Shade shade = Shade::Light;
  std::optional<std::uint8_t> tip;
  std::vector<std::string> tags;
  std::optional<std::string> code;
  // A default other than zero shows whether a missing key keeps the initializer or gives a zero.
  std::uint16_t count = 7;
  std::array<std::int16_t, 2> offset{};
  std::map<std::uint32_t, bool> marks;
  friend bool operator==(const Pen&, const Pen&) = default;
};

template <class V>
void fields(V& v, Pen& p) {
  // Call order is the order of the written keys and of the elements in the array form: in
  // `["b",2,"Dark",null,[],null]` the second element is `width` because it is listed second.
  v("name", p.name);
  v("width", p.width);
  v("shade", p.shade, kShades);
  v("tip", p.tip, cj::nullable);
  v("tags", p.tags, cj::omitted_when_empty);
  // Null leaves the optional empty; other input goes through `decimal`, which is why the string
  // "1" fails with "expected u64" although the member is a string.
  v("code", p.code, cj::nullable, decimal);
  // From here on the fields have defaults, so an array form may stop after `code`, with six of the
  // nine elements.
  v("count", p.count, cj::defaulted);
  v("offset", p.offset, cj::defaulted);
  v("marks", p.marks, cj::defaulted);
}

bool read(Reader& r, Pen& p) { return cj::read_record(r, "Pen", p); }
void write(Writer& w, const Pen& p) { cj::write_record(w, p); }

struct Line {
  Pen pen;
  double length = 0;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Dot {
  bool filled = false;
  friend bool operator==(const Dot&, const Dot&) = default;
};
struct Mark {
  std::variant<Line, Dot> kind;
  friend bool operator==(const Mark&, const Mark&) = default;
};
// Matched to the variant's alternatives by position. Reordering one without the other would write
// a Line under the key `Dot`.
constexpr std::array<std::string_view, 2> kMarks = {"Line", "Dot"};

template <class V>
void fields(V& v, Line& l) {
  v("pen", l.pen);
  v("length", l.length);
}
template <class V>
void fields(V& v, Dot& d) {
  // A payload has no key of its own: the value stands directly under the variant's name, as in
  // `{"Dot": true}`.
  v(cj::payload, d.filled);
}
template <class V>
void fields(V& v, Mark& m) {
  v.choice(kMarks, m.kind);
}

struct Step {
  enum class Kind : std::uint8_t { Stop, Go, Wait } kind = Kind::Stop;
  std::uint32_t seconds = 0;
  friend bool operator==(const Step&, const Step&) = default;
};
constexpr std::array<std::string_view, 3> kSteps = {"Stop", "Go", "Wait"};

template <class V>
void fields(V& v, Step& s) {
  v.tagged(kSteps, s.kind);
  // Wait is the one tag that carries a number. With Go or Stop `seconds` is not written, so
  // Step{Go, 5} becomes just "Go" and the 5 is lost.
  v.when(Step::Kind::Wait, s.seconds);
}

template <class T>
std::string rd(std::string_view text, T& out, std::string_view name) {
  Reader r(text);
  // `finish` runs only after a good read and refuses text left behind the record; the first error
  // is thus the one returned.
  if (cj::read_record(r, name, out) && r.finish()) return "ok";
  return r.error().text();
}

template <class T>
std::string wr(const T& rec) {
  std::string out;
  Writer w(out);
  cj::write_record(w, rec);
  return out;
}

TEST(JsonFields, WriterFollowsTheList) {
  Pen p;
  p.name = "a";
  EXPECT_EQ(wr(p), R"({
  "name": "a",
  "width": 1.0,
  "shade": "Light",
  "tip": null,
  "code": null,
  "count": 7,
  "offset": [
    0,
    0
  ],
  "marks": {}
})");
  // The empty list is left out, the numbers that are not finite are written as 0, the map's
  // keys are numbers in quotes in their order.
  p.width = std::numeric_limits<float>::infinity();
  p.shade = Shade::Dark;
  p.tip = 3;
  p.tags = {"x"};
  p.code = "42";
  // Inserted as 10, 2 but written as 2, 10: the map sorts its keys as numbers, while sorting them
  // as text would put "10" first.
  p.marks = {{10, true}, {2, false}};
  p.offset = {-1, 300};
  EXPECT_EQ(wr(p), R"({
  "name": "a",
  "width": 0.0,
  "shade": "Dark",
  "tip": 3,
  "tags": [
    "x"
  ],
  "code": 42,
  "count": 7,
  "offset": [
    -1,
    300
  ],
  "marks": {
    "2": false,
    "10": true
  }
})");
}

TEST(JsonFields, ReaderTakesBothFormsWithTheStructMessages) {
  Pen p;
  // Keys come out of list order, `zzz` is unknown and skipped together with its nested value, and
  // the missing `tags`, `code` and defaulted fields keep what `p` had.
  ASSERT_EQ(rd(R"({"shade":"Dark","zzz":[1,{"a":2}],"width":2,"name":"b","tip":null})", p, "Pen"),
            "ok");
  EXPECT_EQ(p.name, "b");
  EXPECT_EQ(p.shade, Shade::Dark);
  EXPECT_EQ(p.count, 7);
  Pen q;
  ASSERT_EQ(rd(R"(["b",2,"Dark",null,[],null])", q, "Pen"), "ok");
  EXPECT_EQ(q, p);
  // A nullable key may be missing from the object form, not from the array form.
  EXPECT_EQ(rd(R"({"width":2,"shade":"Dark"})", p, "Pen"),
            "missing field `name` at line 1 column 25");
  // The 9 in the message counts the whole list, defaulted fields included, although six elements
  // are enough to read.
  EXPECT_EQ(rd(R"(["b",2,"Dark"])", p, "Pen"),
            "invalid length 3, expected struct Pen with 9 elements at line 1 column 13");
  EXPECT_EQ(rd(R"({"name":"b","name":"c"})", p, "Pen"),
            "duplicate field `name` at line 1 column 18");
  EXPECT_EQ(rd(R"({"shade":"dark"})", p, "Pen"),
            "unknown variant `dark`, expected `Light` or `Dark` at line 1 column 15");
  EXPECT_EQ(rd(R"({"tip":256})", p, "Pen"),
            "invalid value: integer `256`, expected u8 at line 1 column 10");
  EXPECT_EQ(rd(R"({"code":"1"})", p, "Pen"),
            "invalid type: string \"1\", expected u64 at line 1 column 11");
  EXPECT_EQ(rd(R"({"offset":[1]})", p, "Pen"),
            "invalid length 1, expected an array of length 2 at line 1 column 12");
  EXPECT_EQ(rd(R"({"marks":{"x":true}})", p, "Pen"),
            "invalid value: expected key to be a number in quotes at line 1 column 13");
  EXPECT_EQ(rd("7", p, "Pen"), "invalid type: integer `7`, expected struct Pen at line 1 column 1");
}

TEST(JsonFields, RoundTrip) {
  Pen p;
  p.name = "n";
  // Zero is a value and not null, so the optional must come back engaged.
  p.tip = 0;
  p.tags = {"a", "b"};
  // The numbers here sit at the edges of their types: the largest u64, u16 and u32, and both ends
  // of i16.
  p.code = "18446744073709551615";
  p.count = 65535;
  p.offset = {-32768, 32767};
  p.marks = {{0, true}, {4294967295u, false}};
  Pen back;
  ASSERT_EQ(rd(wr(p), back, "Pen"), "ok");
  EXPECT_EQ(back, p);
  EXPECT_EQ(wr(back), wr(p));
}

TEST(JsonFields, ChoiceOfRecordsAndNewtypes) {
  Mark line;
  line.kind = Line{Pen{}, 2.5};
  Mark dot;
  dot.kind = Dot{true};
  EXPECT_EQ(wr(dot), "{\n  \"Dot\": true\n}");
  // The prefix is 2 + 12 + 13 + 12 = 39 characters over four lines and ends right after the key
  // `name`.
  EXPECT_EQ(wr(line).substr(0, 39), "{\n  \"Line\": {\n    \"pen\": {\n      \"name\"");
  for (const Mark& m : {line, dot}) {
    Mark back;
    ASSERT_EQ(rd(wr(m), back, "Mark"), "ok");
    EXPECT_EQ(back, m);
  }
  Mark m;
  // A bare string can name only a variant without payload. Both variants here have one, and the
  // message tells a single value (newtype) from a record (struct).
  EXPECT_EQ(rd(R"("Dot")", m, "Mark"),
            "invalid type: unit variant, expected newtype variant at line 1 column 5");
  EXPECT_EQ(rd(R"("Line")", m, "Mark"),
            "invalid type: unit variant, expected struct variant at line 1 column 6");
  EXPECT_EQ(
      rd(R"({"Line":[]})", m, "Mark"),
      "invalid length 0, expected struct variant Mark::Line with 2 elements at line 1 column 9");
  EXPECT_EQ(rd(R"({"Line":7})", m, "Mark"),
            "invalid type: integer `7`, expected struct variant Mark::Line at line 1 column 9");
  // One variant per object: after `true` a closing brace is due, so the second key is refused
  // before its name is looked at.
  EXPECT_EQ(rd(R"({"Dot":true,"Line":1})", m, "Mark"), "expected value at line 1 column 11");
  EXPECT_EQ(rd(R"({"Ring":1})", m, "Mark"),
            "unknown variant `Ring`, expected `Line` or `Dot` at line 1 column 7");
}

TEST(JsonFields, TaggedValues) {
  EXPECT_EQ(wr(Step{Step::Kind::Go, 5}), R"("Go")");
  EXPECT_EQ(wr(Step{Step::Kind::Wait, 5}), "{\n  \"Wait\": 5\n}");
  Step s;
  // Null stands for the absent payload, so `{"Go":null}` reads the same as "Go".
  ASSERT_EQ(rd(R"({"Go":null})", s, "Step"), "ok");
  EXPECT_EQ(s, (Step{Step::Kind::Go, 0}));
  ASSERT_EQ(rd(R"({"Wait":9})", s, "Step"), "ok");
  EXPECT_EQ(s, (Step{Step::Kind::Wait, 9}));
  EXPECT_EQ(rd(R"("Wait")", s, "Step"),
            "invalid type: unit variant, expected newtype variant at line 1 column 6");
  EXPECT_EQ(rd(R"({"Go":1})", s, "Step"),
            "invalid type: integer `1`, expected unit at line 1 column 7");
  EXPECT_EQ(rd(R"({"Wait":-1})", s, "Step"),
            "invalid value: integer `-1`, expected u32 at line 1 column 10");
}

}  // namespace json_fields_test
