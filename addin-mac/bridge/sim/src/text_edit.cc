/*
 * Acts out the editing of one text, with files in a folder as the means of exchange. step takes
 * numbered requests, reads their details from the folder and changes the shape, while type, end
 * and gone play what happens to the text from outside. The answers go into a state file whose
 * first character is 1 while the edit runs, 0 once it has ended and G when the text is gone. Step
 * 1 has to come first, since it picks the shape and turns on the flag that typing, ending and most
 * other steps depend on.
 */
#include "plvmac_sim/text_edit.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plvmac_sim/render.h"

namespace plvmac_sim {
namespace {

// Carriage returns are dropped, so files with either kind of line end read alike. An empty string
// gives one empty field.
std::vector<std::string> fields(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (const char c : line) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// Keeps the text on a single line, so that it cannot break up the lines of the state file. Tabs
// become spaces and carriage returns vanish, which unescaped cannot bring back.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += ' ';
    else if (c != '\r')
      out += c;
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both characters are taken at once, so an escaped backslash followed by an n does not turn
    // into a line break. A backslash before anything else, or at the very end, stays as it is.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TextEditing::TextEditing(Deck& deck, std::string folder)
    : deck_(deck), folder_(std::move(folder)) {}

bool TextEditing::write_state(const std::string& text) const {
  const std::string path = folder_ + "/tedit-state.txt", tmp = path + ".vba-tmp";
  {
    // The inner block closes the file before it is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  // Renaming within the folder swaps the whole file in one go, so a reader does not meet a
  // half-written state.
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The order is fixed, from x to the number of paragraphs, with four constant zeros after the
// text's height. The text is measured on each call, so its size follows the latest change.
std::string TextEditing::numbers() const {
  const TextExtent t = measure_text(shape);
  const double n[15] = {shape.x,
                        shape.y,
                        shape.w,
                        shape.h,
                        t.width,
                        t.height,
                        0,
                        0,
                        0,
                        0,
                        shape.wrap ? 1.0 : 0.0,
                        shape.rotation,
                        static_cast<double>(shape.align),
                        static_cast<double>(t.lines),
                        static_cast<double>(t.paragraphs)};
  std::string out;
  for (int i = 0; i < 15; ++i) out += (i ? "\t" : "") + number(n[i]);
  return out;
}

long long TextEditing::step(long long step) {
  // Recorded before the request is looked at, so unknown and failing steps count too.
  steps.push_back(step);
  auto read = [&](const char* name) {
    // A file that cannot be opened reads as empty, which the size checks below turn into a 0.
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  switch (step) {
    case 0:
      return refuse ? 0 : 1;
    case 1: {
      // The chart id, the key, the click point, the full text and its caret
      // map: the editable copy of the key's shape shows the full text.
      const auto lines = fields(read("tedit.txt"), '\n');
      if (lines.size() < 2) return 0;
      chart = lines[0];
      key = lines[1];
      // Starting from a blank text shape lets the edit begin even if the chart or the key is not
      // found.
      shape = Shape{};
      shape.kind = Kind::Text;
      // Names are compared up to the '#', so "title#2" answers to the key "title". The loop does
      // not stop at a match; the last one wins.
      if (const DeckChart* c = deck_.chart(chart))
        for (const auto& sh : c->shapes())
          if (sh.name.substr(0, sh.name.find('#')) == key) shape = sh;
      if (lines.size() >= 4 && !lines[3].empty()) shape.text = unescaped(lines[3]);
      on = true;
      // Fits and styles belong to a single edit, while the steps and checkpoints go on across
      // edits.
      fits.clear();
      styles.clear();
      return write_state("1\n" + numbers() + "\n" + escaped(shape.text) + "\n") ? 1 : 0;
    }
    case 2:
      // The poll makes the state current: the shape's numbers and text
      // while the edit runs (the end and a gone text were written when they
      // came).
      return !on || write_state("1\n" + numbers() + "\n" + escaped(shape.text) + "\n") ? 1 : 0;
    case 4:
      // The text typed so far, for a checkpoint.
      return on && write_state("1\n" + escaped(shape.text) + "\n") ? 1 : 0;
    case 5: {
      // The checkpoint's chart document goes into the chart on the slide,
      // so that a save keeps the text typed so far.
      const std::string document = read("tckpt.txt");
      DeckChart* c = deck_.chart(chart);
      if (!on || !c || document.empty()) return 0;
      // The file's content replaces the whole document; the state file is left alone.
      c->document = document;
      ++checkpoints;
      return 1;
    }
    case 3: {
      const std::string style = read("tstyle.txt");
      styles.push_back(style);
      const auto f = fields(style, '\t');
      if (f.size() < 2) return 0;
      const long v = std::atol(f[1].c_str());
      // A style is a name and a value. A name not listed here changes nothing but still counts as
      // done while the edit runs.
      if (f[0] == "Bold") shape.bold = v != 0;
      if (f[0] == "Italic") shape.italic = v != 0;
      if (f[0] == "Size") shape.size = std::atof(f[1].c_str());
      if (f[0] == "Color") shape.colour = v;
      if (f[0] == "Align") shape.align = static_cast<int>(v);
      return on && write_state("1\n" + numbers() + "\n" + escaped(shape.text) + "\n") ? 1 : 0;
    }
    case 6: {
      const std::string fit = read("tfit.txt");
      fits.push_back(fit);
      const auto f = fields(fit, '\t');
      // Four box values and a mode; "-" keeps a value. The fields -, -, 120, -, 1 set the width to
      // 120 and turn wrapping on, and another mode leaves wrapping as it was.
      if (f.size() < 5) return 0;
      double* box[4] = {&shape.x, &shape.y, &shape.w, &shape.h};
      for (int i = 0; i < 4; ++i)
        if (f[static_cast<std::size_t>(i)] != "-")
          *box[i] = std::atof(f[static_cast<std::size_t>(i)].c_str());
      // Mode "1": the box is as wide as it may grow, the text wraps in it.
      if (f[4] == "1") shape.wrap = true;
      // The state the library reads next tells the shape as it is now.
      return on && write_state("1\n" + numbers() + "\n" + escaped(shape.text) + "\n") ? 1 : 0;
    }
    default:
      return 0;
  }
}

// The text comes escaped and replaces the old one as a whole.
bool TextEditing::type(const std::string& text) {
  if (!on) return false;
  shape.text = unescaped(text);
  return write_state("1\n" + numbers() + "\n" + escaped(shape.text) + "\n");
}

bool TextEditing::end(const std::string& text) {
  if (!on) return false;
  // Cleared before the write, so later polls leave the final state in place.
  on = false;
  shape.text = unescaped(text);
  return write_state("0\n" + escaped(shape.text));
}

bool TextEditing::gone() {
  if (!on) return false;
  on = false;
  return write_state("G\n");
}

// The text comes last and escaped, so the report stays on one line and spaces in the text cannot
// blur the values before it.
std::string TextEditing::report() const {
  std::ostringstream out;
  out << key << " " << (on ? "editing" : "idle") << " " << number(shape.x) << " " << number(shape.y)
      << " " << number(shape.w) << " " << number(shape.h) << " bold=" << (shape.bold ? 1 : 0)
      << " italic=" << (shape.italic ? 1 : 0) << " size=" << shape.size
      << " colour=" << shape.colour << " align=" << shape.align << " wrap=" << (shape.wrap ? 1 : 0)
      << " fits=" << fits.size() << " styles=" << styles.size()
      << " checkpoints=" << checkpoints << " text=" << escaped(shape.text);
  return out.str();
}

}  // namespace plvmac_sim
