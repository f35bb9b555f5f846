// plv-toolbar: what the toolbar model makes of a number format or a toolbar
// description, for trying formats and descriptions by hand.
//
//   plv-toolbar format SPEC VALUE   the label text of VALUE under the custom format SPEC (JSON)
//   plv-toolbar fixed DIGITS VALUE  VALUE.toFixed(DIGITS)
//   plv-toolbar parse TEXT [VALUE]  the custom format a typed example implies (sample 1234.5)
//   plv-toolbar typed TEXT [VALUE]  the same after the toolbar's checks, or the message
//   plv-toolbar rows [FILE [INPUTS]]  the rows of a toolbar description (standard input by
//                                   default) with the toolbar inputs of the JSON file INPUTS:
//                                   {"document", "keys", "palette", "column_count",
//                                   "series_count", "secondary_scales": [a0, a1, b0, b1]}
//   plv-toolbar press BUTTON INPUTS [--choice N | --text T]  the command of a press on the
//                                   button BUTTON of the rows of INPUTS' "description":
//                                   its kind, flags, checked writes and edits
//   plv-toolbar rows-of DOC [GOLDEN]  the rows of every toolbar that `describe` prints; with
//                                   GOLDEN, compares them with that file instead
//   plv-toolbar describe DOC [GOLDEN]  the chart-wide toolbar of the chart document DOC and the
//                                   description of each element it draws, one line each; with
//                                   GOLDEN, compares them with that file instead
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "toolbar_cases.h"

namespace {

using plv_json::Value;
namespace numfmt = plv_pptx_ui_model::menus::numfmt;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

int usage() {
  std::cerr << "usage: plv-toolbar format SPEC VALUE | fixed DIGITS VALUE | parse TEXT [VALUE] |"
               " typed TEXT [VALUE] | rows [FILE [INPUTS]] | press BUTTON INPUTS [--choice N | "
               "--text T] |"
               " describe DOC [GOLDEN] | rows-of DOC [GOLDEN]\n";
  return 2;
}

bool read_file(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::cerr << "plv-toolbar: cannot read " << path << "\n";
    return false;
  }
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return true;
}

std::string description_text(const plv_pptx_ui_model::menus::toolbar::Description& d) {
  if (const auto* refusal = std::get_if<plv_pptx_ui_model::menus::toolbar::Refusal>(&d))
    return "refused " + std::to_string(refusal->code);
  return plv_json::dump(std::get<Value>(d));
}

// The general toolbar, then one line per drawn element: its name and its
// description.
std::string describe(const Value& document) {
  namespace menus = plv_pptx_ui_model::menus;
  const menus::SceneFacts facts = toolbar_cases::facts_of(document);
  const menus::Target none;
  const std::vector<Value> nothing;
  std::string out =
      "general\t" +
      description_text(menus::toolbar::toolbar({document, none, nothing, facts}, false)) + "\n";
  for (const auto& c : toolbar_cases::cases_of(document)) {
    const menus::Context context{document, c.target, c.selection, facts};
    out += c.name + "\t" + description_text(menus::toolbar::toolbar(context, false)) + "\n";
  }
  return out;
}

bool read_number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

const char* kind_of(const ta::Act& act) {
  if (act.is<ta::Act::Set>()) return "write";
  if (act.is<ta::Act::Choose>()) return "choose";
  if (act.is<ta::Act::Text>()) return "input";
  if (act.is<ta::Act::Table>()) return "panel";
  return "none";
}

void print_rows(std::ostream& out, const std::vector<ta::Row>& rows,
                const std::string& indent = "") {
  for (const ta::Row& row : rows) {
    out << "R\t" << indent << row.label << "\n";
    for (const ta::Button& b : row.buttons) {
      out << "B\t" << indent << b.id << "\t" << b.label << "\t" << (b.checked ? 1 : 0) << "\t"
          << kind_of(b.act);
      if (const auto* set = b.act.get<ta::Act::Set>())
        out << "\t" << set->path << "=" << plv_json::dump(set->value);
      if (const auto* choose = b.act.get<ta::Act::Choose>())
        out << "\t" << choose->path << "\t"
            << (choose->current ? std::to_string(*choose->current) : "-") << "/"
            << choose->options.size();
      if (const auto* text = b.act.get<ta::Act::Text>())
        out << "\t" << text->path << "\t" << text->current;
      out << "\n";
      if (const auto* panel = b.act.get<ta::Act::Table>())
        print_rows(out, panel->rows, indent + "> ");
    }
  }
}

