/*
 * Reads the chart data that another add-in embedded in a slide and turns it into a chart document.
 * `find` opens the deck, loads the slide's data object, looks up the element that owns the named
 * shape and gathers what drawing needs into a `Found`. `convert` then works from the `Found`
 * alone, without the deck, and picks the mapper by which chart reading is set. Both report failure
 * as a `Refusal`, a short code plus a message.
 */
#include "plv_pptx_tc/convert.h"

#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_pptx_tc/cfb.h"
#include "plv_pptx_tc/model.h"
#include "plv_pptx_tc/package.h"

namespace plv_pptx_tc {

namespace {

Refusal refusal(std::string code, std::string message) {
  return Refusal{std::move(code), std::move(message)};
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// Each step needs the result of the one before, so the first failure returns at once. The code
// tells how far reading came: the deck, the slide's data object, the object's content, then the
// shape within it.
plv_base::Result<Found, Refusal> find(std::string_view deck, std::uint64_t n,
                                      std::string_view shape) {
  auto zip = zip::Zip::open(deck);
  if (!zip.ok()) return plv_base::fail(refusal("unreadable_deck", zip.error()));
  const package::Package pkg(std::move(zip.value()));
  auto slides = pkg.slides();
  if (!slides.ok()) return plv_base::fail(refusal("unreadable_deck", slides.error()));
  // Slide numbers start at 1: in a deck of 3 slides, 0 and 4 are refused and 3 reads index 2.
  // Without the zero test the unsigned `n - 1` would wrap around.
  if (n == 0 || n > slides->size())
    return plv_base::fail(refusal("unreadable_deck", "the deck has no slide " + std::to_string(n)));
  const std::string& slide = (*slides)[n - 1];
  auto shapes = pkg.shapes(slide);
  if (!shapes.ok()) return plv_base::fail(refusal("unreadable_deck", shapes.error()));

  // Points into `shapes`, which must stay unchanged while this is used. The first matching object
  // wins.
  const package::SlideShape* data = nullptr;
  for (const auto& s : *shapes) {
    if (s.ole && s.ole->first == kDataProgId) {
      data = &s;
      break;
    }
  }
  if (data == nullptr)
    return plv_base::fail(
        refusal("no_slide_data",
                "this slide has no data object of another add-in, so its charts cannot be read"));
  auto embedded = pkg.bytes(data->ole->second);
  if (!embedded.ok()) return plv_base::fail(refusal("no_slide_data", embedded.error()));
  auto cfb = cfb::Cfb::open(*embedded);
  if (!cfb.ok())
    return plv_base::fail(
        refusal("damaged_slide_data", "the add-in data object is damaged: " + cfb.error()));
  auto stream = cfb->stream({"think-cellXML"});
  if (!stream.ok()) return plv_base::fail(refusal("damaged_slide_data", stream.error()));
  // A result that is ok can still hold no stream, so absence is tested apart from a read error,
  // before the double dereference below.
  if (!stream.value())
    return plv_base::fail(
        refusal("damaged_slide_data", "the add-in data object has no XML stream"));
  auto doc = model::Doc::parse(**stream);
  if (!doc.ok())
    return plv_base::fail(
        refusal("damaged_slide_data", "the add-in data is not readable XML: " + doc.error()));
  auto owner = doc->element_of_shape(shape);
  if (!owner)
    return plv_base::fail(refusal("not_in_slide_data",
                                  "this shape is not part of a chart in the slide's add-in data"));

  Found f;
  auto& [item, attached] = *owner;
  // A null chart or a class without a reader is no error here. The `Found` then carries no
  // reading, and `convert` words the refusal from the class name.
  const xml::Element* chart = doc->object(item.id);
  if (chart != nullptr) {
    if (item.class_name == "CSequenceChartSE")
      f.sequence = sequence::read(*doc, *chart);
    else if (item.class_name == "CPieChartSE")
      f.pie = pie::read(*doc, *chart);
    else if (item.class_name == "CScatterChartSE")
      f.scatter = scatter::read(*doc, *chart);
  }
  if (f.sequence)
    f.chart_shape = f.sequence->shape_name;
  else if (f.pie)
    f.chart_shape = f.pie->shape_name;
  else if (f.scatter)
    f.chart_shape = f.scatter->shape_name;
  f.theme = pkg.theme_colours(slide);
  for (const auto& s : *shapes) {
    // Keyed by tag, so if two shapes share a tag the later text replaces the earlier one.
    if (s.tag && s.text) f.texts[*s.tag] = *s.text;
  }
  if (f.chart_shape) {
    for (const auto& s : *shapes) {
      if (s.tag != f.chart_shape) continue;
      if (s.chart) {
        // The chart part is optional: if it can't be loaded or parsed, the field stays empty and
        // the sequence mapper gets a null pointer instead.
        if (auto root = pkg.xml(*s.chart); root.ok()) {
          if (auto part = chart_part::parse(*root, f.theme); part.ok())
            f.chart_part = std::move(part.value());
        }
      }
      // The search ends at the first shape with this tag, even if it holds no chart.
      break;
    }
  }
  f.minor_font = pkg.minor_font(slide);
  f.version = doc->version();
  f.class_name = std::move(item.class_name);
  f.shapes = std::move(item.shapes);
  f.attached = std::move(attached);
  return f;
}

// With no reading set, only the theme, the texts and the size are filled in.
map::MapContext context_of(const Found& f, double width, double height) {
  map::MapContext c;
  c.theme = f.theme;
  c.shape_texts = f.texts;
  c.width = width;
  c.height = height;
  auto font = [&](const std::optional<std::string>& name) {
    // A name starting with '+' refers to a theme font and is no family name, so "+mn-lt" gives the
    // minor font, as a missing name does, while "Arial" is kept.
    return !name || (!name->empty() && (*name)[0] == '+') ? f.minor_font : name;
  };
  auto has_legend_se = [&] {
    for (const auto& a : f.attached)
      if (a.size() >= 8 && ends_with(a, "LegendSE")) return true;
    return false;
  };
  if (f.sequence) {
    c.font_size = f.sequence->font_size;
    if (const auto idx = f.sequence->label_colour) {
      if (const auto name = map::theme_name(*idx)) {
        if (auto it = f.theme.find(std::string(*name)); it != f.theme.end())
          c.text_colour = it->second;
      }
    }
    c.font_family = font(f.sequence->font_name);
    c.legend_element = has_legend_se();
  } else if (f.pie) {
    c.font_size = f.pie->font_size;
    c.font_family = f.minor_font;
    c.legend_element = has_legend_se();
  } else if (f.scatter) {
    c.font_size = f.scatter->font_size;
    c.font_family = font(f.scatter->font_name);
    // Compared by full name, because the ending test above would also accept
    // "CBubbleSizeLegendSE", which `convert` passes on separately.
    c.legend_element = std::find(f.attached.begin(), f.attached.end(), "CScatterChartLegendSE") !=
                       f.attached.end();
  }
  return c;
}

plv_base::Result<map::Mapped, Refusal> convert(const Found& f, double width, double height) {
  const std::string lowered = plv_base::ascii::lower(f.class_name);
  // Tested on the lowered class name before a mapper is chosen, so the word may stand anywhere in
  // the name and in either case.
  for (std::string_view word : {"gantt", "timeline", "calendar"}) {
    if (lowered.find(word) != std::string::npos)
      return plv_base::fail(
          refusal("gantt", "Gantt charts can't be converted yet; the chart is left as it is"));
  }
  const map::MapContext context = context_of(f, width, height);
  std::optional<map::Result> mapped;
  if (f.pie) {
    mapped = map::pie(*f.pie, context);
  } else if (f.scatter) {
    const bool size_legend =
        std::find(f.attached.begin(), f.attached.end(), "CBubbleSizeLegendSE") != f.attached.end();
    mapped = map::scatter(*f.scatter, context, size_legend);
  } else if (f.sequence) {
    mapped = map::sequence(*f.sequence, f.chart_part ? &*f.chart_part : nullptr, context);
  }
  if (mapped) {
    if (!mapped->ok())
      return plv_base::fail(
          refusal("unsupported_chart", mapped->error() + "; it is left as it is"));
    return std::move(mapped->value());
  }
  std::string reason;
  // Reached only when no reading is set, since a mapper's result returns above. The 7 below is the
  // length of "ChartSE", the ending that tells an unhandled kind of chart from an element that is
  // no chart.
  if (f.class_name == "CScatterChartSE" || f.class_name == "CBubbleSizeLegendSE")
    reason = "scatter and bubble charts are not converted yet";
  else if (f.class_name.size() < 7)
    reason = "this element is not a chart";
  else if (ends_with(f.class_name, "ChartSE"))
    reason = "this kind of chart is not converted yet";
  else
    reason = "this element is not a chart";
  return plv_base::fail(refusal("unsupported_chart", reason + "; it is left as it is"));
}

}  // namespace plv_pptx_tc
