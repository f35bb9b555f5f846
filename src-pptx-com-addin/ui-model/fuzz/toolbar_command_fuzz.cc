// Input: bytes that choose a pressed button (its act and how, with texts
// and values cut from the input), the choice and the text a press from the
// bridge carries, and a chart document (the rest of the input, as JSON).
// The dispatcher answers a command or none; a command runs on the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace {

using plv_json::Value;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

// A cursor over the fuzz input. Every draw takes bytes off the front, so the order of the calls is
// the input format: adding, removing or moving a draw changes what saved corpus inputs mean. The
// view owns nothing, and the input buffer has to outlive it.
struct Bytes {
  std::string_view rest;
  std::uint8_t byte() {
    // Exhausted input reads as zeros, so short inputs still build a complete press, and the
    // counted loops below end at once.
    if (rest.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest.front());
    rest.remove_prefix(1);
    return b;
  }
  // A short text up to the next NUL.
  std::string text() {
    // With no NUL ahead `find` gives `npos`, and the minimum turns that into 48. Sixty bytes
    // without a NUL give a text of 48, consume 49 and leave 11.
    const std::size_t end = std::min<std::size_t>(rest.find('\0'), 48);
    std::string out(rest.substr(0, end));
    // The extra one skips the NUL. The bound by `rest.size()` is needed because `remove_prefix`
    // past the end is undefined.
    rest.remove_prefix(std::min(rest.size(), end + 1));
    return out;
  }
};

Value value_of(Bytes& in) {
  switch (in.byte() % 7) {
    case 0:
      return Value();
    case 1:
      return Value(in.byte() % 2 == 0);
    case 2:
      // The cast through `int8_t` makes half of the byte values negative: 200 becomes -56.
      return Value(static_cast<std::int64_t>(static_cast<std::int8_t>(in.byte())));
    case 3:
      return Value(static_cast<double>(in.byte()) / 7.0);
    case 4:
      return Value::object({{"id", Value(in.text())}});
    case 5:
      return plv_json::parse_or(in.text(), Value());
    default:
      return Value(in.text());
  }
}