// The toolbar inputs of a JSON object, owning what the view borrows.
struct Inputs {
  Value document = Value::object();
  std::vector<std::string> keys, palette;
  plv_pptx_ui_model::menus::ToolbarInputsView view;

  explicit Inputs(const Value& given) {
    const auto texts = [&](const char* key, std::vector<std::string>& into) {
      const Value* list = given.is_object() ? plv_json::find(given, key) : nullptr;
      if (list && list->is_array())
        for (const Value& v : *list)
          if (v.is_string()) into.push_back(v.get<std::string>());
    };
    if (const Value* d = given.is_object() ? plv_json::find(given, "document") : nullptr)
      document = *d;
    texts("keys", keys);
    texts("palette", palette);
    view.document = &document;
    view.keys = keys;
    view.palette = palette;
    const auto count = [&](const char* key) -> std::uint64_t {
      const Value* v = given.is_object() ? plv_json::find(given, key) : nullptr;
      return v && v->is_number_unsigned() ? v->get<std::uint64_t>() : 0;
    };
    view.column_count = count("column_count");
    view.series_count = count("series_count");
    const Value* scales = given.is_object() ? plv_json::find(given, "secondary_scales") : nullptr;
    if (scales && scales->is_array() && scales->size() == 4) {
      bool numbers = true;
      for (const Value& v : *scales) numbers = numbers && v.is_number();
      if (numbers)
        view.secondary_scales = plv_pptx_ui_model::menus::SecondaryScales{
            (*scales)[0].get<double>(), (*scales)[1].get<double>(), (*scales)[2].get<double>(),
            (*scales)[3].get<double>()};
    }
  }
};

const ta::Button* find_button(const std::vector<ta::Row>& rows, std::string_view id) {
  for (const ta::Row& row : rows)
    for (const ta::Button& b : row.buttons) {
      if (b.id == id) return &b;
      if (const auto* panel = b.act.get<ta::Act::Table>())
        if (const ta::Button* inner = find_button(panel->rows, id)) return inner;
    }
  return nullptr;
}

void print_command(const plv_pptx_ui_model::commands::Command& c, const std::string& indent = "") {
  namespace commands = plv_pptx_ui_model::commands;
  std::cout << indent << "command kind " << static_cast<int>(c.kind) << " flags " << c.first_flag
            << " " << c.second_flag << "\n";
  for (const auto& w : c.writes)
    std::cout << indent << "write " << w.path << " " << plv_json::dump(w.value) << "\n";
  if (const auto* edits = std::get_if<commands::Edits>(&c.body))
    for (const auto& e : edits->edits)
      std::cout << indent << (e.kind == commands::Edit::Kind::Delete ? "edit delete " : "edit set ")
                << e.path
                << (e.kind == commands::Edit::Kind::Delete ? "" : " " + plv_json::dump(e.value))
                << "\n";
  if (const auto* composite = std::get_if<commands::Composite>(&c.body))
    for (const auto& inner : composite->commands) print_command(inner, indent + "  ");
}

std::optional<Value> read_json(const char* path, const char* what) {
  std::string text;
  if (!read_file(path, text)) return std::nullopt;
  auto parsed = plv_json::parse(text);
  if (const auto* error = std::get_if<plv_json::ParseError>(&parsed)) {
    std::cerr << "plv-toolbar: " << what << " is no JSON: " << error->message << "\n";
    return std::nullopt;
  }
  return std::get<Value>(std::move(parsed));
}

