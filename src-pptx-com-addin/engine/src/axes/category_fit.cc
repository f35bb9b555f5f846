/*
 * Chooses how category labels are shown (as they are, wrapped, stacked or rotated) and works out
 * the room they and the top value labels need. A mode comes from comparing label widths with the
 * band each category gets. That mode is then passed back in to split labels into lines and to size
 * the left and bottom axes, so it should go with the plot width it was chosen for. Nothing is kept
 * between calls: settings are read again from the chart document each time. Widths and heights
 * come from the inputs' text measurements.
 */
#include "plv_pptx_engine/axes/category_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::axes {
namespace {

using bar::Inputs;
using model::Chart;
using plv_json::Value;
namespace doc = plv_pptx_engine::document;

// Halves move away from zero, so -42.5 gives -43, where the floor(x + 0.5) used for line heights
// would give -42.
double round_half_away(double x) { return std::round(x); }

// The settings of one axis "labels" object with their defaults.
struct LabelSettings {
  // Borrowed from the object given to settings_of, so that object must outlive the settings.
  const Value* labels = nullptr;
  std::optional<double> font_size;
  // fontSize x 1.333: every width. Without a font size the labels are drawn
  // at 12 pt, so they are measured there too; a width size of 0 would make
  // every label fit and give wrapped and stacked lines no height.
  double width_size = 15.996;
  double height_size = 16;  // fontSize x 4 / 3: every height
  std::string family = "Arial";
  std::optional<std::string> mechanism;
  std::size_t most_lines = 5;
  double min_angle = 25;
  double max_angle = 60;
  double width_factor = 1;         // maxWidthPaddingFactor
  double effective_factor = 0.99;  // effectivePaddingFactor

  // Rounded to a whole number: the default width size gives 15.996 x 1.1 = 17.6, so 18.
  double line_height() const { return std::floor(width_size * 1.1 + 0.5); }
};

LabelSettings settings_of(const Value& labels) {
  LabelSettings s;
  s.labels = &labels;
  auto num = [&](std::string_view key) { return doc::number(doc::member(&labels, key)); };
  s.font_size = num("fontSize");
  if (s.font_size) {
    s.width_size = *s.font_size * 1.333;
    s.height_size = *s.font_size * 4 / 3;
  }
  if (auto f = doc::string(doc::member(&labels, "fontFamily"))) s.family = *f;
  s.mechanism = doc::string(doc::member(&labels, "fitMechanism"));
  // Zero or a negative count keeps the default of 5 lines.
  if (auto n = num("wrapMaxLines"); n && *n > 0) {
    // Truncated toward zero; a fraction below 1 allows no line at all.
    const double t = std::trunc(*n);
    // Casting a double beyond the range of size_t is undefined behaviour, so huge counts are
    // capped before the cast.
    s.most_lines = t >= static_cast<double>(std::numeric_limits<std::size_t>::max())
                       ? std::numeric_limits<std::size_t>::max()
                       : static_cast<std::size_t>(t);
  }
  s.min_angle = num("minRotationAngleDegrees").value_or(25);
  s.max_angle = num("maxRotationAngleDegrees").value_or(60);
  s.width_factor = num("maxWidthPaddingFactor").value_or(1);
  s.effective_factor = num("effectivePaddingFactor").value_or(0.99);
  return s;
}

// The result refers into the chart document or to the shared null, so it is valid only while the
// chart's document is.
const Value& labels_at(const Chart& chart, std::string_view side) {
  const Value* labels = doc::path(&chart.document.get(), {"axes", side, "labels"});
  return labels != nullptr ? *labels : doc::null_value();
}

// Follows the domain axis wherever it stands, while labels_at reads a fixed side.
const Value& domain_labels(const Chart& chart) {
  const Value* labels = doc::member(&chart.domain_axis(), "labels");
  return labels != nullptr ? *labels : doc::null_value();
}

// For text that is not a whole category label, such as one wrapped line or a truncated label.
double label_w(const Inputs& in, const LabelSettings& s, std::string_view text) {
  return in.text_w(text, s.family, s.width_size);
}

// label_w of category label `index`.
double category_w(const Inputs& in, const LabelSettings& s, std::size_t index) {
  return in.category_w(index, s.family, s.width_size);
}

// Prefers the measured box; without one the height is estimated, so size 16 gives 16 x 1.07 =
// 17.12, rounded to 17.
double label_h(const Inputs& in, std::string_view text, double height_size) {
  if (auto h = in.measured.bbox(text, height_size)) return *h;
  return round_half_away(height_size * 1.07);
}

// `available` for every category, reading the Mekko spans once.
class Bands {
 public:
  // Keeps references to the chart and the settings, so both must outlive this object.
  Bands(const Chart& chart, const LabelSettings& s, double plot_width)
      : chart_(chart), s_(s), plot_width_(plot_width) {
    if (auto spans = chart.mekko_columns()) spans_ = std::move(*spans);
  }