ta::How how_of(Bytes& in) {
  // Both bytes are drawn for every kind, even those that ignore `n`. The modulus has to stay one
  // above the highest case label, or the last cases cannot be reached; 0 has no case and gives
  // `Plain`.
  const std::uint8_t which = in.byte() % 35;
  const std::uint64_t n = in.byte();
  switch (which) {
    case 1:
      return ta::How::LabelStyle{static_cast<std::uint8_t>(n % 3)};
    case 2:
      return ta::How::QuickStyle{};
    case 3:
      return ta::How::SeriesColour{n};
    case 4:
      return ta::How::LabelText{n, in.byte()};
    case 5:
      return ta::How::AxisLabelStyle{};
    case 6:
      return ta::How::LineLabelStyle{in.text()};
    case 7:
      return ta::How::ScatterLabelStyle{};
    case 8:
      // Braced initialisers are evaluated left to right, unlike call arguments, so the draws
      // inside one keep a fixed order on every compiler.
      return ta::How::NumberFormat{value_of(in), value_of(in), static_cast<double>(n)};
    case 9:
      return ta::How::ChartType{};
    case 10:
      return ta::How::SeriesVisibility{n};
    case 11:
      return ta::How::LegendItem{n};
    case 12:
      return ta::How::LegendTotal{};
    case 13:
      return ta::How::SetValue{};
    case 14:
      return ta::How::WaterfallText{{n, in.byte()}};
    case 15:
      return ta::How::WaterfallFlag{{n}};
    case 16:
      return ta::How::Connector{static_cast<std::int64_t>(static_cast<std::int8_t>(n))};
    case 17:
      return ta::How::StackOrder{};
    case 18:
      return ta::How::SeriesAxis{n};
    case 19:
      return ta::How::SeriesType{n};
    case 20:
      return ta::How::NumberAndText{in.text(), in.text()};
    case 21:
      return ta::How::CurveType{};
    case 22:
      return ta::How::Nothing{};
    case 23:
      return ta::How::AxisSwap{in.text()};
    case 24:
      return ta::How::SegmentStyle{in.text()};
    case 25:
      return ta::How::RangeAxis{in.text()};
    case 26:
      return ta::How::LineWidthAndStyle{in.text()};
    case 27:
      return ta::How::LabelParts{in.text()};
    case 28:
      return ta::How::StyleAndGap{in.text()};
    case 29:
      return ta::How::GridlineStyle{};
    case 30:
      return ta::How::RegionPart{in.text()};
    case 31:
      return ta::How::StrokeTargets{in.text(), {{in.text(), in.text()}}};
    case 32:
      return ta::How::DirectLabelColour{{static_cast<std::uint32_t>(n)}};
    case 33:
      return ta::How::DirectLabelsVisible{};
    case 34:
      return ta::How::ScatterOutline{in.text(), n, in.byte()};
    default:
      return ta::How::Plain{};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{std::string_view(reinterpret_cast<const char*>(data), size)};
  static const char* const kIds[] = {"fillAndStroke.fillColor", "fillAndStroke.strokeStyle",
                                     "line.smoothness.on",      "waterfallConnector.strokeStyle",
                                     "shadedRegion.opacity",    "x"};
  // The modulus has to match the number of entries in `kIds`; a larger one would read past the
  // array.
  const std::string id = kIds[in.byte() % 6];
  const std::string path = in.text();
  ta::Act act;
  switch (in.byte() % 5) {
    case 0:
      act = ta::Act::Set{path, value_of(in)};
      break;
    case 1: {
      ta::Options options;
      // Zero to three options, alike in their first member and differing only in the drawn value.
      for (std::uint8_t k = in.byte() % 4; k > 0; --k)
        options.push_back(ta::Option{"o", value_of(in)});
      act = ta::Act::Choose{std::nullopt, path, std::move(options)};
      break;
    }
    case 2:
      act = ta::Act::Text{path, in.text()};
      break;
    case 3:
      act = ta::Act::Table{};
      break;
    default:
      act = ta::Act::Disabled{};
      break;
  }
  ta::Button button = ta::button(id, "", std::move(act));
  // Set after the button is built, so that any act can meet any `how`, whether or not a real
  // toolbar pairs them.
  button.how = how_of(in);
  // One byte steers the rest of the press: bits 0 and 1 the choice, 2 and 3 the text, 4 and 5 the
  // secondary scales, and its remainders the counts. A value of 5 gives a huge choice, a text from
  // the input, 0 columns and 2 series.
  const std::uint8_t shape = in.byte();
  // Without bit 1 the index lies within 255 of the largest `size_t`, where adding one can wrap
  // round to 0 and slip under a bounds check.
  const std::optional<std::size_t> choice =
      shape & 1 ? std::optional<std::size_t>(shape & 2 ? in.byte() : std::size_t(-1) - in.byte())
                : std::nullopt;
  std::optional<std::string> text;
  // The 5000 digits go far beyond the 48 bytes `text()` can give, and use up no input.
  if (shape & 4) text = shape & 8 ? std::string(5000, '9') : in.text();
  std::vector<std::string> keys;
  for (std::uint8_t k = in.byte() % 4; k > 0; --k) keys.push_back(in.text());

  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 48;
  // Whatever the draws above left over is the document, so a new draw has to come before this
  // line.
  const Value doc = plv_json::parse_or(in.rest, Value::object(), limits);
  const std::vector<std::string> palette = {"#000000", "#1E90FF"};
  plv_pptx_ui_model::menus::ToolbarInputsView view;
  view.document = &doc;
  view.keys = keys;
  view.palette = palette;
  view.column_count = shape % 5;
  view.series_count = shape % 3;
  if (shape & 16)
    view.secondary_scales =
        plv_pptx_ui_model::menus::SecondaryScales{0, 100, 0, shape & 32 ? 0.0 : 10};
  if (auto command = ta::command(button, choice, text, view)) {
    // The command edits a copy because `view` still points at `doc`, which is const. Nothing
    // checks the outcome; a run fails only by crashing or by tripping a sanitizer.
    Value copy = doc;
    plv_pptx_ui_model::commands::Host host;
    command->execute(copy, host);
  }
  return 0;
}
