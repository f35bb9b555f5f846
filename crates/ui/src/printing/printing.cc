// The print state's workers, the settings that "ui.printSettings" reads and changes, the words
// for every printing state, and the printer panel of the print page.

#include <algorithm>

#include "app/json_util.h"
#include "cellwright_ui/printing.h"
#include "cellwright_ui/theme.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::printing {

// Keeps the print settings together with two background workers, one finding printers and one
// submitting a job, and serves them to both scripts and the print panel. refresh and begin start
// or adopt a worker; poll collects results without waiting and returns true while another call is
// needed. The settings function does not poll, so finished work becomes visible to scripts only
// after the panel or another caller has polled. The status field records the latest event, and is
// turned into a fixed name for scripts and a translated sentence for people.
bool State::poll() {
  if (discovery) {
    bool closed = false;
    if (auto list = discovery->try_take(closed)) {
      printers = std::move(*list);
      const auto named = [&](const Printer& p) { return printer && p.name == *printer; };
      // A chosen printer survives if the new list still has it. Otherwise the choice falls to the
      // default printer, then to the first in the list, and is cleared when the list is empty.
      if (std::none_of(printers.begin(), printers.end(), named)) {
        const auto def = std::find_if(printers.begin(), printers.end(),
                                      [](const Printer& p) { return p.is_default; });
        printer = def != printers.end() ? std::optional(def->name)
                  : printers.empty()    ? std::nullopt
                                        : std::optional(printers.front().name);
      }
      status = printers.empty() ? Status{Status::Kind::NoPrinters, {}} : Status{};
      discovery.reset();
    } else if (closed) {
      // The chosen name stays: a later discovery may find that printer again.
      printers.clear();
      status = {Status::Kind::DiscoveryFailed, {}};
      discovery.reset();
    }
  }
  // Handled after discovery, so if both finish in the same call the job's outcome is the status
  // that remains.
  if (job) {
    auto r = job->try_take();
    if (!r) return true;
    // A string is the receipt of a successful submission; the pair means failure, and only its
    // message is kept, not its number.
    if (auto* receipt = std::get_if<std::string>(&*r)) {
      status = {Status::Kind::Submitted, *receipt};
    } else {
      status = {Status::Kind::Failed, std::get<std::pair<int, std::string>>(*r).second};
    }
    job.reset();
  }
  return discovery != nullptr;
}

// Having a name is not enough: a failed discovery empties the list but keeps the chosen name, and
// such a printer must not count as ready.
bool State::ready() const {
  if (discovery || job || !printer) return false;
  return std::any_of(printers.begin(), printers.end(),
                     [&](const Printer& p) { return p.name == *printer; });
}

// Starts a discovery unless a worker is active or no discovery function was given. The old list
// stays in place until poll receives a new one.
bool State::refresh(const DiscoverPrinters& discover) {
  if (discovery || job || !discover) return false;
  discovery = discover();
  // Set even if no worker could be started, so the panel doesn't try again in every frame. After
  // that, a retry has to be asked for.
  refreshed = true;
  status = discovery ? Status{Status::Kind::FindingPrinters, {}}
                     : Status{Status::Kind::DiscoveryFailed, {}};
  return discovery != nullptr;
}

// Takes ownership of the receiver. When a job is already running the call is refused, that job
// carries on and the new receiver is destroyed.
bool State::begin(std::unique_ptr<PrintReceiver> receiver) {
  if (job) return false;
  job = std::move(receiver);
  status = {Status::Kind::Submitting, {}};
  return true;
}

namespace {

struct DuplexRow {
  std::string_view name, label;
};
// In the order the panel offers them.
constexpr DuplexRow kDuplex[] = {{"off", "One-sided"},
                                 {"longEdge", "Two-sided: long edge"},
                                 {"shortEdge", "Two-sided: short edge"},
                                 {"printerDefault", "Printer default"}};

// A setting has to be listed here as well as handled in settings, or the whole request is refused
// as unknown.
constexpr std::string_view kKeys[] = {"printer", "copies", "duplex", "grayscale", "refresh"};

// These names go to scripts and don't depend on the interface language; feedback has the
// translated wording.
std::string_view status_name(Status::Kind k) {
  using K = Status::Kind;
  switch (k) {
    case K::FindingPrinters:
      return "findingPrinters";
    case K::NoPrinters:
      return "noPrinters";
    case K::DiscoveryFailed:
      return "discoveryFailed";
    case K::Submitting:
      return "submitting";
    case K::Submitted:
      return "submitted";
    case K::Failed:
      return "failed";
    case K::WorkerStopped:
      return "workerStopped";
    case K::None:
      return "idle";
  }
  return "idle";
}

// Replaces the first occurrence only and doesn't scan the inserted value, so a printer message
// that itself contains the placeholder is shown as it is. A template without the placeholder comes
// back unchanged.
std::string replaced(std::string_view templ, std::string_view field, std::string_view value) {
  std::string s(templ);
  const auto at = s.find(field);
  if (at != std::string::npos) s.replace(at, field.size(), value);
  return s;
}

}  // namespace