  double operator()(std::size_t index) const {
    double band;
    if (spans_.empty()) {
      // Equal shares of the plot; counting at least one category avoids a division by zero.
      const double n = static_cast<double>(std::max<std::size_t>(chart_.categories.size(), 1));
      band = plot_width_ / n;
    } else if (index < spans_.size()) {
      // Spans are fractions of the plot width: 0.25 to 0.75 of a 400 wide plot gives 200, and 198
      // after the default factors.
      band = plot_width_ * (spans_[index].second - spans_[index].first);
    } else {
      // A category without a column gets no room. The callers that compare widths skip a band of
      // 0, and wrap returns its text whole.
      band = 0;
    }
    return s_.effective_factor * (s_.width_factor * std::max(band, 0.0));
  }

 private:
  const Chart& chart_;
  const LabelSettings& s_;
  double plot_width_;
  std::vector<model::ColumnSpan> spans_;  // empty: no Mekko columns
};

bool is_mekko(const Chart& chart) { return chart.mekko || chart.mekko_widths.has_value(); }

// Besides the ASCII hyphen this takes U+2010 to U+2015, which includes the en and em dashes.
bool is_hyphen(char32_t c) { return c == U'-' || (c >= 0x2010 && c <= 0x2015); }

// Byte offsets of the character starts of `s`, with s.size() at the end.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < s.size();) {
    starts.push_back(pos);
    std::size_t len = 1;
    plv_base::utf8::decode_at(s, pos, len);
    pos += len;
  }
  // The closing offset lets any run of characters be cut as starts[a] to starts[b], and makes the
  // character count size() - 1. A one-byte character followed by a two-byte one gives 0, 1, 3.
  starts.push_back(s.size());
  return starts;
}

// The text is a view into the label being wrapped and must not outlive it.
struct Piece {
  std::string_view text;
  bool spaced = false;  // joined to what precedes it with a space
};

// A word's pieces end after each run of hyphens that another character follows.
void split_word(std::string_view word, std::vector<Piece>& out) {
  std::size_t begin = 0;
  bool first = true;
  std::size_t pos = 0;
  while (pos < word.size()) {
    std::size_t len = 1;
    const char32_t c = plv_base::utf8::decode_at(word, pos, len);
    pos += len;
    if (!is_hyphen(c)) continue;
    // Take the whole run of hyphens.
    while (pos < word.size()) {
      std::size_t next_len = 1;
      if (!is_hyphen(plv_base::utf8::decode_at(word, pos, next_len))) break;
      pos += next_len;
    }
    // A run at the end of the word makes no cut, as an empty piece would follow: "pre-" stays
    // whole, while "a--b" gives "a--" and "b".
    if (pos < word.size()) {
      out.push_back(Piece{word.substr(begin, pos - begin), first});
      first = false;
      begin = pos;
    }
  }
  // Only the first piece of a word is marked as spaced, so the parts of a hyphenated word rejoin
  // on one line without a gap.
  out.push_back(Piece{word.substr(begin), first});
}

}  // namespace

// Reads the settings and the Mekko spans again on each call; loops over many categories use one
// Bands object instead.
double available(const Chart& chart, const Value& labels, std::size_t index, double plot_width) {
  const LabelSettings s = settings_of(labels);
  return Bands(chart, s, plot_width)(index);
}

