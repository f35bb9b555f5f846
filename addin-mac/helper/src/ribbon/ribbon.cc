/*
 * Builds the add-in's ribbon: document returns the customUI XML, and images and write_images make
 * the PNG pictures which that XML refers to. The two sides meet only in the image ids, so an id
 * changed on one side must change on the other. chart_types feeds both the menu buttons and their
 * pictures. The values of onAction and of the get attributes are callback names, which Office
 * looks up exactly as written.
 */
#include "plv_pptx_mac_helper/ribbon.h"

#include "plv_base/atomic_file.h"

#include <sys/stat.h>

#include <fstream>
#include <system_error>

#include "plv_pptx_ui/enabled.h"
#include "plv_pptx_ui/kit/ribbon_icons.h"

namespace plv_pptx_mac_helper::ribbon {
namespace {

constexpr std::string_view kBrand = "Plotvane";

// The button stands on the Home tab and on the add-in's own tab, so the caller passes the id,
// which must be unique within a customUI document. The id goes in without escaping.
std::string sign_in_button(std::string_view id) {
  return "<button id=\"" + std::string(id) +
         "\" getLabel=\"RibbonSignInLabel\" screentip=\"Sign in to Plotvane\" supertip=\"Sign in with your Plotvane "
         "account in your browser to use Plotvane in PowerPoint. While it waits for the browser, a click opens the "
         "browser again.\" size=\"large\" image=\"plvSignInImage\" getVisible=\"RibbonSignedOut\" "
         "onAction=\"RibbonSignIn\"/>";
}

// One button of the Excel group. The label of plvXlLink may stay empty because excel_group takes
// that button's text from a callback.
struct ExcelButton {
  std::string_view id, tag, label, size, image, supertip;
};

constexpr ExcelButton kExcel[] = {
    {"plvXlLink", "link", "", "large", "plvXlLinkImage",
     "Show the cells selected in Excel in the selected chart. The cells in Excel stay as they are."},
    {"plvXlUpdate", "update", "Update", "normal", "Refresh", "Read the linked cells again."},
    {"plvXlUpdateAll", "updateAll", "Update all", "normal", "RefreshAll",
     "Read the linked cells again for every chart that reads the selected chart's workbook, or for every linked "
     "chart when none is selected."},
    {"plvXlOpen", "open", "Open in Excel", "normal", "plvXlOpenImage",
     "Open the workbook with the linked cells selected."},
    {"plvXlUnlink", "unlink", "Unlink", "normal", "HyperlinkRemove",
     "Keep the chart's data as its own and stop reading it from Excel."},
};

// The six icons drawn from SVG sources of a 32 × 32 view box.
struct SvgIcon {
  // Serves as the image name in the XML and, with .png added, as the file name, so it has to match
  // the name used in document or kExcel.
  std::string_view id;
  // Side of the square picture in pixels. The sources are 32 units wide, so 64 gives two pixels to
  // a unit and 32 gives one.
  std::uint32_t size;
  std::string_view svg;
};

constexpr SvgIcon kSvgIcons[] = {
    {"plvConnectAiImage", 64,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<path d='M9 13h12v5a6 6 0 0 1-12 0z' fill='#FAFAFA' stroke='#3A3A38' stroke-width='1.5'/>"
     "<path d='M12 13V7M18 13V7M15 24v5' stroke='#3A3A38' stroke-width='1.5' fill='none'/>"
     "<path d='M25 2l-4 7h3l-2 6 6-8h-3l2-5z' fill='#83BEEC' stroke='#0063B1' stroke-width='1'/></svg>"},
    {"plvSettingsImage", 64,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<path d='M14 3h4l1 4 3 1.5 3.5-2 3 3-2 3.5L28 16l-1.5 3 2 3.5-3 3-3.5-2L19 25l-1 4h-4l-1-4-3-1.5-3.5 2-3-3 "
     "2-3.5L4 16l1.5-3-2-3.5 3-3 3.5 2L13 7z' fill='#FAFAFA' stroke='#3A3A38' stroke-width='1.5'/>"
     "<circle cx='16' cy='16' r='4.5' fill='#83BEEC' stroke='#0063B1' stroke-width='1.5'/></svg>"},
    {"plvOnOffImage", 64,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<circle cx='16' cy='16' r='14' fill='#FAFAFA' stroke='#3A3A38' stroke-width='1.5'/>"
     "<path d='M11 10.5a8 8 0 1 0 10 0' fill='none' stroke='#0063B1' stroke-width='2.6' stroke-linecap='round'/>"
     "<path d='M16 7v9' stroke='#0063B1' stroke-width='2.6' stroke-linecap='round'/></svg>"},
    {"plvSignInImage", 64,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<path d='M5 29c0-7 5-11 11-11s11 4 11 11z' fill='#FAFAFA' stroke='#3A3A38' stroke-width='1.5'/>"
     "<circle cx='16' cy='10' r='6' fill='#83BEEC' stroke='#0063B1' stroke-width='1.5'/></svg>"},
    {"plvXlLinkImage", 64,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<rect x='8' y='4' width='21' height='24' fill='#FAFAFA' stroke='#3A3A38' stroke-width='1.5'/>"
     "<path d='M8 10h21M8 16h21M8 22h21M15 4v24M22 4v24' stroke='#107C41' stroke-width='1'/>"
     "<rect x='2' y='10' width='13' height='13' rx='1.5' fill='#107C41'/>"
     "<path d='M5 13l7 7M12 13l-7 7' stroke='#FFFFFF' stroke-width='2'/></svg>"},
    {"plvXlOpenImage", 32,
     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
     "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#18884F'/>"
     "<stop offset='1' stop-color='#0B6631'/></linearGradient></defs>"
     "<rect x='10' y='3' width='20' height='8.7' fill='#21A366'/><rect x='10' y='11.7' width='20' height='8.7' "
     "fill='#107C41'/><rect x='10' y='20.3' width='20' height='8.7' fill='#185C37'/>"
     "<rect x='20' y='3' width='10' height='26' fill='#33C481' opacity='.6'/>"
     "<rect x='2' y='8' width='16' height='16' rx='1.5' fill='url(#g)'/>"
     "<path d='M6 12l8 8M14 12l-8 8' stroke='#FFFFFF' stroke-width='2.2'/></svg>"},
};

// Makes a group title usable in an id, where XML allows no space: "Bar Charts" becomes BarCharts.
std::string strip_spaces(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

// The order here is the menu's order. Types of one group must stand together: xml writes a
// separator at each change of group, and a group split in two would repeat that separator's id.
// The key becomes part of the button and image ids and is written unescaped, so it must hold no
// spaces or XML special characters.
const std::vector<ChartType>& chart_types() {
  static const std::vector<ChartType> types = {
      {"Bar Charts", "stackedBar", "Stacked Bar"},   {"Bar Charts", "stackedBar100", "100% Stacked Bar"},
      {"Bar Charts", "clusteredBar", "Clustered Bar"}, {"Bar Charts", "combo", "Combo"},
      {"Bar Charts", "waterfall", "Waterfall"},       {"Bar Charts", "barMekko", "Bar Mekko"},
      {"Bar Charts", "mekko", "Marimekko"},           {"Line Charts", "line", "Line"},
      {"Line Charts", "stackedArea", "Stacked Area"}, {"Line Charts", "stackedArea100", "100% Stacked Area"},
      {"Other", "pie", "Pie"},                        {"Other", "donut", "Donut"},
      {"Other", "scatter", "Scatter Plot"},           {"Other", "bubble", "Bubble"},
  };
  return types;
}

// Meant for values inside double-quoted attributes, so an apostrophe may stay as it is. Each input
// character is looked at once, which keeps the & of an entity just written from being escaped
// again; text that arrives already escaped does get escaped twice.
std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes the chart menu: a separator per group, a button per chart type, and the button for other
// sources last. menu_id starts each id because document holds the menu twice: plvInsertChart gives
// plvInsertChart_BarCharts, plvInsertChart_pie and plvInsertChartFrom.
std::string xml(std::string_view menu_id) {
  const std::string m(menu_id);
  std::string items;
  std::string_view group;
  for (const auto& t : chart_types()) {
    if (t.group != group) {
      group = t.group;
      items += "<menuSeparator id=\"" + m + "_" + strip_spaces(group) + "\" title=\"" + escape(group) + "\"/>";
    }
    // images skips types by this same test, so a button names a picture only where images makes
    // one; the other buttons show just their label.
    const bool icon = plv_pptx_ui::kit::icons::chart_icon_svg(t.key).has_value();
    items += "<button id=\"" + m + "_" + std::string(t.key) + "\" label=\"" + escape(t.label) + "\" tag=\"" +
             std::string(t.key) + "\"" + (icon ? " image=\"plvType_" + std::string(t.key) + "\"" : std::string()) +
             " onAction=\"RibbonInsertType\"/>";
  }
  return "<menu id=\"" + m +
         "\" label=\"New chart\" screentip=\"New chart\" getSupertip=\"RibbonInsertTip\" size=\"large\" "
         "getEnabled=\"RibbonOn\" imageMso=\"ChartInsert\" itemSize=\"normal\" getVisible=\"RibbonSignedIn\">" +
         items + "<menuSeparator id=\"" + m + "_from\"/><button id=\"" + m +
         "From\" label=\"Insert from…\" screentip=\"Insert from…\" supertip=\"Choose chart defaults, then a chart "
         "type or a template.\" imageMso=\"ChartChangeType\" onAction=\"RibbonInsertFrom\"/></menu>";
}

// The buttons share one callback for their enabled state and one for the click, and the tag tells
// them apart. Only the supertip passes through escape, so the other columns of kExcel must be
// plain attribute text.
std::string excel_group() {
  std::string out = "<group id=\"plvExcelGroup\" label=\"Excel\" getVisible=\"RibbonSignedIn\">";
  for (const auto& b : kExcel) {
    // customUI takes either label or getLabel on a control, not both, so the link button gets the
    // callback and the others their fixed text.
    const std::string label = b.id == "plvXlLink" ? std::string("getLabel=\"RibbonExcelLabel\"")
                                                  : "label=\"" + std::string(b.label) + "\"";
    // The plv prefix marks a picture from images; other names are Office's built-in ones.
    // plvXlOpenImage goes into image, Refresh into imageMso.
    const std::string image = b.image.substr(0, 3) == "plv" ? "image=\"" + std::string(b.image) + "\""
                                                            : "imageMso=\"" + std::string(b.image) + "\"";
    out += "<button id=\"" + std::string(b.id) + "\" tag=\"" + std::string(b.tag) + "\" " + label + " size=\"" +
           std::string(b.size) + "\" " + image + " supertip=\"" + escape(b.supertip) +
           "\" getEnabled=\"RibbonExcelEnabled\" onAction=\"RibbonExcel\"/>";
  }
  return out + "</group>";
}

// Joins one group on PowerPoint's Home tab and the add-in's own tab into a single document. The
// Home group has no visibility callback, so the button and the menu in it carry their own,
// RibbonSignedOut and RibbonSignedIn. On the own tab the groups carry these callbacks instead.
std::string document() {
  const std::string i1 = "  ", i2 = "    ", i3 = "      ", i4 = "        ", i5 = "          ";
  std::string out =
      "<customUI xmlns=\"http://schemas.microsoft.com/office/2009/07/customui\" onLoad=\"RibbonLoaded\">\n";
  out += i1 + "<ribbon>\n" + i2 + "<tabs>\n";
  out += i3 + "<tab idMso=\"TabHome\">\n";
  out += i4 + "<group id=\"plvHomeGroup\" label=\"" + std::string(kBrand) + "\">\n";
  out += i5 + sign_in_button("plvSignInHome") + "\n";
  out += i5 + xml("plvInsertChartHome") + "\n";
  out += i4 + "</group>\n" + i3 + "</tab>\n";
  out += i3 + "<tab id=\"plvTab\" label=\"" + std::string(kBrand) + "\">\n";
  out += i4 + "<group id=\"plvAccount\" label=\"Account\" getVisible=\"RibbonSignedOut\">\n";
  out += i5 + sign_in_button("plvSignIn") + "\n" + i4 + "</group>\n";
  out += i4 + "<group id=\"plvInsert\" label=\"Insert\" getVisible=\"RibbonSignedIn\">\n";
  out += i5 + xml("plvInsertChart") + "\n" + i4 + "</group>\n";
  out += i4 + "<group id=\"plvConvertGroup\" label=\"Convert\" getVisible=\"RibbonSignedIn\">\n";
  out += i5 +
         "<button id=\"plvConvertTc\" label=\"Convert to Plotvane\" screentip=\"Convert to Plotvane\" "
         "supertip=\"Replace the selected chart from another add-in with a Plotvane chart that looks the same, in "
         "the same place. Cmd+Z brings the original back.\" size=\"large\" imageMso=\"ChartInsert\" "
         "getEnabled=\"RibbonTcEnabled\" onAction=\"RibbonConvertTc\"/>\n";
  out += i4 + "</group>" + excel_group() + "\n";
  out += i4 + "<group id=\"plvAiGroup\" label=\"AI agents\" getVisible=\"RibbonSignedIn\">\n";
  out += i5 +
         "<button id=\"plvConnectAi\" label=\"Connect AI agents\" screentip=\"Connect AI agents\" supertip=\"Let "
         "Claude, Cursor, Codex and other AI agents work on this presentation through Plotvane's MCP server.\" "
         "size=\"large\" getEnabled=\"RibbonOn\" image=\"plvConnectAiImage\" onAction=\"RibbonConnectAi\"/>\n";
  out += i4 + "</group>\n";
  out += i4 + "<group id=\"plvSettingsGroup\" label=\"Settings\" getVisible=\"RibbonSignedIn\">\n";
  out += i5 +
         "<button id=\"plvSettings\" label=\"Settings\" screentip=\"Settings\" supertip=\"Open Plotvane's settings "
         "for PowerPoint, such as whether to suggest converting charts from other add-ins.\" size=\"large\" "
         "getEnabled=\"RibbonOn\" image=\"plvSettingsImage\" onAction=\"RibbonSettings\"/>\n";
  // Unlike the settings button beside it, this toggle has no getEnabled, so it stays usable when
  // RibbonOn disables the others.
  out += i5 +
         "<toggleButton id=\"plvOnOff\" getLabel=\"RibbonOnOffLabel\" showLabel=\"false\" "
         "getScreentip=\"RibbonOnOffTip\" supertip=\"" +
         escape(plv_pptx_ui::enabled::tip(kBrand)) +
         "\" size=\"normal\" image=\"plvOnOffImage\" getPressed=\"RibbonOnOffPressed\" onAction=\"RibbonOnOff\"/>\n";
  out += i4 + "</group>\n";
  out += i3 + "</tab>\n" + i2 + "</tabs>\n" + i1 + "</ribbon>\n" + "</customUI>";
  return out;
}

// Returns the pictures in memory, or the message of the first failure in place of the whole list,
// so a caller never gets a partial set. Chart icons are 16 pixels high with a width of their own,
// while those from kSvgIcons are square.
std::variant<std::vector<Image>, std::string> images() {
  namespace kit = plv_pptx_ui::kit;
  std::vector<Image> out;
  for (const auto& t : chart_types()) {
    if (!kit::icons::chart_icon_svg(t.key)) continue;
    // Asked for separately and compared with the drawn pixmap below, so the size recorded in Image
    // is that of the pixels.
    const std::uint32_t w = kit::icons::chart_icon_width(t.key, 16);
    if (w == 0) return std::string("an empty image");
    auto pixmap = kit::icons::chart_icon(t.key, 16, 68, 68, 68, 255);
    if (!pixmap) return std::string(t.key) + "'s icon";
    if (pixmap->width != w || pixmap->height != 16) return std::string("the pixels do not fill the image");
    auto png = kit::png(*pixmap);
    if (!png) return std::string("the PNG encoder failed on ") + std::string(t.key);
    // Must equal the name that xml writes into the button, such as plvType_pie for the key pie.
    out.push_back(Image{"plvType_" + std::string(t.key), std::move(*png), static_cast<int>(w), 16});
  }
  for (const auto& icon : kSvgIcons) {
    auto pixmap = kit::ribbon_icons::pixmap(icon.svg, icon.size);
    if (!pixmap) return std::string(icon.id) + " does not draw";
    auto png = kit::png(*pixmap);
    if (!png) return std::string("the PNG encoder failed on ") + std::string(icon.id);
    out.push_back(Image{std::string(icon.id), std::move(*png), static_cast<int>(icon.size), static_cast<int>(icon.size)});
  }
  return out;
}

// Draws everything first, so a failed drawing leaves the disk untouched, then creates the folder
// with any missing parents and writes one PNG per picture. It stops at the first file that cannot
// be written, and the files written before it stay.
plv_base::Status write_images(const std::filesystem::path& folder) {
  auto made = images();
  if (auto* e = std::get_if<std::string>(&made)) return *e;
  const auto& list = std::get<std::vector<Image>>(made);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // for a folder that already exists.
  if (ec) return "cannot create " + folder.string() + ": " + ec.message();
  // Only the ribbon's own pictures are replaced, a folder given by mistake
  // keeps everything else it holds, and each picture is replaced whole: a
  // run stopped midway leaves every picture old or new, never part of one.
  for (const auto& img : list) {
    const auto path = folder / (img.id + ".png");
    const plv_base::Status written = plv_base::atomic_file::write(path.string(), img.png);
    if (!written.ok()) return "cannot write " + written.error();
  }
  return {};
}

}  // namespace plv_pptx_mac_helper::ribbon
