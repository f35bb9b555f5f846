// The native data panel: the table of the selected chart's data, its edits,
// pastes and row and column operations sent to the helper, and each answer
// loaded back into the table and committed as a data-sheet write.
#include "plvmac/sheet_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"

namespace plvmac::panel {
namespace {

// A table of the helper's making is no larger than a chart's grid; anything
// beyond this is not a table line the panel can show.
constexpr long kMaxRows = 100000, kMaxCols = 10000, kMaxCells = 200000;

struct Panel {
  bool open = false;
  Table table;
};
Panel& panel() {
  static Panel p;
  return p;
}

std::optional<long> whole(const std::string& s) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::atol(s.c_str());
}

std::string breaks(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

std::string field_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}

void host_event(const char* line) {
  try {
    if (line) event(line);
  } catch (...) {
    // A failure of one action leaves the panel as it was.
  }
}

void redraw_host() { platform::sheet_panel_lines(panel().table.lines()); }

// Sends a request of the panel and commits its answer as a data-sheet write.
void send(const std::string& request) {
  Table& t = panel().table;
  const double start = platform::now_ms();
  const auto answer = req_within(request, 250);
  const std::string first = request.substr(0, request.find('\t'));
  char fields[160];
  std::snprintf(fields, sizeof fields, "\"ev\":\"sheet\",\"ms\":%.3f,\"what\":\"%s %ld %ld\"",
                state().req_ms, json_safe(first).c_str(), t.at_row, t.at_col);
  const std::string head = answer && answer->size() >= 2 ? answer->substr(0, 1) : "-";
  log_event(std::string(fields) + ",\"answer\":\"" + json_safe(head) + "\"");
  if (answer && answer->rfind("E", 0) != 0) {
    t.load(*answer);
    redraw_host();
  }
  commit(answer, "sheet", start);
}

// With tracing on, where the first cells of the table stand on screen, for
// people reading diagnostics and for scripts that click them: one line per cell
// of the first six rows and four columns, x from the left and y from the top of
// the first screen.
void write_cell_places() {
  const Table& t = panel().table;
  const double screen_h = platform::first_screen_height();
  std::string out;
  for (long r = 0; r < std::min(t.rows, 6L); ++r) {
    for (long c = 0; c < std::min(t.cols, 4L); ++c) {
      const auto centre = platform::sheet_panel_cell_centre(r, c);
      if (!centre) continue;
      char line[96];
      std::snprintf(line, sizeof line, "cell %ld %ld %.0f %.0f\n", r, c, (*centre)[0],
                    screen_h - (*centre)[1]);
      out += line;
    }
  }
  (void)write_atomic("sheet.txt", out);
}

std::string cell_request(const std::string& word, long row, long col, const std::string& text) {
  return word + "\t" + id_version() + "\t" + std::to_string(row) + "\t" + std::to_string(col) +
         "\t" + text;
}

}  // namespace

void Table::load(const std::string& answer) {
  cells.clear();
  std::size_t pos = 0;
  while (pos < answer.size()) {
    std::size_t nl = answer.find('\n', pos);
    if (nl == std::string::npos) nl = answer.size();
    const std::string line = answer.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.rfind("Z\t", 0) == 0) {
      const auto f = split_at(line, '\t');
      if (f.size() < 3) continue;
      const auto r = whole(f[1]), c = whole(f[2]);
      if (!r || !c || *r > kMaxRows || *c > kMaxCols || *r * *c > kMaxCells) continue;
      rows = *r;
      cols = *c;
      cells.assign(static_cast<std::size_t>(rows),
                   std::vector<Cell>(static_cast<std::size_t>(cols)));
    } else if (line.rfind("C\t", 0) == 0) {
      const auto f = split_at(line, '\t');
      if (f.size() < 5) continue;
      const auto r = whole(f[1]), c = whole(f[2]);
      if (!r || !c || *r >= rows || *c >= cols) continue;
      std::string text = f[4];
      for (std::size_t i = 5; i < f.size(); ++i) text += "\t" + f[i];
      cells[static_cast<std::size_t>(*r)][static_cast<std::size_t>(*c)] =
          Cell{breaks(std::move(text)), f[3] == "1"};
    }
  }
}