// Compares neighbours in drawing order and returns the worst excess as a share of their spacing.
// Labels 120 and 100 wide with centres 88 apart need 110, so the ratio is (110 - 88) / 88 = 0.25.
// A result of 0 means no pair overlaps, or there was no pair to compare.
double overlap_ratio(const Inputs& in, double plot_width) {
  const Chart& chart = in.chart;
  const std::size_t n = chart.categories.size();
  if (n < 2) return 0;
  const LabelSettings s = settings_of(domain_labels(chart));
  const Bands bands(chart, s, plot_width);
  const std::vector<double> c = chart.centre_fractions();
  const std::vector<std::size_t> order = chart.render_order();
  std::vector<double> widths(n);
  for (std::size_t i = 0; i < n; ++i) widths[i] = category_w(in, s, i);

  const bool centred =
      doc::string(doc::member(&chart.domain_axis(), "categoryAlignment")) == "center";
  // With centred categories the points of a line chart are a full band apart, otherwise the first
  // and last stand at the plot edges and there is one gap fewer. Five categories over 400 are 80
  // apart when centred and 100 when not, before the factors. Area charts take the second form
  // whatever the alignment.
  const double k0 = !chart.area && centred ? 0 : 1;
  double worst = 0;
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const std::size_t u = order[k];
    const std::size_t v = order[k + 1];
    const double au = bands(u);
    const double av = bands(v);
    // Written as a negation so that NaN is skipped along with zero and negative bands.
    if (!(au > 0) || !(av > 0)) continue;
    double spacing;
    if (is_mekko(chart)) {
      // Columns differ in width, so the real distance between centres is used, without the padding
      // factors.
      spacing = plot_width * (c[v] - c[u]);
    } else if (chart.line_like) {
      spacing = plot_width / std::max(static_cast<double>(n) - k0, 1.0) * s.width_factor *
                s.effective_factor;
    } else {
      // Half of each neighbour's band; the padding factors are already in au and av.
      spacing = (au + av) * 0.5;
    }
    // Centres that coincide or run backwards count as no overlap, which also avoids dividing by
    // zero.
    const double ratio =
        spacing <= 0 ? 0 : std::max((widths[u] + widths[v]) * 0.5 - spacing, 0.0) / spacing;
    worst = std::max(worst, ratio);
  }
  return worst;
}

// Horizontal charts test labels against a share of the canvas, vertical ones against the category
// bands. The angle is 0 in every mode but Rotate.
Fit fit(const Inputs& in, double plot_width) {
  const Chart& chart = in.chart;
  const LabelSettings s = settings_of(domain_labels(chart));
  const std::optional<std::string>& m = s.mechanism;

  if (chart.horizontal) {
    if (m == "none") return {CategoryFit::None, 0};
    // Any mechanism other than "wrap" leaves the labels alone here; with none set, wrapping is
    // still considered.
    if (m && *m != "wrap") return {CategoryFit::AsIs, 0};
    // left_category_width wraps at this same fifth of the canvas width, so the two must change
    // together.
    const double limit = chart.canvas_width * 0.2;
    if (limit <= 0) return {CategoryFit::AsIs, 0};
    for (std::size_t i = 0; i < chart.categories.size(); ++i) {
      if (category_w(in, s, i) > limit) return {CategoryFit::Wrap, 0};
    }
    return {CategoryFit::AsIs, 0};
  }

  if (chart.categories.empty()) return {CategoryFit::AsIs, 0};

  if (m == "wrap") {
    const Bands bands(chart, s, plot_width);
    for (std::size_t i = 0; i < chart.categories.size(); ++i) {
      const double a = bands(i);
      // One label wider than its band turns wrapping on for the whole axis. Categories without a
      // band have no say.
      if (a > 0 && category_w(in, s, i) > a) return {CategoryFit::Wrap, 0};
    }
    return {CategoryFit::AsIs, 0};
  }

  const double r = overlap_ratio(in, plot_width);
  // An overlap of up to half a percent of the spacing is tolerated.
  if (r <= 0.005) return {CategoryFit::AsIs, 0};
  // For vertical charts, overlapping labels are stacked unless rotation is asked for, so an unset
  // mechanism and "none" both end here.
  if (m != "rotation") return {CategoryFit::Stack, 0};
  // The power keeps the angle near the minimum for small overlaps. With the defaults, a ratio of
  // 0.25 gives t = 0.03125 and 25 + 35 x 0.03125 = 26.09, so -26 degrees; a ratio of 1 or more
  // gives -60.
  const double t = std::pow(std::min(r, 1.0), 2.5);
  const double angle = -round_half_away(s.min_angle + (s.max_angle - s.min_angle) * t);
  return {CategoryFit::Rotate, angle};
}

