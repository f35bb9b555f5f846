#pragma once
// The File view. The backstage work draws its pages; the shell opens and closes it.

#include <optional>
#include <string_view>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Ui;
}

namespace cellwright_ui::backstage {

enum class Page { Home, New, Open, Info, SaveAs, Print, Export, Options };

// A page by name (trimmed, ASCII case ignored), or none.
std::optional<Page> parse_page(std::string_view text);
std::string_view page_name(Page p);

struct Backstage {
  Page page = Page::Home;
  static Backstage make(Page p) { return Backstage{p}; }
};

void show(SheetApp& app, tk::Ui& ui);

}  // namespace cellwright_ui::backstage
