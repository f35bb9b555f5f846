// plv-toolbar: what the toolbar model makes of a number format or a toolbar
// description, for trying formats and descriptions by hand.
//
//   plv-toolbar format SPEC VALUE   the label text of VALUE under the custom format SPEC (JSON)
//   plv-toolbar fixed DIGITS VALUE  VALUE.toFixed(DIGITS)
//   plv-toolbar parse TEXT [VALUE]  the custom format a typed example implies (sample 1234.5)
//   plv-toolbar typed TEXT [VALUE]  the same after the toolbar's checks, or the message
//   plv-toolbar rows [FILE]         the rows of a toolbar description (standard input by default)
//   plv-toolbar describe DOC [GOLDEN]  the chart-wide toolbar of the chart document DOC and the
//                                   description of each element it draws, one line each; with
//                                   GOLDEN, compares them with that file instead
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <variant>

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
               " typed TEXT [VALUE] | rows [FILE] | describe DOC [GOLDEN]\n";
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

void print_rows(const std::vector<ta::Row>& rows) {
  for (const ta::Row& row : rows) {
    std::cout << "R\t" << row.label << "\n";
    for (const ta::Button& b : row.buttons)
      std::cout << "B\t" << b.id << "\t" << b.label << "\t" << (b.checked ? 1 : 0) << "\t"
                << kind_of(b.act) << "\n";
  }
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
  if (command == "rows" && argc <= 3) {
    std::string text;
    if (argc == 3) {
      if (!read_file(argv[2], text)) return 1;
    } else {
      text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    auto description = plv_json::parse(text);
    if (const auto* error = std::get_if<plv_json::ParseError>(&description)) {
      std::cerr << "plv-toolbar: the description is no JSON: " << error->message << "\n";
      return 1;
    }
    const Value document = Value::object();
    plv_pptx_ui_model::menus::ToolbarInputsView view;
    view.document = &document;
    print_rows(ta::rows(std::get<Value>(description), view));
    return 0;
  }
  return usage();
}