// The point groups a scatter or bubble chart draws, as the helper's engine
// finds them: the group texts (column 4) of the rows whose x and y
// are numbers, in the order first met, unnamed points under "Other" when
// some are named, else all under the header's name or "Series 1".
std::vector<std::string> point_groups(const Value& document) {
  std::vector<std::string> groups;
  const Value* type = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  if (!type || !type->is_string() ||
      (type->get_ref<const std::string&>() != "scatter" && type->get_ref<const std::string&>() != "bubble"))
    return groups;
  const Value* data = plv_json::find(document, "seriesData");
  if (!data || !data->is_array() || data->empty()) return groups;
  const auto text_at = [](const Value& row, std::size_t i) -> std::string {
    if (!row.is_array() || i >= row.size() || row[i].is_null()) return {};
    return row[i].is_string() ? row[i].get<std::string>() : plv_json::dump(row[i]);
  };
  const auto blank = [](const std::string& t) { return plv_base::utf8::trim_white_space(t).empty(); };
  const auto number_at = [](const Value& row, std::size_t i) {
    if (!row.is_array() || i >= row.size()) return false;
    if (row[i].is_number()) return std::isfinite(row[i].get<double>());
    if (!row[i].is_string()) return false;
    const std::string& t = row[i].get_ref<const std::string&>();
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::isfinite(v);
  };
  bool named = false;
  for (std::size_t r = 1; r < data->size(); ++r) named = named || !blank(text_at((*data)[r], 4));
  std::string unnamed =
      named ? "Other" : std::string(plv_base::utf8::trim_white_space(text_at((*data)[0], 4)));
  if (unnamed.empty()) unnamed = "Series 1";
  for (std::size_t r = 1; r < data->size(); ++r) {
    const Value& row = (*data)[r];
    if (!number_at(row, 1) || !number_at(row, 2)) continue;
    std::string g = text_at(row, 4);
    if (blank(g)) g = unnamed;
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(std::move(g));
  }
  return groups;
}

// The rows of the chart-wide toolbar and of each drawn element's toolbar,
// with the selection's keys and the chart's counts as their inputs.
std::string rows_of(const Value& document) {
  namespace menus = plv_pptx_ui_model::menus;
  const menus::SceneFacts facts = toolbar_cases::facts_of(document);
  // The counts a drawn chart would give: the rows and columns of its table
  // after the header row and the name column.
  std::uint64_t series = 0, columns = 0;
  if (const Value* data = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
      data && data->is_array() && !data->empty()) {
    series = data->size() - 1;
    if ((*data)[0].is_array() && !(*data)[0].empty()) columns = (*data)[0].size() - 1;
  }
  const std::vector<std::string> groups = point_groups(document);
  std::ostringstream out;
  const auto one = [&](const std::string& name, const menus::Context& context) {
    const auto description = menus::toolbar::toolbar(context, false);
    out << "== " << name << "\n";
    const auto* value = std::get_if<Value>(&description);
    if (!value) return;
    std::vector<std::string> keys;
    for (const Value& d : context.selection)
      if (const Value* k = d.is_object() ? plv_json::find(d, "key") : nullptr; k && k->is_string())
        keys.push_back(k->get<std::string>());
    menus::ToolbarInputsView view;
    view.document = &document;
    view.keys = keys;
    view.column_count = columns;
    view.series_count = series;
    view.drawn_series = groups;
    print_rows(out, ta::rows(*value, view));
  };
  const menus::Target none;
  const std::vector<Value> nothing;
  one("general", {document, none, nothing, facts});
  for (const auto& c : toolbar_cases::cases_of(document))
    one(c.name, {document, c.target, c.selection, facts});
  return out.str();
}