// Returns the resulting settings as JSON, or a plain string saying why the request was refused. An
// empty object is a read, though the first one may also start a discovery.
std::variant<cellwright_engine::JsonText, std::string> settings(State& state,
                                                                const std::string& params_json,
                                                                const DiscoverPrinters& discover) {
  using json_util::Json;
  const Json p = json_util::parse_or_null(params_json);
  if (!p.is_object()) return std::string("print settings must be an object");
  for (auto it = p.begin(); it != p.end(); ++it) {
    const std::string& key = it.key();
    if (std::none_of(std::begin(kKeys), std::end(kKeys),
                     [&](std::string_view k) { return k == key; }))
      return std::string(
          "unknown print setting; use printer, copies, duplex, grayscale or refresh");
  }
  // An empty request is let through so that scripts can watch a job while it runs.
  if (state.job && !p.empty())
    return std::string("wait for the active print submission before changing settings");
  // Everything is checked before anything changes, so a refused request leaves the state alone.
  std::optional<std::string> printer;
  // The name is checked against the list as it stands, even if the same request asks for a
  // refresh, because new results arrive later through poll.
  if (p.contains("printer")) {
    const auto name = json_util::text_at(p, "printer");
    if (!name || std::none_of(state.printers.begin(), state.printers.end(),
                              [&](const Printer& x) { return x.name == *name; }))
      return std::string("printer must be a name from the discovered list");
    printer = *name;
  }
  std::optional<std::uint32_t> copies;
  if (p.contains("copies")) {
    const Json& c = p["copies"];
    // Accepts both integer forms the JSON value can hold. The sign is tested before the unsigned
    // conversion below; 2.0 is refused because it is a floating-point number.
    const bool whole =
        c.is_number_unsigned() || (c.is_number_integer() && c.get<std::int64_t>() >= 0);
    if (!whole || c.get<std::uint64_t>() < 1 || c.get<std::uint64_t>() > 999)
      return std::string("copies must be an integer from 1 to 999");
    copies = static_cast<std::uint32_t>(c.get<std::uint64_t>());
  }
  std::optional<std::string> duplex;
  if (p.contains("duplex")) {
    // Null is another way of asking for the printer's own default.
    if (p["duplex"].is_null()) {
      duplex = "printerDefault";
    } else {
      const auto d = json_util::text_at(p, "duplex");
      if (!d || std::none_of(std::begin(kDuplex), std::end(kDuplex),
                             [&](const DuplexRow& e) { return e.name == *d; }))
        return std::string("duplex must be printerDefault, off, longEdge or shortEdge");
      duplex = *d;
    }
  }
  if (p.contains("grayscale") && !p["grayscale"].is_boolean())
    return std::string("grayscale must be a boolean");
  if (p.contains("refresh") && !p["refresh"].is_boolean())
    return std::string("refresh must be a boolean");
  // The last refusals come before the first change. Once they are passed, refresh can still fail
  // to start a worker, which is reported through the status in the reply and not as an error.
  if (json_util::bool_at(p, "refresh").value_or(false)) {
    if (!discover) return std::string("native printer discovery is unavailable here");
    if (state.discovery || state.job)
      return std::string("printer discovery or submission is already active");
    state.refresh(discover);
  } else if (!state.refreshed && discover) {
    // A script that reads the settings before the Print page was ever drawn still finds the
    // printers: the first look starts the first discovery, as the panel would.
    state.refresh(discover);
  }
  if (printer) state.printer = *printer;
  if (copies) state.copies = *copies;
  if (duplex) state.duplex = *duplex;
  if (auto g = json_util::bool_at(p, "grayscale")) state.grayscale = *g;
  Json printers = Json::array();
  for (const auto& x : state.printers)
    printers.push_back({{"default", x.is_default}, {"name", x.name}});
  // The detail carries text for just these two kinds, where it is a receipt or an error message.
  const bool detailed =
      state.status.kind == Status::Kind::Submitted || state.status.kind == Status::Kind::Failed;
  return cellwright_engine::JsonText{Json{
      {"busy", state.job != nullptr},
      {"copies", state.copies},
      {"detail", detailed ? state.status.text : std::string()},
      {"discovering", state.discovery != nullptr},
      {"duplex", state.duplex},
      {"grayscale", state.grayscale},
      {"printer", state.printer.value_or("")},
      {"printers", std::move(printers)},
      {"ready", state.ready()},
      {"status",
       status_name(state.status.kind)}}.dump()};
}