std::string Table::lines() const {
  std::string out = "Z\t" + std::to_string(rows) + "\t" + std::to_string(cols) + "\n";
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < cells[r].size(); ++c)
      out += "C\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" +
             (cells[r][c].editable ? "1" : "0") + "\t" + field_text(cells[r][c].text) + "\n";
  return out;
}

const std::vector<std::pair<std::string, std::string>>& menu_items() {
  static const std::vector<std::pair<std::string, std::string>> items = {
      {"Insert row", "insrow"},
      {"Insert column", "inscol"},
      {"Delete row", "delrow"},
      {"Delete column", "delcol"},
      {"Clear", "clear"}};
  return items;
}

long long open() {
  if (!ov().sel || state().id.empty() || platform::document_window() == 0) return -1;
  const auto answer =
      req_within("sheet\t" + id_version() + "\t" + platform::decimal_separator(), 250);
  if (!answer || answer->rfind("E", 0) == 0) {
    (void)parse(answer);
    return -2;
  }
  // 520 x 280 points centred on the document window.
  const platform::Rect win = platform::window_frame().value_or(platform::Rect{0, 0, 1440, 900});
  const double frame[4] = {win.x + win.w / 2 - 260, win.y + win.h / 2 - 140, 520, 280};
  std::string menu;
  for (const auto& [title, name] : menu_items()) menu += title + "\t" + name + "\n";
  Panel& p = panel();
  if (!p.open) p.table = Table{};
  p.table.load(*answer);
  if (!platform::sheet_panel_show(frame, "Data", menu, p.table.lines(), host_event)) return -2;
  p.open = true;
  if (tracing()) write_cell_places();
  return p.table.rows;
}

long long test_sheet(long long row, long long col, const char* text) {
  const long long opened = open();
  if (!text || opened < 0) return opened;
  Table& t = panel().table;
  t.at_row = static_cast<long>(row);
  t.at_col = static_cast<long>(col);
  send(cell_request("sheetedit", t.at_row, t.at_col, text));
  return 1;
}

void edit(long row, long col, const std::string& value) {
  Table& t = panel().table;
  if (row < 0 || col < 0 || row >= t.rows || col >= t.cols) return;
  if (!t.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].editable) return;
  t.at_row = row;
  t.at_col = col;
  // One field of the request: a typed tab or line break is a blank.
  std::string text = value;
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  send(cell_request("sheetedit", row, col, text));
}

void paste(const std::string& text) {
  std::string t;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    t += text[i] == '\t' ? '\x1f' : text[i] == '\n' ? '\x1e' : text[i];
  }
  const Table& table = panel().table;
  send(cell_request("sheetpaste", table.at_row, table.at_col, t));
}

void op(const std::string& name) {
  const Table& t = panel().table;
  send(cell_request("sheetop", t.at_row, t.at_col, name));
}

void click(long row, long col) {
  Table& t = panel().table;
  if (row < 0 || row >= t.rows) return;  // outside the rows
  t.at_row = row;
  t.at_col = col >= 0 && col < t.cols ? col : 0;
  redraw_host();
}

void menu_op(long row, long col, const std::string& name) {
  click(row, col);
  op(name);
}

void closed() {
  // The next opening builds the table anew.
  panel() = Panel{};
}

void event(const std::string& line) {
  const auto f = split_at(line, '\t');
  auto number = [&](std::size_t i) { return i < f.size() ? whole(f[i]) : std::nullopt; };
  auto rest = [&](std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < f.size(); ++i) text += (i > from ? "\t" : "") + f[i];
    return text;
  };
  if (!panel().open) return;
  if (f[0] == "edit" && number(1) && number(2)) {
    edit(*number(1), *number(2), rest(3));
  } else if (f[0] == "paste") {
    paste(rest(1));
  } else if (f[0] == "menu" && number(1) && number(2) && f.size() >= 4) {
    menu_op(*number(1), *number(2), f[3]);
  } else if (f[0] == "click" && number(1)) {
    click(*number(1), number(2).value_or(0));
  } else if (f[0] == "close") {
    closed();
  }
}

bool is_open() { return panel().open; }
const Table& table() { return panel().table; }

void reset() { panel() = Panel{}; }

}  // namespace plvmac::panel
