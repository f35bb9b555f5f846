// The settle step after an overlay event, and the overlay status line.
#include <algorithm>
#include <cstdio>

#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/requests.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

// One chart written during the settle with its write lines.
struct Written {
  std::string id;
  std::string lines;
};

Error stale() { return Error{"stale", "the shown chart is not loaded"}; }

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Lives for one settle: the references point at the caller's session and answer, and `written_`
// gathers chart writes until append_written puts them into the answer.
class Settle {
 public:
  Settle(Helper& helper, Helper::State& state, overlay::Session& session, std::string& answer)
      : helper_(helper), state_(state), session_(session), answer_(answer) {}

  // Applies what the overlay asks for, brings the views up to date, replays a waiting click, and
  // only then adds the chart writes, the painting and the card to the answer. A failed change
  // returns early, before any of these later steps.
  Done run() {
    const std::string before = session_.current();
    auto requests = session_.flush(answer_);
    bool sync = false;
    // One kind of change is handled per settle: writes come before a command, and a command before
    // a frame. With none of them, a reason or a waiting click is still enough for a sync.
    if (requests.writes) {
      PLV_TRY(drag(*requests.writes));
      sync = true;
    } else if (requests.command) {
      PLV_TRY(command(*requests.command));
      sync = true;
    } else if (requests.frame) {
      PLV_TRY(frame(*requests.frame));
      sync = true;
    } else {
      sync = requests.reason || requests.click_pending;
    }
    // The sync must come before the replay, so that the click meets views that match the changed
    // documents.
    if (sync) sync_views(requests.reason);
    if (requests.click_pending) replay_click();
    append_written();
    // The current chart is read again because the steps above may have changed it. The lookup also
    // has to wait until here: copying charts inserts into the map, and a rehash invalidates
    // iterators.
    const std::string now = session_.current();
    auto held = state_.charts.find(now);
    const bool was_written = std::any_of(written_.begin(), written_.end(),
                                         [&](const Written& w) { return w.id == now; });
    // Geometry is added only when the current chart changed without a write of its own in this
    // settle.
    if (now != before && !was_written && held != state_.charts.end())
      held->second.geometry(answer_);
    session_.paint(answer_);
    if (held != state_.charts.end()) session_.card(held->second, answer_);
    return {};
  }

 private:
  std::optional<std::vector<std::string>> scope(const std::string& id) const {
    return on_slide(state_.shown, id);
  }

  // A document change of the current chart, written with its same-scale
  // partners as one entry.
  template <typename Change>
  Done change_current(Change&& change) {
    // Takes the id and the old document first, since `change` edits the held chart in place and
    // linked_write compares the two states. If `change` fails, no entry is recorded. Partner lines
    // land in the same entry under this chart's id, so append_written moves them as one block.
    const std::string id = session_.current();
    auto it = state_.charts.find(id);
    if (it == state_.charts.end()) return stale();
    const plv_json::Value before = it->second.document;
    PLV_TRY(change(it->second));
    Written entry{id, {}};
    linked_write(state_.charts, id, before, scope(id), false, helper_.cx(), entry.lines);
    written_.push_back(std::move(entry));
    return {};
  }

  Done drag(const overlay::Writes& writes) {
    return change_current([&](chart::Chart& chart) -> Done {
      if (auto message = set_values(chart, writes.paths, helper_.cx()); !message.ok()) {
        return Error{"drag", writes.drag + ": " + message.error()};
      }
      return {};
    });
  }

  Done command(const overlay::Command& command) {
    return change_current([&](chart::Chart& chart) -> Done {
      // A command can arrive without anything to run; this check turns that into an error answer
      // before the call.
      if (!command.run) return Error{"command", "the command " + command.name + " cannot run here"};
      if (auto message = command.run(chart, helper_.cx()); !message.ok())
        return Error{"command", message.error()};
      return {};
    });
  }

  // Always a full write of this one chart. It does not go through linked_write, so resizing or
  // copying a chart leaves its same-scale partners untouched.
  void whole(chart::Chart& chart) {
    Written entry{chart.id, {}};
    chart.write_shapes(entry.lines, true, std::nullopt, helper_.cx());
    written_.push_back(std::move(entry));
  }