std::string feedback(const Status& s, i18n::Language lang) {
  using K = Status::Kind;
  switch (s.kind) {
    case K::Submitted:
      // A receipt of nothing but white space gets the sentence without a receipt. Trimming serves
      // this test alone; other receipts are shown untrimmed.
      if (plv_base::ascii::trim_c_space(s.text).empty())
        return std::string(lang.tr("Print job submitted."));
      return replaced(lang.tr("Print job submitted: {receipt}"), "{receipt}", s.text);
    case K::Failed:
      return replaced(lang.tr("Print failed: {error}"), "{error}", s.text);
    case K::WorkerStopped:
      return std::string(lang.tr("Print failed: the printing worker stopped."));
    case K::FindingPrinters:
      return std::string(lang.tr("Finding printers…"));
    case K::NoPrinters:
      return std::string(lang.tr("No printers found. Configure a system printer or export a PDF."));
    case K::DiscoveryFailed:
      return std::string(lang.tr("Printer discovery failed."));
    case K::Submitting:
      return std::string(lang.tr("Submitting print job…"));
    case K::None:
      return {};
  }
  return {};
}

// Draws the controls and drives the workers: the first draw starts a discovery, and later ones
// collect results.
void State::show(tk::Ui& ui, const DiscoverPrinters& discover, const PanelLabels& l) {
  if (!refreshed) refresh(discover);
  // Asks for another frame while work is pending; otherwise a finished worker could go unnoticed
  // until something else caused a redraw.
  if (poll()) ui.ctx().request_repaint_after(100);
  ui.push_id("cellwright_print_settings");
  ui.label(l.printer);
  // Shows the chosen name even when it is missing from the list, as after a failed discovery.
  ui.combo(
      "printer", printer ? std::string_view(*printer) : l.select_printer,
      [&](tk::Ui& list) {
        for (const auto& x : printers)
          if (list.selectable(printer == x.name, x.name).clicked) printer = x.name;
      },
      230);
  // During a submission the click has no effect either, since refresh refuses while a job exists.
  if (ui.button(l.refresh).clicked && !discovery) refresh(discover);
  ui.space(6);
  ui.horizontal([&](tk::Ui& row) {
    row.label(l.copies);
    double n = copies;
    // Keeps the same range as the settings function. The fraction is cut off, so 2.7 becomes 2
    // copies.
    if (row.drag_number("copies", &n, 0.2, 80).changed)
      copies = static_cast<std::uint32_t>(std::clamp(n, 1.0, 999.0));
  });
  ui.space(6);
  ui.label(l.two_sided);
  // Stands for "printerDefault" and for a stored value that matches no row.
  std::string_view shown = l.printer_default;
  for (const auto& d : kDuplex) {
    if (d.name == duplex) {
      shown = d.name == "off"         ? l.one_sided
              : d.name == "longEdge"  ? l.long_edge
              : d.name == "shortEdge" ? l.short_edge
                                      : l.printer_default;
    }
  }
  ui.combo(
      "duplex", shown,
      [&](tk::Ui& list) {
        const std::pair<std::string_view, std::string_view> rows[] = {
            {"off", l.one_sided},
            {"longEdge", l.long_edge},
            {"shortEdge", l.short_edge},
            {"printerDefault", l.printer_default}};
        for (const auto& [name, label] : rows)
          if (list.selectable(duplex == name, label).clicked) duplex = std::string(name);
      },
      230);
  ui.space(6);
  ui.checkbox(&grayscale, l.grayscale);
  ui.pop_id();
}

// Translates the labels, then draws the panel.
void show(State& state, tk::Ui& ui, const DiscoverPrinters& discover, i18n::Language lang) {
  PanelLabels l;
  l.printer = lang.tr("Printer");
  l.select_printer = lang.tr("Select a printer");
  l.refresh = lang.tr("Refresh printers");
  l.copies = lang.tr("Copies");
  l.printer_default = lang.tr("Printer default");
  l.two_sided = lang.tr("Two-sided printing");
  l.one_sided = lang.tr("One-sided");
  l.long_edge = lang.tr("Two-sided: long edge");
  l.short_edge = lang.tr("Two-sided: short edge");
  l.grayscale = lang.tr("Grayscale");
  state.show(ui, discover, l);
  // Read after the panel has polled, so a result that arrived in this frame is shown at once. The
  // idle state draws no line.
  if (state.status.kind != Status::Kind::None) {
    const theme::Tokens t = theme::Tokens::get(ui.ctx());
    ui.label(feedback(state.status, lang), t.text_muted, tk::Font{"ui", 12}, true);
  }
}

}  // namespace cellwright_ui::printing
