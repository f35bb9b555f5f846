// One tick of live text editing. PowerPoint's text shape does not grow by
// itself the way the chart would draw a free text box, and a docked title
// moves the plot when its lines change: the tick answers both.
#include "plv_pptx_mac_helper/text_live.h"

#include <cmath>
#include <cstdio>

#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_ui/text_edit.h"
#include "plv_pptx_ui/text_fit.h"

namespace plv_pptx_mac_helper::text_live {

// The live state of the edit under way on this thread; a trial of a tick
// on another thread takes a copy.
struct State {
  // Upright keeps the edge or middle that the alignment fixes, Rotated keeps the centre, and None
  // means that the shape is not moved at all.
  enum class Orientation { None, Upright, Rotated };
  // The box that later moves are worked out from. Measuring from here and not from the previous
  // tick keeps small shifts from adding up.
  struct Reference {
    double left = 0, top = 0, width = 0, height = 0;
    int alignment = 0;
  };
  std::optional<std::string> key;
  // Widest the box may grow, side margins included; without a value there is no limit.
  std::optional<double> max_width;
  std::optional<plv_pptx_scene::Rect> pending;
  std::optional<std::string> last_text;
  // Set whenever the text changes and cleared when the relayout starts; without a value no
  // relayout is due.
  std::optional<Clock::time_point> deadline;
  Reference reference;
  Orientation orientation = Orientation::None;
  // Asks the next tick to take its reference afresh, because a relayout has just answered with a
  // record.
  bool reread = false;
};

namespace {

using Live = State;
using Orientation = State::Orientation;
using Reference = State::Reference;

Live& live() {
  thread_local Live state;
  return state;
}

bool docked_and_written(std::string_view element_key, std::string_view html) {
  return plv_pptx_ui::text_fit::docked(element_key) && !plv_pptx_ui::text_edit::is_empty(html);
}

std::string two_decimals(const std::optional<double>& v) {
  if (!v) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", *v);
  return buf;
}

// An alignment field truncated towards zero; out-of-range values mean none.
int alignment_of(double v) {
  // The bound keeps the cast defined, as a NaN or 1e300 does not fit an int. 2.9 gives 2 and -1.5
  // gives -1.
  if (!std::isfinite(v) || std::abs(v) > 1e6) return 0;
  return static_cast<int>(v);
}

}  // namespace

std::optional<Numbers> parse(const std::vector<std::string_view>& fields) {
  if (fields.size() != 15) return std::nullopt;
  std::array<double, 15> v{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Overflowing exponents read as infinities: no number a shape can have.
    const auto n = fields::number(fields[i]);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    v[i] = *n;
  }
  // The fields have no names, so their order must match the order of the members of Numbers.
  return Numbers{v[0], v[1], v[2],  v[3],  v[4],  v[5],  v[6], v[7],
                 v[8], v[9], v[10], v[11], v[12], v[13], v[14]};
}

void reset() { live() = Live{}; }

std::shared_ptr<const State> state() { return std::make_shared<const State>(live()); }

void adopt(const std::shared_ptr<const State>& state) { live() = state ? *state : Live{}; }

// Tells in advance, without changing the state, whether tick would ask the chart for a laid box or
// a relayout. The conditions mirror those at the end of tick, so the two must change together.
bool lays_out(std::string_view edit_key, std::string_view element_key, std::string_view html,
              Clock::time_point now) {
  if (!docked_and_written(element_key, html)) return false;
  const Live& state = live();
  // A new edit starts with the laid box of its text.
  if (!state.key || *state.key != edit_key || !state.last_text) return true;
  return *state.last_text == html && state.deadline && now >= *state.deadline;
}

plv_base::Status tick(chart::Chart& chart, std::string_view edit_key, std::string_view element_key,
                      const Numbers& n, std::string_view html,
                      const std::vector<plv_pptx_ui::text_toolbar::StyleWrite>& writes,
                      Clock::time_point now, const chart::Cx& cx, std::string& out) {
  Live& state = live();
  const bool first = !state.key || *state.key != edit_key;
  if (first) {
    state = Live{};
    state.key = std::string(edit_key);
  }
  const bool docked = plv_pptx_ui::text_fit::docked(element_key);
  // Folds the angle so that 90, 270 and -90 all give 90: fmod(-90, 180) is -90, and adding 180
  // makes it 90.
  double turn = std::fmod(n.rotation, 180.0);
  if (turn < 0) turn += 180.0;
  const bool rotated = std::abs(turn - 90.0) <= 1.0;
  const bool word_wrap = n.word_wrap != 0;

  bool wrapped = true;
  char mode = '-';
  if (first || state.reread) {
    state.reread = false;
    // A docked shape that is not rotated takes no reference, so no new position is worked out for
    // it below.
    if (docked && !rotated) {
      state.orientation = Orientation::None;
    } else {
      state.orientation = rotated ? Orientation::Rotated : Orientation::Upright;
      state.reference = Reference{n.left, n.top, n.width, n.height, alignment_of(n.alignment)};
      if (first && !docked) {
        for (const auto& element : chart.scene.elements) {
          if (element.id != element_key) continue;
          if (element.text && element.text->wrap_pt) {
            // wrap_pt bounds the text alone, while the width compared with it later includes the
            // margins.
            state.max_width = *element.text->wrap_pt + n.margin_left + n.margin_right;
          }
          break;
        }
      }
      if (first && word_wrap) {
        // Only the first tick can find that the text is not wrapped; later wrapped stays true and
        // the word_wrap field decides alone.
        wrapped = n.count_a > n.count_b;
        if (!wrapped) mode = '0';
      }
    }
  }

  std::optional<double> new_width;
  std::optional<double> new_height;
  if (!docked) {
    // For a rotated shape the two bounds trade places, but the margins stay with their own sides.
    const double need_w =
        (rotated ? n.bounds_height : n.bounds_width) + n.margin_left + n.margin_right;
    const double need_h =
        (rotated ? n.bounds_width : n.bounds_height) + n.margin_top + n.margin_bottom;
    // A box only grows here: a smaller need changes nothing, and half a point of slack absorbs
    // measuring noise.
    const auto grow_height = [&] {
      if (need_h > n.height + 0.5) new_height = need_h;
    };
    if (wrapped && word_wrap) {
      grow_height();
    } else if (need_w > n.width + 0.5) {
      // With a limit of 200, a width of 150 and a need of 230, the width becomes 200 and the mode
      // '1'. The height waits for a later tick, since need_h was measured on the present lines.
      if (state.max_width && need_w > *state.max_width) {
        if (*state.max_width > n.width + 0.5) new_width = *state.max_width;
        mode = '1';
      } else {
        new_width = need_w;
        grow_height();
      }
    } else {
      grow_height();
    }
  }

  std::optional<double> new_left;
  std::optional<double> new_top;
  if (state.orientation != Orientation::None) {
    const Reference& ref = state.reference;
    // Growth is counted from the reference. With left 100, width 50 and alignment 2, a new width
    // of 70 gives dw 20 and a shift of 10, so left becomes 90; alignment 3 would give 80 and keep
    // the right edge.
    const double dw = new_width.value_or(n.width) - ref.width;
    const double dh = new_height.value_or(n.height) - ref.height;
    if (std::abs(dw) >= 0.25 || std::abs(dh) >= 0.25) {
      const bool turned = state.orientation == Orientation::Rotated;
      const double shift = turned || ref.alignment == 2 ? dw / 2 : ref.alignment == 3 ? dw : 0;
      const double left = ref.left - shift;
      const double top = turned ? ref.top - dh / 2 : ref.top;
      if (std::abs(left - n.left) >= 0.25 || std::abs(top - n.top) >= 0.25) {
        if (std::abs(left - n.left) >= 0.25) new_left = left;
        if (std::abs(top - n.top) >= 0.25) new_top = top;
      }
    }
  }

  const std::size_t start = out.size();
  // One F record holds left, top, width, height and mode, with "-" for whatever stays as it is. It
  // must precede the record of a relayout, which is appended after it.
  if (new_left || new_top || new_width || new_height || mode != '-') {
    out += "F\t" + two_decimals(new_left) + "\t" + two_decimals(new_top) + "\t" +
           two_decimals(new_width) + "\t" + two_decimals(new_height) + "\t" + std::string(1, mode) +
           "\n";
  }

  if (docked_and_written(element_key, html)) {
    if (!state.last_text) {
      // The first text only records its box, which is handed to the relayout later on.
      state.pending = chart.laid_box(element_key, html, writes, cx);
      state.last_text = std::string(html);
    } else if (*state.last_text != html) {
      // Each change pushes the deadline back, so steady typing puts the relayout off until the
      // text rests for kSettle.
      state.deadline = now + kSettle;
      state.last_text = std::string(html);
    } else if (state.deadline && now >= *state.deadline) {
      // Cleared before the call, so a relayout that fails is not tried again at every tick but
      // only after another change.
      state.deadline.reset();
      std::string laid;
      PLV_TRY(chart.relayout_editing(element_key, html, writes, state.pending, cx, laid));
      if (laid.size() > 1 && laid.starts_with("D\t")) {
        out += laid;
        state.reread = true;
      }
    }
  }
  // A tick that succeeds thus leaves at least one record, even when nothing changes.
  if (out.size() == start) out += "N\n";
  return {};
}

}  // namespace plv_pptx_mac_helper::text_live
