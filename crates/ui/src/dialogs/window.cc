// The dialog window: one floating window per frame for the open dialog, its page, the keys
// that close it, the OK command with the parameters shaped per id, and the stack of dialogs
// that come back when the one opened from them closes.

#include <algorithm>

#include "cellwright_engine/cf.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/i18n.h"
#include "dialogs/json_value.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::dialogs {

namespace {

bool blank(std::string_view s) { return plv_base::ascii::trim_c_space(s).empty(); }

Json column_list(std::string_view text) {
  Json out = Json::array();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    out.push_back(plv_base::ascii::upper(plv_base::ascii::trim_c_space(item)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

float width_for(std::string_view id) {
  if (id == "about") return 660;
  if (id == "recommendedCharts") return 600;
  if (id == "formatCells") return 560;
  if (id == "agents" || id == "macros" || id == "journal" || id == "nameManager" ||
      id == "manageRules" || id == "commandSearch" || id == "insertFunction")
    return 520;
  if (id == "solver") return 460;
  if (id == "analysisToolPak") return 420;
  return 380;
}

void draw_page(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  const std::string& id = d.id;
  if (id == "find") return find_replace(app, ui, d, ok);
  if (id == "goTo") return go_to(app, ui, d, ok);
  if (id == "sort") return sort(app, ui, d, ok);
  if (id == "formatCells") return format_cells(app, ui, d, ok);
  if (id == "commandSearch") return command_search(app, ui, d, ok);
  if (id == "insertPicture") return insert_picture(app, ui, d, ok, open);
  if (id == "saveChanges") return save_changes(app, ui, d, open);
  if (id == "about") return about(ui, d);
  if (id == "start") return start_page(app, ui, open);
  if (id == "macros") return macros(ui, d);
  if (id == "confirmScript") return confirm_script(ui, d, ok, open);
  if (id == "journal") return journal(app, ui);
  if (id == "evaluateFormula" || id == "statistics" || id == "accessibility" ||
      id == "errorChecking")
    return result_view(ui, d);
  if (id == "solver") return solver(app, ui, d, ok, open);
  if (id == "solverResults") return solver_results(app, ui, d, open);
  if (id == "goalSeek") return goal_seek(app, ui, d, ok);
  if (id == "analysisToolPak") return analysis_toolpak(app, ui, d, ok, open);
  if (id == "agents") return agents(ui);
  if (id == "pickList") return pick_list(app, ui, open);
  if (id == "saveCopy") return save_copy(app, ui, d, ok, open);
  if (id == "spelling") return spelling(app, ui, d, open);
  if (id == "selectData") return select_data(app, ui, d, ok, open);
  if (id == "recommendedCharts") return recommended_charts(app, ui, d, ok, open);
  if (id == "nameManager") return name_manager(app, ui, d, open);
  if (id == "manageRules") return manage_rules(app, ui);
  if (id == "insertFunction") return insert_function(app, ui, d, ok);
  const auto type_and_operator = [&d] {
    const Json& v = json(d.values);
    return std::make_pair(text_of(v, "type").value_or("any"),
                          text_of(v, "operator").value_or("between"));
  };
  const auto before = type_and_operator();
  if (id == "dataValidation") d.fields = data_validation_fields(before.first, before.second);
  form_fields(ui, d);
  ok_cancel(ui, ok, open);
  // Another type or operator brings other fields, laid out from the next frame on.
  if (id == "dataValidation" && type_and_operator() != before) ui.ctx().request_repaint();
}

// Runs the OK command; `open` is cleared when the dialog is done.
void confirm(SheetApp& app, tk::Context& ctx, Dialog& d, bool& open) {
  if (d.id == "insertPicture") {
    std::optional<std::pair<std::uint64_t, std::size_t>> now;
    if (const auto* doc = app.active_doc())
      now = std::make_pair(doc->uid, doc->workbook->active_sheet);
    if (d.origin != now) {
      app.message = std::make_pair(
          d.title, std::string("Return to the original worksheet to insert this picture, or "
                               "cancel and choose another cell."));
      return;
    }
  }
  if (!d.command) {
    open = false;
    return;
  }
  if (d.id == "solver") {
    // The search runs on a thread of its own; the page stays open with its Stop until the
    // answer comes, which then replaces it by Solver Results.
    const auto answered = start_solver(app, d, ctx);
    if (!answered) return;
    if (std::holds_alternative<JsonText>(*answered)) {
      open = false;
      app.open_dialog("solverResults", std::get<JsonText>(*answered).text);
    } else {
      app.message = std::make_pair(d.title, clean_error(std::get<std::string>(*answered)));
    }
    return;
  }
  const RunResult r = app.run(*d.command, ok_params(d));
  if (auto* result = std::get_if<JsonText>(&r)) {
    open = false;
    if (d.id == "openPassword") {
      app.after_open(text_of(json(d.values), "path"), *result);
    }
    return;
  }
  const std::string& m = std::get<std::string>(r);
  if (d.id == "analysisToolPak" && m.find("already holds data") != std::string::npos) {
    json(d.values)["askOverwrite"] = true;
    return;
  }
  if (d.id == "openPassword") json(d.values)["password"] = "";
  app.message = std::make_pair(d.title, clean_error(m));
}

bool counts_for_paste_special(const tk::Event& e) {
  if (e.kind != tk::Event::Kind::Key) return false;
  if (e.mods.ctrl || e.mods.super) return false;
#ifdef __APPLE__
  if (e.mods.alt) return false;
#endif
  using tk::Key;
  return e.key == Key::C || e.key == Key::E || e.key == Key::F || e.key == Key::T ||
         e.key == Key::V;
}

// The rule dialogs' formulas, typed for the active cell, rewritten for the first cell of the
// selection (both recorded when the dialog opened), so that "=$B7>10" typed with A7 active
// over A1:A7 tests each cell against its own row. `always` names the fields that hold only
// formulas; the others count as one only after "=".
void move_to_first_cell(const Dialog& d, Json& p, std::initializer_list<const char*> always,
                        std::initializer_list<const char*> after_equals) {
  if (!d.data) return;
  const Json& cells = json(*d.data);
  const Json& from = member(cells, "active");
  const Json& to = member(cells, "first");
  if (!from.is_array() || !to.is_array() || from.size() != 2 || to.size() != 2) return;
  const auto move = [&](const char* key, bool need_equals) {
    const auto text = text_of(p, key);
    if (!text || text->empty() || (need_equals && text->front() != '=')) return;
    p[key] = cellwright_engine::cf::moved_rule_formula(
        *text, from[0].get<std::uint32_t>(), from[1].get<std::uint32_t>(),
        to[0].get<std::uint32_t>(), to[1].get<std::uint32_t>());
  };
  for (const char* key : always) move(key, false);
  for (const char* key : after_equals) move(key, true);
}

}  // namespace

std::string ok_params(const Dialog& d) {
  Json p = json(d.values);
  const std::string& id = d.id;
  if (id == "subtotal" || id == "removeDuplicates") {
    if (auto t = text_of(p, "columnsText"); t && !blank(*t)) p["columns"] = column_list(*t);
  } else if (id == "cfQuick") {
    move_to_first_cell(d, p, {"formula"}, {"value", "value2"});
    p = Json{{"rule", std::move(p)}};
  } else if (id == "series") {
    std::optional<double> stop;
    if (auto t = text_of(p, "stop")) stop = parse_decimal(*t);
    if (stop) {
      p["stop"] = finite_or_null(*stop);
    } else {
      p.erase("stop");
    }
  } else if (id == "zoom") {
    if (auto preset = text_of(p, "preset"); preset && !p.contains("percent"))
      p["percent"] = finite_or_null(parse_decimal(*preset).value_or(100));
  } else if (id == "allowEditRanges") {
    for (auto it = p.begin(); it != p.end();) {
      if (it->is_string() && blank(it->get_ref<const std::string&>())) {
        it = p.erase(it);
      } else {
        ++it;
      }
    }
    const bool remove = flag_of(p, "removePassword").value_or(false);
    p.erase("removePassword");
    if (remove) p["password"] = "";
  } else if (id == "dataValidation") {
    move_to_first_cell(d, p, {"formula1", "formula2"}, {});
    const std::string type = text_of(p, "type").value_or("any");
    const std::string op = text_of(p, "operator").value_or("between");
    const bool free_form = type == "any" || type == "list" || type == "custom";
    if (!((op == "between" || op == "notBetween") && !free_form)) p.erase("formula2");
    if (free_form) p.erase("operator");
    if (type == "any") p.erase("formula1");
    if (type != "list") p.erase("dropdown");
  } else if (id == "defineName") {
    for (const char* key : {"scope", "oldScope"}) {
      if (text_of(p, key) == "Workbook") p.erase(key);
    }
  } else if (id == "textToColumns") {
    Json delimiters = Json::array();
    const std::pair<const char*, const char*> boxes[] = {
        {"tab", "\t"}, {"semicolon", ";"}, {"comma", ","}, {"space", " "}};
    for (const auto& [key, ch] : boxes) {
      if (flag_of(p, key).value_or(false)) delimiters.push_back(ch);
    }
    p["delimiters"] = std::move(delimiters);
  }
  return dump(p);
}

void take_paste_special_keys(SheetApp& app, std::vector<tk::Event>& events, bool text_focused) {
  if (!app.dialog || app.dialog->id != "pasteSpecial" || text_focused) return;
  Json& v = json(app.dialog->values);
  std::vector<char> letters;
  for (const tk::Event& e : events) {
    if (!e.down || !counts_for_paste_special(e)) continue;
    const char letter =
        static_cast<char>('a' + (static_cast<int>(e.key) - static_cast<int>(tk::Key::A)));
    letters.push_back(letter);
    if (e.repeat) continue;
    switch (letter) {
      case 'c':
        v["what"] = "comments";
        break;
      case 'f':
        v["what"] = "formulas";
        break;
      case 't':
        v["what"] = "formats";
        break;
      case 'v':
        v["what"] = "values";
        break;
      case 'e': {
        const auto on = flag_of(v, "transpose");
        v["transpose"] = on ? !*on : true;
        break;
      }
      default:
        break;
    }
  }
  std::erase_if(events, [](const tk::Event& e) { return counts_for_paste_special(e); });
  for (char letter : letters) {
    auto it = std::find_if(events.begin(), events.end(), [&](const tk::Event& e) {
      if (e.kind != tk::Event::Kind::Text || e.text.size() != 1) return false;
      char c = e.text[0];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return c == letter;
    });
    if (it != events.end()) events.erase(it);
  }
}

void show(SheetApp& app, tk::Context& ctx) {
  if (!app.dialog) return;
  Dialog d = std::move(*app.dialog);
  app.dialog.reset();
  const bool had_message = app.message.has_value();
  bool ok = false;
  bool open = true;
  const float width = width_for(d.id);
  tk::Context::WindowOptions w;
  w.id = "dialog/" + d.id;
  w.title = std::string(app.ui_state.language.tr(d.title));
  w.width = width;
  // Find and Replace stays open beside the sheet, whose cells the user may click and select
  // meanwhile: a search runs over the range selected at the time.
  w.modal = d.id != "find";
  w.min_height = d.id == "saveChanges" || d.id == "confirmScript" ? 0
                 : d.id == "insertPicture"                        ? 240
                                                                  : 420;
  const bool window_open = ctx.window(w, [&](tk::Ui& ui) {
    ui.set_min_width(width - 20);
    draw_page(app, ui, d, ok, open);
  });

  if (app.services.open_link) {
    for (auto& url : ctx.take_opened_urls()) app.services.open_link(url);
  }
  if (ctx.key_pressed(tk::Key::Escape) || !window_open) {
    // Leaving the page of a model being solved stops the search; its answer still comes.
    if (d.id == "solver" && app.solver_run) {
      stop_solver(app);
    } else {
      open = false;
    }
  }
  if (ok) confirm(app, ctx, d, open);
  // A message this frame's Enter or Escape brought up stays until the user answers it; the
  // message box drawn next must not take the same key as its answer.
  if (!had_message && app.message) {
    while (ctx.consume_key(tk::Key::Enter, ctx.modifiers())) {
    }
    while (ctx.consume_key(tk::Key::Enter)) {
    }
    while (ctx.consume_key(tk::Key::Escape)) {
    }
  }
  const bool replaced = app.dialog.has_value();
  if (replaced) {
    if (open && d.id != "goTo") {
      app.dialog->parent = std::make_unique<Dialog>(std::move(d));
    } else if (!app.dialog->parent) {
      app.dialog->parent = std::move(d.parent);
    }
  } else if (open) {
    app.dialog = std::move(d);
  } else if (d.parent) {
    app.dialog = std::move(*d.parent);
  }
  // Another dialog (or none) is shown from the next frame, which has to come.
  if (!open || replaced) ctx.request_repaint();
}

}  // namespace cellwright_ui::dialogs