// Puts each label, in drawing order, on the lowest level where it clears the label before it. With
// labels 100 wide centred at 50, 110 and 170 and a gap of 5.6, the second starts at 60 and goes to
// level 1, and the third starts at 120, past 105.6, and returns to level 0.
StackAssignment stack_assignment(const Inputs& in, double plot_width) {
  const Chart& chart = in.chart;
  const LabelSettings s = settings_of(domain_labels(chart));
  StackAssignment out;
  const auto offset = doc::number(doc::member(s.labels, "stackingOffset"));
  if (offset) {
    // An offset of 0 is read as 20, so levels do not fall on top of each other.
    out.offset = *offset == 0 ? 20 : *offset;
  } else {
    // One line height plus five percent: 18 x 1.05 = 18.9 without a font size.
    out.offset = std::floor(s.width_size * 1.1 + 0.5) * 1.05;
  }
  std::size_t level_count = 3;
  if (auto levels = doc::number(doc::member(s.labels, "stackingLevels"));
      levels && !std::isnan(*levels)) {
    // Rounded and held to 2 to 4 levels, so 1 gives 2 and 9 gives 4. NaN is kept out above because
    // clamp would let it through to the integer cast.
    level_count = static_cast<std::size_t>(std::clamp(round_half_away(*levels), 2.0, 4.0));
  }

  // The right edge of the last label on each level; minus infinity lets the first label on a level
  // always fit.
  std::vector<double> right(level_count, -std::numeric_limits<double>::infinity());
  const double gap = std::max(s.width_size * 0.35, 4.0);
  const std::vector<double> c = chart.centre_fractions();
  out.levels.assign(chart.categories.size(), 0);
  for (std::size_t i : chart.render_order()) {
    // Guards the reads of c and the write to out.levels below.
    if (i >= chart.categories.size()) continue;
    const double w = category_w(in, s, i);
    const double x = plot_width * c[i];
    std::size_t level = level_count;
    for (std::size_t k = 0; k < level_count; ++k) {
      if (x - w * 0.5 >= right[k] + gap) {
        level = k;
        break;
      }
    }
    if (level == level_count) {
      // No level is free, so take the one whose last label ends furthest left, where the overlap
      // is smallest. Ties go to the lower level.
      level = 0;
      for (std::size_t k = 1; k < level_count; ++k) {
        if (right[k] < right[level]) level = k;
      }
    }
    right[level] = x + w * 0.5;
    out.levels[i] = static_cast<std::uint32_t>(level);
  }
  return out;
}

// Shortens the text from its end until it fits together with the ellipsis. The ellipsis is added
// even when the whole text would fit, so callers decide first that a cut is needed. It is also the
// result when nothing fits, even if it is itself wider than the width.
std::string truncate(const Inputs& in, std::string_view text, std::string_view family, double width,
                     double size) {
  constexpr std::string_view kEllipsis = "...";
  if (text.empty() || in.text_w(kEllipsis, family, size) > width) return std::string(kEllipsis);
  const std::vector<std::size_t> starts = char_starts(text);
  std::size_t n = starts.size() - 1;  // characters kept
  while (true) {
    std::string candidate(text.substr(0, starts[n]));
    candidate += kEllipsis;
    if (in.text_w(candidate, family, size) <= width) return candidate;
    // Drop the last kept character and any white space it leaves at the end.
    std::size_t keep = 0;
    // Looks back from the character before the last kept one; j-- > 0 tests before it decrements,
    // so the unsigned index cannot wrap. "ab cd" shrinks to "ab c" and then to "ab", never to "ab
    // " with a space before the ellipsis.
    for (std::size_t j = n - 1; j-- > 0;) {
      std::size_t len = 1;
      if (!plv_base::utf8::is_white_space(plv_base::utf8::decode_at(text, starts[j], len))) {
        keep = j + 1;
        break;
      }
    }
    if (keep == 0) return std::string(kEllipsis);
    n = keep;
  }
}

