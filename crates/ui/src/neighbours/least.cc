// The least of the window's neighbouring parts that the shell needs until their own work
// lands: the grid fills its area, the formula bar reserves its row, the File view names its
// page, text boxes have nothing open and formulas are shown as written.

#include <algorithm>
#include <cctype>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk.h"
#include "plv_base/utf8.h"

namespace cellwright_ui {

namespace backstage {

namespace {
constexpr std::pair<Page, std::string_view> kPages[] = {
    {Page::Home, "home"},     {Page::New, "new"},        {Page::Open, "open"},
    {Page::Info, "info"},     {Page::SaveAs, "saveAs"},  {Page::Print, "print"},
    {Page::Export, "export"}, {Page::Options, "options"}};
}

std::optional<Page> parse_page(std::string_view text) {
  auto sp = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && sp(text.front())) text.remove_prefix(1);
  while (!text.empty() && sp(text.back())) text.remove_suffix(1);
  for (auto [p, name] : kPages) {
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return p;
    }
  }
  return std::nullopt;
}

std::string_view page_name(Page p) {
  for (auto [page, name] : kPages) {
    if (page == p) return name;
  }
  return "home";
}

void show(SheetApp& app, tk::Ui& ui) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  bool close = false;
  ui.space(16);
  ui.horizontal([&](tk::Ui& row) {
    row.space(16);
    // The way back to the sheet.
    if (row.button(std::string("← ") + std::string(app.ui_state.language.tr("Back"))).clicked)
      close = true;
    row.space(16);
    row.label(std::string("File: ") + std::string(page_name(app.backstage->page)), t.text,
              tk::Font{"ui-bold", 18});
  });
  // Escape leaves the File view, unless a field, a dialog, a message or a pop-up takes it.
  if (!ctx.text_field_focused() && !app.dialog && !app.message && !ctx.any_popup_open() &&
      ctx.consume_key(tk::Key::Escape))
    close = true;
  if (close) app.backstage.reset();
}

}  // namespace backstage

namespace printing {

bool State::poll() {
  if (discovery) {
    bool closed = false;
    if (auto list = discovery->try_take(closed)) {
      printers = std::move(*list);
      const auto named = [&](const Printer& p) { return printer && p.name == *printer; };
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
  if (job) {
    auto r = job->try_take();
    if (!r) return true;
    if (auto* receipt = std::get_if<std::string>(&*r)) {
      status = {Status::Kind::Submitted, *receipt};
    } else {
      status = {Status::Kind::Failed, std::get<std::pair<int, std::string>>(*r).second};
    }
    job.reset();
  }
  return discovery != nullptr;
}

bool State::ready() const {
  if (discovery || job || !printer) return false;
  return std::any_of(printers.begin(), printers.end(),
                     [&](const Printer& p) { return p.name == *printer; });
}

bool State::refresh(const DiscoverPrinters& discover) {
  if (discovery || job || !discover) return false;
  discovery = discover();
  refreshed = true;
  status = discovery ? Status{Status::Kind::FindingPrinters, {}}
                     : Status{Status::Kind::DiscoveryFailed, {}};
  return discovery != nullptr;
}

bool State::begin(std::unique_ptr<PrintReceiver> receiver) {
  if (job) return false;
  job = std::move(receiver);
  status = {Status::Kind::Submitting, {}};
  return true;
}

namespace {

constexpr std::string_view kDuplex[] = {"printerDefault", "off", "longEdge", "shortEdge"};

std::string_view status_name(Status::Kind k) {
  using K = Status::Kind;
  switch (k) {
    case K::FindingPrinters:
      return "discovering";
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

}  // namespace

std::variant<cellwright_engine::JsonText, std::string> settings(State& state,
                                                                const std::string& params_json,
                                                                const DiscoverPrinters& discover) {
  const auto p = json_util::parse_or_null(params_json);
  if (!p.is_object()) return std::string("print settings must be an object");
  // Check everything before changing anything, so a refused request leaves the state alone.
  const auto printer = json_util::text_at(p, "printer");
  if (printer && std::none_of(state.printers.begin(), state.printers.end(),
                              [&](const Printer& x) { return x.name == *printer; }))
    return "`" + *printer + "` is not a discovered printer";
  std::optional<std::uint32_t> copies;
  if (p.contains("copies")) {
    if (!p["copies"].is_number_unsigned() || p["copies"].get<std::uint64_t>() < 1 ||
        p["copies"].get<std::uint64_t>() > 999)
      return std::string("`copies` must be a whole number from 1 to 999");
    copies = static_cast<std::uint32_t>(p["copies"].get<std::uint64_t>());
  }
  std::optional<std::string> duplex;
  if (p.contains("duplex")) {
    if (p["duplex"].is_null()) {
      duplex = "printerDefault";
    } else {
      const auto d = json_util::text_at(p, "duplex");
      if (!d || std::none_of(std::begin(kDuplex), std::end(kDuplex),
                             [&](std::string_view e) { return e == *d; }))
        return std::string("`duplex` must be printerDefault, off, longEdge, shortEdge or null");
      duplex = *d;
    }
  }
  if (p.contains("grayscale") && !p["grayscale"].is_boolean())
    return std::string("`grayscale` must be true or false");
  if (p.contains("refresh") && !p["refresh"].is_boolean())
    return std::string("`refresh` must be true or false");
  if (printer) state.printer = *printer;
  if (copies) state.copies = *copies;
  if (duplex) state.duplex = *duplex;
  if (auto g = json_util::bool_at(p, "grayscale")) state.grayscale = *g;
  // The print panel starts the first discovery when it is first shown; with no panel drawn
  // yet, the first look at the settings does.
  if (json_util::bool_at(p, "refresh").value_or(false) || !state.refreshed) state.refresh(discover);
  json_util::Json printers = json_util::Json::array();
  for (const auto& x : state.printers)
    printers.push_back({{"default", x.is_default}, {"name", x.name}});
  return cellwright_engine::JsonText{json_util::Json{
      {"busy", state.job != nullptr},
      {"copies", state.copies},
      {"detail", state.status.text},
      {"discovering", state.discovery != nullptr},
      {"duplex", state.duplex},
      {"grayscale", state.grayscale},
      {"printer", state.printer ? json_util::Json(*state.printer) : json_util::Json(nullptr)},
      {"printers", std::move(printers)},
      {"ready", state.ready()},
      {"status",
       status_name(state.status.kind)}}.dump()};
}

std::string feedback(const Status& s, i18n::Language lang) {
  using K = Status::Kind;
  switch (s.kind) {
    case K::Submitted:
      return s.text.empty() ? std::string(lang.tr("Sent to the printer."))
                            : std::string(lang.tr("Sent to the printer: ")) + s.text;
    case K::Failed:
      return std::string(lang.tr("Printing failed: ")) + s.text;
    case K::WorkerStopped:
      return std::string(lang.tr("The print worker stopped."));
    case K::FindingPrinters:
      return std::string(lang.tr("Finding printers…"));
    case K::NoPrinters:
      return std::string(lang.tr("No printers found."));
    case K::DiscoveryFailed:
      return std::string(lang.tr("Printer discovery failed."));
    case K::Submitting:
      return std::string(lang.tr("Submitting…"));
    case K::None:
      return {};
  }
  return {};
}

}  // namespace printing

namespace text_box {

plv_base::Status commit(SheetApp& app) {
  app.text_box_edit.reset();
  return {};
}

void before_ui(SheetApp&, tk::Context&) {}

}  // namespace text_box

}  // namespace cellwright_ui