// 0 when `made` equals the golden file, else the first line that differs.
int against_golden(const std::string& made, const char* path) {
  std::string golden;
  if (!read_file(path, golden)) return 1;
  if (golden == made) return 0;
  std::size_t line = 1, i = 0;
  while (i < golden.size() && i < made.size() && golden[i] == made[i]) line += golden[i++] == '\n';
  std::cerr << path << ":" << line << ": the output differs from the golden file\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  double x = 1234.5;
  if (command == "format" && argc == 4) {
    auto spec = plv_json::parse(argv[2]);
    if (const auto* error = std::get_if<plv_json::ParseError>(&spec)) {
      std::cerr << "plv-toolbar: SPEC is no JSON: " << error->message << "\n";
      return 1;
    }
    if (!read_number(argv[3], x)) return usage();
    std::cout << numfmt::format_data_label(std::get<Value>(spec), x) << "\n";
    return 0;
  }
  if (command == "fixed" && argc == 4) {
    double digits = 0;
    if (!read_number(argv[2], digits) || digits < 0 || digits > 100 || !read_number(argv[3], x))
      return usage();
    std::cout << numfmt::js_to_fixed(static_cast<std::uint32_t>(digits), x) << "\n";
    return 0;
  }
  if ((command == "parse" || command == "typed") && (argc == 3 || argc == 4)) {
    if (argc == 4 && !read_number(argv[3], x)) return usage();
    const Value base = numfmt::default_format();
    if (command == "parse") {
      std::cout << plv_json::dump(numfmt::parse_format_string(argv[2], base, x)) << "\n";
      return 0;
    }
    auto typed = numfmt::typed_format(argv[2], base, Value(0), x);
    if (const auto* error = std::get_if<numfmt::FormatError>(&typed)) {
      std::cout << "error: " << error->message << "\n";
      return 1;
    }
    const Value& format = std::get<Value>(typed);
    std::cout << plv_json::dump(format) << "\n" << numfmt::format_data_label(format, x) << "\n";
    return 0;
  }
  if (command == "describe" && (argc == 3 || argc == 4)) {
    std::string text;
    if (!read_file(argv[2], text)) return 1;
    auto document = plv_json::parse(text);
    if (const auto* error = std::get_if<plv_json::ParseError>(&document)) {
      std::cerr << "plv-toolbar: the document is no JSON: " << error->message << "\n";
      return 1;
    }
    const std::string described = describe(std::get<Value>(document));
    if (argc == 3) {
      std::cout << described;
      return 0;
    }
    std::string golden;
    if (!read_file(argv[3], golden)) return 1;
    if (golden == described) return 0;
    // The first line that differs, to read without a diff tool.
    std::size_t line = 1, i = 0;
    while (i < golden.size() && i < described.size() && golden[i] == described[i])
      line += golden[i++] == '\n';
    std::cerr << argv[3] << ":" << line << ": the descriptions differ from the golden file\n";
    return 1;
  }
  if (command == "rows" && argc <= 4) {
    std::string text;
    if (argc >= 3) {
      if (!read_file(argv[2], text)) return 1;
    } else {
      text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    auto description = plv_json::parse(text);
    if (const auto* error = std::get_if<plv_json::ParseError>(&description)) {
      std::cerr << "plv-toolbar: the description is no JSON: " << error->message << "\n";
      return 1;
    }
    std::optional<Value> given = Value::object();
    if (argc == 4 && !(given = read_json(argv[3], "INPUTS"))) return 1;
    const Inputs inputs(*given);
    print_rows(std::cout, ta::rows(std::get<Value>(description), inputs.view));
    return 0;
  }
  if (command == "press" && (argc == 4 || argc == 6)) {
    const auto given = read_json(argv[3], "INPUTS");
    if (!given) return 1;
    std::optional<std::size_t> choice;
    std::optional<std::string> text;
    if (argc == 6) {
      const std::string flag = argv[4];
      if (flag == "--choice") {
        double n = 0;
        if (!read_number(argv[5], n) || n < 0 ||
            n != static_cast<double>(static_cast<std::size_t>(n)))
          return usage();
        choice = static_cast<std::size_t>(n);
      } else if (flag == "--text") {
        text = argv[5];
      } else {
        return usage();
      }
    }
    const Inputs inputs(*given);
    const Value* description = plv_json::find(*given, "description");
    const auto rows = ta::rows(description ? *description : Value(), inputs.view);
    const ta::Button* button = find_button(rows, argv[2]);
    if (!button) {
      std::cout << "no button " << argv[2] << "\n";
      return 1;
    }
    const auto command = ta::command(*button, choice, text, inputs.view);
    if (!command) {
      std::cout << "no command\n";
      return 1;
    }
    print_command(*command);
    return 0;
  }
  if (command == "rows-of" && (argc == 3 || argc == 4)) {
    const auto document = read_json(argv[2], "the document");
    if (!document) return 1;
    const std::string made = rows_of(*document);
    if (argc == 3) {
      std::cout << made;
      return 0;
    }
    return against_golden(made, argv[3]);
  }
  return usage();
}