// Fills lines greedily, treating each line feed as a forced break. Words go in whole where they
// fit, may break after hyphens, and are cut between characters only when a piece is wider than a
// line. Text that needs more than most_lines lines has its last line truncated.
std::vector<std::string> wrap(const Inputs& in, std::string_view text, std::string_view family,
                              std::size_t most_lines, double width, double size) {
  // Without room to wrap in, the text comes back unchanged, line feeds included.
  if (text.empty() || width <= 0) return {std::string(text)};
  auto width_of = [&](std::string_view s) { return in.text_w(s, family, size); };

  std::vector<std::string> lines;
  bool overflow = false;
  std::size_t begin = 0;
  while (!overflow) {
    const std::size_t feed = text.find('\n', begin);
    const std::string_view paragraph =
        text.substr(begin, feed == std::string_view::npos ? std::string_view::npos : feed - begin);
    // Tested before each paragraph, so a further one, even a blank one, counts as overflow once
    // the lines are used up.
    if (lines.size() >= most_lines) {
      overflow = true;
      break;
    }
    const std::string_view trimmed = plv_base::utf8::trim_white_space(paragraph);
    if (trimmed.empty()) {
      // Blank paragraphs keep their line: "a\n\nb" gives three lines.
      lines.emplace_back();
    } else {
      std::vector<Piece> pieces;
      for (std::string_view word : text::split_white_space(trimmed)) split_word(word, pieces);

      std::string current;
      // Adds a piece to the current line, or closes that line and starts the next with it. False
      // means that the limit is reached and the piece has no line to go on. An empty line takes a
      // piece unmeasured, since the loop below has already cut it to size.
      auto place = [&](std::string_view piece, bool spaced) {
        if (current.empty()) {
          current.assign(piece);
          return true;
        }
        std::string candidate = current;
        if (spaced) candidate += ' ';
        candidate += piece;
        if (width_of(candidate) <= width) {
          current = std::move(candidate);
          return true;
        }
        lines.push_back(std::move(current));
        current.assign(piece);
        return lines.size() < most_lines;
      };
      for (const Piece& piece : pieces) {
        if (!(width_of(piece.text) > width)) {
          if (!place(piece.text, piece.spaced)) {
            overflow = true;
            break;
          }
          continue;
        }
        // Cut into the longest prefixes that fit, at least one character each.
        const std::vector<std::size_t> starts = char_starts(piece.text);
        std::size_t from = 0;  // character index
        const std::size_t count = starts.size() - 1;
        bool spaced = piece.spaced;
        while (from < count) {
          const std::size_t remaining = count - from;
          // A binary search, which relies on a longer prefix never being narrower. best starts at
          // 1, so a character wider than the line is still placed and the loop moves on.
          std::size_t lo = 1, hi = remaining, best = 1;
          while (lo <= hi) {
            const std::size_t mid = (lo + hi) / 2;
            const std::string_view prefix =
                piece.text.substr(starts[from], starts[from + mid] - starts[from]);
            if (width_of(prefix) <= width) {
              best = mid;
              lo = mid + 1;
            } else {
              hi = mid - 1;
            }
          }
          const std::string_view chunk =
              piece.text.substr(starts[from], starts[from + best] - starts[from]);
          if (!place(chunk, spaced)) {
            overflow = true;
            break;
          }
          // Later chunks continue the same word, so no space may go before them.
          spaced = false;
          from += best;
        }
        if (overflow) break;
      }
      if (overflow) break;
      // Every successful place leaves fewer than most_lines closed lines, so there is room for
      // this last one.
      lines.push_back(std::move(current));
    }
    if (feed == std::string_view::npos) break;
    // A line feed at the very end leaves an empty paragraph, which becomes a blank last line.
    begin = feed + 1;
  }

  if (!overflow) {
    if (lines.empty()) return {std::string(text)};
    return lines;
  }
  // With a limit of 0 there is no line to truncate, so the whole text is returned as one line.
  if (lines.empty()) return {std::string(text)};
  if (lines.size() > most_lines) lines.resize(most_lines);
  // The ellipsis marks the dropped text, so it is added even if this line fits by itself.
  lines.back() = truncate(in, lines.back(), family, width, size);
  return lines;
}

