// The add-in's VBA project as the simulated PowerPoint runs it: registered
// with the bridge's callback, it answers the callback operations on the
// in-memory deck and reports back through the bridge's exports.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/value.h"
#include "plvmac_sim/deck.h"
#include "plvmac_sim/office.h"
#include "plvmac_sim/text_edit.h"

namespace plvmac_sim {

// The bridge exports the VBA calls back (found with dlsym in the library).
struct Exports {
  long long (*wrote)(long long ok) = nullptr;
  long long (*op_done)() = nullptr;
  long long (*insert)(double width, double height) = nullptr;
  long long (*sign_in_code)() = nullptr;
  long long (*insert_tip)() = nullptr;
  long long (*excel)(long long apply) = nullptr;
  long long (*xl_watch)(long long on) = nullptr;
  long long (*open_sheet)() = nullptr;
  long long (*tc_find)(long long slide, const char* ids) = nullptr;
  long long (*tc_convert)(double left, double top, double width, double height) = nullptr;
  long long (*tc_button)(double x, double y, double w, double h, double slide_height) = nullptr;
  long long (*tc_slide)(long long flag) = nullptr;
  // PowerPoint's selection or slide in view changed (the library reads the
  // slide description again).
  long long (*selected)(long long n) = nullptr;
};

// What one Excel link request of the VBA came to: the export's code and the
// answer it read from xl.txt.
struct XlAnswer {
  long long code = 0;
  std::string result;
};

// What the ribbon's account group and insert button show, as operation 19
// last told the VBA.
struct Ribbon {
  long long state = -1;  // -1 never told
  std::string code, tip;
  int told = 0;
};

class Vba {
 public:
  // `folder`: the add-in folder the files are exchanged in.
  Vba(Deck& deck, std::string folder, Exports exports);

  // One callback operation; what the VBA returns.
  long long call(long long op, long long arg);
  // The answer object of a relayed operation (the text of `op.txt`).
  std::string run_operation(const std::string& op_text);
  // A macro of the project run at the library's request (the Apple event
  // on the Mac): "UndoStep" closes PowerPoint's current undo step. 0 when it
  // ran, otherwise PowerPoint's error for a macro it cannot find.
  long run_macro(const std::string& name);
  // The macros run, in order.
  std::vector<std::string> macros;

  // Every operation asked, in order, with its argument.
  std::vector<std::pair<long long, long long>> calls;
  // The Excel link: the request line through xl-req.txt and plvmac_excel; a
  // chart write is applied to the deck. When the helper needs workbook files
  // the VBA reads them (outside the sandbox) and sends the request again with
  // the files staged, once.
  XlAnswer excel(const std::string& operation, plv_json::Value arguments);
  // Excel's reply to a question of the "excel" handler of PlotvaneExcel.scpt
  // ("link\tBOOK\tID", "select\tBOOK\tRANGE"), as the host runs the script.
  std::function<std::string(const std::string&)> ask_excel;
  // The range the user selected in Excel, "BOOK\tSHEET!RANGE"; empty for none.
  std::string excel_selection;
  // What the VBA did for the Excel link on the bridge's requests (operations
  // 13 and 14), one line each: what it ran, the export's code and the answer.
  std::vector<std::string> xl_log;

  // A chart of the other add-in on the slide: its shape's name and frame in
  // points, and the saved deck the VBA hands the bridge as tc-copy.pptx
  // (the presentation's own file would hold it).
  struct TcChart {
    std::string name, deck;
    double x = 0, y = 0, w = 0, h = 0;
    bool selected = false;
  };
  std::optional<TcChart> tc_chart;
  // What the VBA did for the conversion, one line each: the export, its
  // result and the tc.txt it read.
  std::vector<std::string> tc_log;
  // The user selects the chart of the other add-in: the VBA tells the
  // library and asks for the conversion button over it.
  long long tc_select();

  // PowerPoint's selection or the slide in view changed: the VBA describes
  // the slide and tells the library, as its selection event does; the
  // library's answer (-9 without the export).
  long long selection_changed();

  // PowerPoint pastes the charts copied or cut last onto the current slide
  // (its Command-V, or the VBA's for a selected chart); 0 when there are none.
  long long paste();

  // The last write refused and why (empty when the last one applied).
  std::string last_refusal;
  Ribbon ribbon;
  // The presentation theme's colours as operation 10 writes them to
  // theme.txt, comma-separated (Office's default theme).
  std::string theme = "#156082,#E97132,#196B24,#0F9ED5,#A02B93,#4EA72E";
  // Inserts made (operations 3 and 21) and their results.
  std::vector<long long> inserts;
  // The charts the last insert or paste put on the slide, for PowerPoint to
  // select once it is done, as it selects shapes just added; empty for none.
  std::string inserted;
  // In-place text editing (operation 9).
  TextEditing text;
  // The object model the relayed operations act on.
  Office office;

 private:
  std::string read(const std::string& name) const;
  bool write(const std::string& name, const std::string& text) const;
  // The ribbon's insert: the bridge asks the helper for the new chart, the
  // VBA builds its shapes from write.txt and reports the write.
  long long insert_chart();
  // The chart selected in the overlay (the library's chart.txt), else the
  // one PowerPoint has selected alone; empty for none.
  std::string selected_chart() const;
  // The chart's entry as the helper reads slide entries; null when the slide
  // has no such chart.
  plv_json::Value slide_entry(const std::string& id) const;
  std::string open_data_sheet(const std::string& name, const std::string& op_text);
  // The Excel link's callback operations: a full watch of the selected chart
  // (13) and the action of its marker (14).
  long long refresh_watch();
  long long marker_click();
  // The conversion button's press (operation 12): the VBA saves the copy,
  // finds the chart in it, converts it at its frame, builds the new chart
  // from write.txt and shows the notes.
  long long tc_convert();
  // A step of the link run for the bridge, noted in `xl_log`.
  long long xl_step(const std::string& what, const std::string& operation, plv_json::Value args);
  // The workbook the watch follows: the first field of xl-watch.txt, else the
  // link's own path.
  std::string watched_book(const std::string& link_path) const;
  // The presentation's folder, as the last Excel link request named it.
  std::string deck_dir_;
  // The last watch answer's marker and what a click on it does: "update",
  // "relink" or "copy" (with the copy's path).
  struct Watched {
    std::string chart, click, path;
  };
  Watched watched_;

  // After the VBA changed the slide: describes it again and traces the deck.
  void changed();
  // PowerPoint's clipboard keys over a selected chart (operation 8): copy,
  // cut, paste or delete the charts clip.txt names.
  long long clipboard(long long kind);
  // The overlay's gap line (operation 15, gap.txt): PowerPoint selects the
  // slide's other shapes at the listed positions, or nothing for "-". 1 when
  // the line was applied.
  long long gap();
  // The charts copied or cut last, as they were then.
  std::vector<DeckChart> clipped_;

  Deck& deck_;
  std::string folder_;
  Exports exports_;
};

}  // namespace plvmac_sim
