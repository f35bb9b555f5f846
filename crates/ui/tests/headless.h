#pragma once
// A window without a screen: the application's frames run on a toolkit context with an
// injected clock, and tests read the recorded shapes and the commands sent.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"

namespace cellwright_ui::testing {

// Changes the active sheet as a file could have set it, where the session has no command for
// the change (frozen panes, a right-to-left sheet, a zoom): the document gets a new workbook
// and a new revision, so every cache of the old one is rebuilt.
inline void edit_active_sheet(SheetApp& app,
                              const std::function<void(cellwright_model::sheet::Sheet&)>& edit) {
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[wb->active_sheet]);
  edit(*sheet);
  wb->sheets[wb->active_sheet] = sheet;
  doc->workbook = wb;
  ++doc->revision;
}

struct Sent {
  std::string name;
  nlohmann::json params;
};

class Headless {
 public:
  explicit Headless(tk::Vec2 size = {1280, 800}) : size_(size) {
    app.session().new_workbook();
    app.clock = [this] { return clock; };
    ctx.set_clock([this] { return clock; });
    app.on_session_command = [this](std::string_view name,
                                    const std::string& params) -> std::optional<RunResult> {
      sent.push_back({std::string(name),
                      nlohmann::json::parse(params.empty() ? "null" : params, nullptr, false)});
      if (answer) return answer(name, params);
      return std::nullopt;
    };
    // Fonts are set up in the first frame and drawing starts with the second.
    frame();
    frame();
  }

  void frame(std::vector<tk::Event> events = {}) {
    app.raw_input_hook(events);
    ctx.begin_frame(size_, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
  // Frames until no event waits and nothing asked for another frame (at most `limit`).
  void settle(std::vector<tk::Event> events = {}, int limit = 8) {
    frame(std::move(events));
    for (int i = 0; i < limit && (ctx.pending_events() > 0 || ctx.repaint_requested()); ++i)
      frame();
  }

  // The first recorded text shape with exactly this text, on a layer when given.
  std::optional<tk::Rect> text_rect(std::string_view text, std::string_view layer = {}) const {
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && s.text == text &&
          (layer.empty() || s.layer == layer)) {
        const tk::Vec2 sz = const_cast<tk::Context&>(ctx).text_size(s.text, s.font);
        return tk::Rect::from_size(s.points[0], sz);
      }
    }
    return std::nullopt;
  }
  bool has_text_starting(std::string_view prefix) const {
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && std::string_view(s.text).starts_with(prefix))
        return true;
    }
    return false;
  }
  bool has_layer(std::string_view layer) const {
    for (const auto& s : ctx.shapes()) {
      if (s.layer == layer) return true;
    }
    return false;
  }
  std::vector<Sent> sent_named(std::string_view name) const {
    std::vector<Sent> out;
    for (const auto& s : sent) {
      if (s.name == name) out.push_back(s);
    }
    return out;
  }
  void click(tk::Vec2 p) { settle(tk::click_at(p)); }
  void click_text(std::string_view text, std::string_view layer = {}) {
    auto r = text_rect(text, layer);
    ASSERT_TRUE(r) << "no text \"" << text << "\" on screen";
    click(r->center());
  }

  double clock = 1'000'000;
  tk::Context ctx;
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  std::vector<Sent> sent;
  std::function<std::optional<RunResult>(std::string_view, const std::string&)> answer;

 private:
  tk::Vec2 size_;
};

// Runs `body` in a fresh window of `size` at one and two pixels per point in both themes, the
// window settled first, with the name of the kept record for each look: "<scene>_1x_light.txt",
// "<scene>_1x_dark.txt", "<scene>_2x_light.txt", "<scene>_2x_dark.txt".
inline void in_each_look(tk::Vec2 size, std::string_view scene,
                         const std::function<void(Headless&, const std::string&)>& body) {
  for (const float ppp : {1.0f, 2.0f}) {
    for (const bool dark : {false, true}) {
      Headless h(size);
      h.ctx.set_pixels_per_point(ppp);
      h.app.ui_state.dark = dark;
      h.settle();
      const std::string name = std::string(scene) + "_" + (ppp == 1 ? "1x" : "2x") + "_" +
                               (dark ? "dark" : "light") + ".txt";
      SCOPED_TRACE(name);
      body(h, name);
    }
  }
}

// The texts painted on a layer, in painting order.
inline std::vector<std::string> texts_on(const Headless& h, std::string_view layer) {
  std::vector<std::string> out;
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text && s.layer == layer) out.push_back(s.text);
  return out;
}

// Letters and digits as the window system delivers them: each press with the text it types.
inline void type_keys(Headless& h, std::string_view keys) {
  using tk::Event;
  using tk::Key;
  for (char c : keys) {
    const Key k = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                       : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    h.settle({Event::key_down(k), Event::typed(std::string(1, static_cast<char>(c | 0x20))),
              Event::key_up(k)});
  }
}

// A tap of the left Alt key, which shows the key tips.
inline void show_keytips(Headless& h) {
  h.settle({tk::Event::key_down(tk::Key::LeftAlt, {false, false, true, false}),
            tk::Event::key_up(tk::Key::LeftAlt)});
  ASSERT_TRUE(h.app.key_tips.shown());
}

// One command as the session received it: the parameters' text exactly as sent.
struct RawSent {
  std::string name;
  std::string params;
};

// A headless window that keeps each command's parameter text as sent, then lets the session
// run it: for checks of what a control sends byte for byte.
struct Recording : Headless {
  Recording() {
    answer = [this](std::string_view name, const std::string& params) -> std::optional<RunResult> {
      raw.push_back({std::string(name), params});
      return std::nullopt;
    };
  }
  std::vector<RawSent> raw;
};

}  // namespace cellwright_ui::testing