// Only Wrap splits a label; in the other modes it is one line, whatever its width.
std::vector<std::string> category_lines(const Inputs& in, CategoryFit mode, std::size_t index,
                                        double plot_width) {
  const Chart& chart = in.chart;
  if (index >= chart.categories.size()) return {};  // callers pass existing categories only
  const std::string& label = chart.categories[index];
  if (mode != CategoryFit::Wrap) return {label};
  const Value& labels = domain_labels(chart);
  const LabelSettings s = settings_of(labels);
  return wrap(in, label, s.family, s.most_lines, available(chart, labels, index, plot_width),
              s.width_size);
}

// The widest label as it will be drawn in the given mode, using the left axis's own label
// settings.
double left_category_width(const Inputs& in, CategoryFit mode) {
  const Chart& chart = in.chart;
  const LabelSettings s = settings_of(labels_at(chart, "left"));
  double widest = 0;
  auto consider = [&](std::string_view text) { widest = std::max(widest, label_w(in, s, text)); };
  for (std::size_t i = 0; i < chart.categories.size(); ++i) {
    const std::string& label = chart.categories[i];
    if (mode == CategoryFit::Wrap) {
      for (const std::string& line :
           wrap(in, label, s.family, s.most_lines, chart.canvas_width * 0.2, s.width_size)) {
        consider(line);
      }
    } else if (mode == CategoryFit::None) {
      // Unwrapped labels may take up to half the canvas; longer ones are measured as truncated to
      // that width.
      const double half = chart.canvas_width * 0.5;
      if (chart.canvas_width > 0 && category_w(in, s, i) > half) {
        consider(truncate(in, label, s.family, half, s.width_size));
      } else {
        widest = std::max(widest, category_w(in, s, i));
      }
    } else {
      widest = std::max(widest, category_w(in, s, i));
    }
  }
  return widest;
}

// The height the bottom axis labels need. A scatter chart or a value axis at the bottom is sized
// from its formatted end values, and the mode matters only for categories.
double bottom_band(const Inputs& in, CategoryFit mode, double plot_width, double angle) {
  const Chart& chart = in.chart;
  const Value& labels = labels_at(chart, "bottom");
  const LabelSettings s = settings_of(labels);

  auto value_band = [&](double lo, double hi) {
    const Value* format = doc::member(&labels, "numberFormat");
    const Value& f = format != nullptr ? *format : doc::null_value();
    // The low end is taken as at most 0, so a scale from 10 to 50 is measured with the labels for
    // 0 and 50.
    const double h1 = label_h(in, bar::format_number(f, std::min(lo, 0.0)), s.height_size);
    const double h2 = label_h(in, bar::format_number(f, hi), s.height_size);
    return std::max(std::max(h1, 0.0), h2);
  };
  if (chart.scatter) {
    const auto [lo, hi] = model::fitted(chart, true);
    return value_band(lo, hi);
  }
  const auto id = doc::string(doc::path(&chart.document.get(), {"axes", "bottom", "id"}));
  if (id == "primaryRange" || id == "secondaryRange") return value_band(in.value_min, in.value_max);

  std::vector<std::string> fallback;
  const std::vector<std::string>* texts = &chart.categories;
  if (texts->empty()) {
    // Sample text that gives a chart without categories the height of an ordinary label.
    fallback.push_back("1234567890");
    texts = &fallback;
  }
  const double line_height = s.line_height();
  double band = 0;
  switch (mode) {
    case CategoryFit::AsIs:
    case CategoryFit::None:
      for (const std::string& t : *texts) band = std::max(band, label_h(in, t, s.height_size));
      return band;
    case CategoryFit::Rotate: {
      // Degrees to radians. The absolute values below make the negative angles from fit measure
      // like positive ones.
      const double theta = round_half_away(angle) * 0.017453292519943295;
      const double cos_t = std::abs(js_math::cos(theta));
      const double sin_t = std::abs(js_math::sin(theta));
      for (const std::string& t : *texts) {
        // Height of a rotated box: a label 100 wide and 18 high at 30 degrees needs 18 x 0.866 +
        // 100 x 0.5 = 65.6.
        band = std::max(band, line_height * cos_t + sin_t * label_w(in, s, t));
      }
      return band;
    }
    case CategoryFit::Wrap: {
      const Bands bands(chart, s, plot_width);
      for (std::size_t i = 0; i < texts->size(); ++i) {
        const std::size_t n =
            wrap(in, (*texts)[i], s.family, s.most_lines, bands(i), s.width_size).size();
        band = std::max(band, line_height * static_cast<double>(n));
      }
      return band;
    }
    case CategoryFit::Stack: {
      const StackAssignment a = stack_assignment(in, plot_width);
      // Counts the highest level in use, not the number allowed: with level 2 in use and an offset
      // of 18.9, the band is 18 + 37.8 = 55.8.
      std::uint32_t top = 0;
      for (std::uint32_t level : a.levels) top = std::max(top, level);
      return line_height + a.offset * static_cast<double>(top);
    }
  }
  return band;
}