  Done frame(const overlay::Frame& frame) {
    // A move changes no document, so it needs no chart write: the anchors shift and one line per
    // chart reports it. Moving by 12.5 and -3 gives the tab-separated fields F, move, the id,
    // 12.5000 and -3.0000. Ids that are not held are skipped, while a resize or a copy of such a
    // chart ends with the stale error.
    if (const auto* moves = std::get_if<overlay::Moves>(&frame)) {
      for (const auto& id : moves->ids) {
        auto it = state_.charts.find(id);
        if (it == state_.charts.end()) continue;
        it->second.anchor_left += moves->dx;
        it->second.anchor_top += moves->dy;
        answer_ +=
            "F\tmove\t" + id + "\t" + fixed(moves->dx, 4) + "\t" + fixed(moves->dy, 4) + "\n";
      }
      return {};
    }
    if (const auto* resizes = std::get_if<overlay::Resizes>(&frame)) {
      for (const auto& r : resizes->frames) {
        auto it = state_.charts.find(r.id);
        if (it == state_.charts.end()) return stale();
        if (auto message = it->second.resize_to(r.left, r.top, r.width, r.height, helper_.cx());
            !message.ok()) {
          return Error{"resize", message.error()};
        }
        whole(it->second);
      }
      return {};
    }
    // Copies is what remains after the two checks above. std::get throws on any other alternative,
    // so a new kind of frame needs its own branch before this line.
    const auto& copies = std::get<overlay::Copies>(frame);
    for (const auto& [source, fresh] : copies.pairs) {
      auto it = state_.charts.find(source);
      if (it == state_.charts.end()) return stale();
      auto made = chart::Chart::copy_as(it->second, fresh, helper_.cx(), copies.dx, copies.dy);
      if (auto* message = std::get_if<std::string>(&made)) return Error{"copy", *message};
      // The insertion may rehash the map, after which `it` must not be used. `copy` refers to the
      // stored element, and an entry already held under `fresh` is replaced.
      auto& copy = state_.charts.insert_or_assign(fresh, std::get<chart::Chart>(std::move(made)))
                       .first->second;
      whole(copy);
      if (state_.shown) state_.shown->known.pending_ids.push_back(fresh);
    }
    return {};
  }

  void map_and_sync() {
    // The map is refreshed first, so that the sync runs against the charts as this settle has left
    // them.
    if (state_.shown) map_charts(*state_.shown, state_.charts);
    session_.sync(helper_);
  }

  void sync_views(const std::optional<std::string>& reason) {
    map_and_sync();
    // A missing reason also compares unequal and returns here. Only "sync_soon" puts hover and
    // cursor back at the last known pointer position.
    if (reason != "sync_soon") return;
    if (auto at = session_.last_pointer()) {
      session_.hover_at(at->x, at->y);
      session_.cursor_at(at->x, at->y, answer_);
    }
  }

  void replay_click() {
    // The click is taken before the checks, so one that finds no engaged view chart is used up and
    // does not come back in a later settle.
    auto click = session_.take_click();
    if (!click) return;
    const auto state = session_.interaction();
    if (!state.view_chart || !state.engaged) return;
    if (click->right) {
      session_.right_press(click->x, click->y);
    } else {
      session_.click(*click);
    }
    session_.clear_handle_move();
    // The replayed click can raise requests of its own, so the session is flushed again; a reason
    // in them leads to one more sync.
    if (session_.flush(answer_).reason) map_and_sync();
  }

  // The current chart's entries go last so that the add-in ends on the chart
  // the user works on; the others keep their order.
  void append_written() {
    const std::string now = session_.current();
    // With entries A, current, B the order becomes A, B, current. A plain partition would not
    // promise to keep A before B.
    std::stable_partition(written_.begin(), written_.end(),
                          [&](const Written& w) { return w.id != now; });
    for (std::size_t i = 0; i < written_.size(); ++i) {
      if (i > 0) answer_ += "&\n";
      answer_ += written_[i].lines;
    }
  }

  Helper& helper_;
  Helper::State& state_;
  overlay::Session& session_;
  std::string& answer_;
  std::vector<Written> written_;
};

}  // namespace

Done Helper::settle_overlay(overlay::Session& session, std::string& answer) {
  return Settle(*this, *state_, session, answer).run();
}

void Helper::status(const overlay::Session* session, std::string& answer) const {
  std::vector<std::string> known, selected;
  if (state_->shown) {
    known = state_->shown->known.known_ids;
    selected = state_->shown->selected_ids();
  }
  const overlay::Interaction view = session ? session->interaction() : overlay::Interaction{};
  const chart::Chart* chart = view.view_chart ? held(*view.view_chart) : nullptr;
  // The bridge takes these ids as the charts a clipboard key acts on (and
  // Delete removes): the charts selected on the overlay, never every chart
  // it has come to know on the slide.
  std::string ids;
  for (const auto& id : selected) ids += (ids.empty() ? "" : " ") + id;
  std::string target = view.target.value_or("-");
  // One line, one field: the bridge splits the line at tabs.
  std::replace_if(
      target.begin(), target.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
      ' ');
  // value_or covers a missing target only; one that is present but empty needs its own
  // placeholder, or the field would be blank.
  if (target.empty()) target = "-";
  bool missed = false;
  if (state_->shown)
    missed =
        plv_pptx_ui::selection_rule::missed(state_->shown->last_native, state_->shown->selected);
  answer += "s\t" + std::to_string(known.size()) + "\t";
  answer += chart ? chart->id + "\t" + chart->committed_hash + "\t" + (view.engaged ? "1" : "0")
                  : "-\t-\t0";
  for (double v : {chart ? chart->anchor_left : 0.0, chart ? chart->anchor_top : 0.0,
                   chart ? chart->scene.width : 0.0, chart ? chart->scene.height : 0.0}) {
    answer += "\t" + fixed(v, 3);
  }
  answer += "\t" + (ids.empty() ? std::string("-") : ids) + "\t" + target + "\t" +
            (missed ? "1" : "0") + "\n";
}

}  // namespace plv_pptx_mac_helper::protocol