// The larger height of the two end labels of the secondary scale, or 0 when the chart has no such
// scale.
double top_value_band(const Inputs& in) {
  const Chart& chart = in.chart;
  const std::optional<bar::Values> scale = bar::secondary_values_in(chart, std::nullopt);
  if (!scale) return 0;
  const auto fs =
      doc::number(doc::path(&chart.document.get(), {"axes", "top", "labels", "fontSize"}));
  // The fallback of 16 equals the default height size of the other axis labels.
  const double size = fs ? *fs * 4 / 3 : 48.0 / 3;
  const Value* top = doc::path(&chart.document.get(), {"axes", "top"});
  const Value format = bar::tick_format(
      bar::secondary_format(top != nullptr ? *top : doc::null_value()), scale->interval);
  const double h1 = label_h(in, bar::format_number(format, scale->max), size);
  const double h2 = label_h(in, bar::format_number(format, scale->min), size);
  return std::max({0.0, h1, h2});
}

// Identifies a label by its index and text or, in a Mekko chart, by its column's place from the
// left and its centre in percent. With columns 0 to 0.2, 0.2 to 0.6 and 0.6 to 1, the middle one
// gives 1 and "40". An index without a column falls back to the first form.
CategoryKey category_key(const Chart& chart, std::size_t index, std::string_view label) {
  if (is_mekko(chart)) {
    const auto spans = chart.mekko_columns();
    if (spans && index < spans->size()) {
      const auto& own = (*spans)[index];
      std::uint64_t before = 0;
      // Counted by position, because the index need not follow the order of the columns across the
      // plot.
      for (const auto& span : *spans) {
        if (span.first < own.first) ++before;
      }
      const double centre = (own.first + own.second) * 0.5 * 100;
      // The comparison also catches negative zero, so the text has no sign.
      return CategoryKey{before, centre == 0 ? std::string("0") : bar::plain_number(centre)};
    }
  }
  return CategoryKey{index, std::string(label)};
}

// Finds the override by label text or by the index written as a decimal key. The result refers
// into labels or to the shared null, so it must not outlive them.
const Value& label_override(const Value& labels, bool by_value, std::size_t index,
                            std::string_view text) {
  const Value* overrides = doc::member(&labels, "overrides");
  const Value* found = by_value
                           ? doc::member(doc::member(overrides, "byValue"), text)
                           : doc::member(doc::member(overrides, "byIndex"), std::to_string(index));
  return found != nullptr ? *found : doc::null_value();
}

}  // namespace plv_pptx_engine::axes
