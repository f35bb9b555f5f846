/*
 * Measures, lays out and wraps text with the fonts installed on the machine. An index maps each
 * lower-case family name to its faces; it is loaded from a cache file when the font folders are
 * unchanged and is otherwise scanned and written back. For each request opened picks a face by
 * family, bold and italic, the platform layer turns the text into glyph runs, and place adds up
 * their rounded advances and kerning. measure and wrap build their boxes from those line widths.
 * Opened faces and measured boxes are kept in the object, so repeated questions are cheap.
 */
#include "plv_pptx_mac_helper/coretext.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "plv_pptx_engine/text/powerpoint.h"

namespace plv_pptx_mac_helper::coretext {

namespace fs = std::filesystem;
using plv_pptx_engine::text::Font;
using plv_pptx_engine::text::MeasureResult;
using plv_pptx_engine::text::TextBox;
using plv_pptx_engine::text::Unmeasurable;
using plv_pptx_engine::text::WrapResult;

namespace {

// Changes A to Z and leaves other bytes alone, so UTF-8 names survive and the locale has no say.
// Index keys and lookups must both pass through here, or a family would not be found.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

// A path under the home folder; relative to the working folder without one.
std::string under_home(const std::string& home, std::string_view rest) {
  if (home.empty()) return std::string(rest);
  return (fs::path(home) / rest).string();
}

// A missing folder counts as time 0. Once it appears, its real time changes the header and the
// cached index is dropped.
long long mtime_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_mtime);
}

bool is_font_file(const fs::path& p) {
  std::string ext = ascii_lower(p.extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// The caller must have checked that at + 1 lies inside the table; nothing is checked here.
std::uint16_t be16(const std::vector<std::uint8_t>& t, std::size_t at) {
  return static_cast<std::uint16_t>((t[at] << 8) | t[at + 1]);
}

// Builds the cache key, for example "faces 2;/Library/Fonts=1700000000". Adding or removing a file
// changes the folder's time, so the stored header no longer matches and a new scan follows. The
// order of the folders counts too.
std::string header_for(const std::vector<std::string>& folders) {
  std::string h = "faces 2";
  for (const auto& f : folders) h += ";" + f + "=" + std::to_string(mtime_of(f));
  return h;
}

// Folder order is priority: of two faces with the same family, weight, width and slant, the one
// found first stays. Subfolders are not entered, and a folder that cannot be read adds nothing.
FaceIndex scan(const std::vector<std::string>& folders) {
  FaceIndex index;
  for (const auto& folder : folders) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fec;
      if (it->is_regular_file(fec) && is_font_file(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the choice between duplicate faces
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      const std::string path = file.string();
      const auto faces = platform::file_faces(path);
      for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        // A skipped face still uses up its number, because i must remain the position in the file
        // that open_face is given later.
        if (!f.family || !f.created) continue;
        FaceEntry e;
        e.path = path;
        e.index = i;
        // The OS/2 table holds the weight at byte 4 and the width class at byte 6, two bytes each,
        // hence the size checks. A missing or zero weight becomes 700 or 400 by the bold trait,
        // and a width outside 1 to 9 becomes 5, the normal width.
        const std::uint16_t w = f.os2.size() > 5 ? be16(f.os2, 4) : 0;
        e.weight = w != 0 ? w : (f.bold_trait ? 700 : 400);
        const std::uint16_t wc = f.os2.size() > 7 ? be16(f.os2, 6) : 0;
        e.width_class = wc >= 1 && wc <= 9 ? wc : 5;
        e.italic = f.italic_trait;
        auto& list = index[ascii_lower(*f.family)];
        bool dup = std::any_of(list.begin(), list.end(), [&](const FaceEntry& o) {
          return o.weight == e.weight && o.width_class == e.width_class && o.italic == e.italic;
        });
        if (!dup) list.push_back(std::move(e));
      }
    }
  }
  return index;
}

// Writes the index file whole under a temporary name and moves it into place,
// so that a reader never sees half a file. Failures leave the old file.
void write_index(const std::string& path, const std::string& text) {
  fs::path p(path);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path("/tmp");
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The process id keeps two helpers from writing the same temporary file. It sits beside the
  // target because a rename replaces a file in one step only within one file system.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << text;
    if (!out.flush()) {
      out.close();
      std::remove(tmp.c_str());
      return;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The whole field must be a number that fits T. "", "12x", "-1" and, for 16 bits, "70000" all give
// nothing, and the caller picks the default.
template <class T>
std::optional<T> parse_unsigned(std::string_view s) {
  T v{};
  if (s.empty()) return std::nullopt;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// For example 5.31 * 8 = 42.48, which rounds to 42 and gives 5.25.
double round_eighth(double x) { return std::round(x * 8.0) / 8.0; }

// Sizes are compared and keyed by their bits, which gives exact equality and a proper order even
// for NaN.
std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

std::string index_file() {
  if (const char* dir = std::getenv("PLV_CACHE_DIR"))
    return (fs::path(dir) / "pptx-fonts.tsv").string();
  return under_home(home_folder(), "Library/Caches/Plotvane/pptx-fonts.tsv");
}

// Reads the pairs of a version 0 kern table as (left glyph, right glyph) to font units. A table
// cut short yields the pairs read up to that point, and the first value wins when a pair occurs
// twice.
std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> kerning_pairs(
    const std::vector<std::uint8_t>& t) {
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> pairs;
  if (t.size() < 4 || be16(t, 0) != 0) return pairs;
  const std::size_t tables = be16(t, 2);
  std::size_t at = 4;
  for (std::size_t n = 0; n < tables; ++n) {
    if (at + 6 > t.size()) break;
    const std::size_t length = be16(t, at + 2);
    const std::uint16_t coverage = be16(t, at + 4);
    std::size_t count = 0;
    bool counted = false;
    // The high byte is the subtable format and the low three bits say horizontal, minimum and
    // cross-stream. So this accepts format 0 with plain horizontal kerning; other subtables are
    // stepped over by their length.
    if ((coverage >> 8) == 0 && (coverage & 0x7) == 1) {
      if (at + 8 > t.size()) break;
      count = be16(t, at + 6);
      counted = true;
      bool cut = false;
      for (std::size_t k = 0; k < count; ++k) {
        // A subtable starts with 6 bytes of header and 8 bytes of count and search fields, then 6
        // bytes per pair. With two pairs its length is 14 + 12 = 26, so a first subtable at 4 is
        // followed by one at 30.
        const std::size_t p = at + 14 + 6 * k;
        if (p + 6 > t.size()) {
          cut = true;
          break;
        }
        const auto left = be16(t, p), right = be16(t, p + 2);
        // Kerning is signed: the bytes FF CE read as 65486 and become -50.
        const auto value = static_cast<std::int16_t>(be16(t, p + 4));
        pairs.emplace(std::make_pair(left, right), value);
      }
      if (cut) break;
    }
    std::size_t next = length;
    if (counted && 14 + 6 * count == length) next = 14 + 6 * count;
    // A step of at least the header size keeps the position moving when the stored length is 0.
    at += std::max<std::size_t>(next, 6);
  }
  return pairs;
}

// Narrows the faces by width, then slant, then weight. Width comes first, so a bold that exists
// only in a less suitable width is not considered. Returns nothing when the best face left does
// not really have the style asked for.
std::optional<FaceEntry> choose_face(const std::vector<FaceEntry>& entries, bool bold,
                                     bool italic) {
  if (entries.empty()) return std::nullopt;
  // Lower is better: class 5 scores 0, 4 scores 2, 6 scores 3, 3 scores 4. The nearest to normal
  // wins, and the narrower one on a tie.
  auto width_score = [](const FaceEntry& e) {
    const int d = std::abs(static_cast<int>(e.width_class) - 5) * 2;
    return e.width_class > 5 ? d + 1 : d;
  };
  int best_width = width_score(entries.front());
  for (const auto& e : entries) best_width = std::min(best_width, width_score(e));
  std::vector<const FaceEntry*> pool;
  for (const auto& e : entries) {
    if (width_score(e) == best_width) pool.push_back(&e);
  }
  std::vector<const FaceEntry*> slanted;
  for (const auto* e : pool) {
    if (e->italic == italic) slanted.push_back(e);
  }
  if (!slanted.empty()) pool = std::move(slanted);
  // Bold prefers 700, then heavier, then the nearest lighter: 800 ranks (0,100), ahead of 600 at
  // (1,100). Regular prefers 400, then 500, then lighter faces from 400 down, and last the rest by
  // weight, so 300 at (2,100) beats 600 at (3,100).
  auto rank = [&](const FaceEntry& e) -> std::pair<int, int> {
    const int w = e.weight;
    if (bold) return w >= 700 ? std::make_pair(0, w - 700) : std::make_pair(1, 700 - w);
    if (w == 400) return {0, 0};
    if (w == 500) return {1, 0};
    if (w < 400) return {2, 400 - w};
    return {3, w - 500};
  };
  const FaceEntry* best = nullptr;
  for (const auto* e : pool) {
    if (!best || rank(*e) < rank(*best)) best = e;
  }
  // Bold needs at least 600. A regular request has no upper limit, so a family with nothing but a
  // bold face still answers it.
  if ((bold && best->weight < 600) || best->italic != italic) return std::nullopt;
  return *best;
}

// Families are sorted so that equal indexes give equal text. Entries within a family keep their
// order, since choose_face takes the earlier of two equals.
std::string index_text(const std::string& header, const FaceIndex& index) {
  std::string out = header + "\n";
  std::vector<const std::string*> families;
  for (const auto& [family, list] : index) families.push_back(&family);
  std::sort(families.begin(), families.end(), [](auto* a, auto* b) { return *a < *b; });
  for (const auto* family : families) {
    for (const auto& e : index.at(*family)) {
      out += *family + "\t" + std::to_string(e.weight) + "\t" + std::to_string(e.width_class) +
             "\t" + (e.italic ? "1" : "0") + "\t" + e.path + "\t" + std::to_string(e.index) + "\n";
    }
  }
  return out;
}

// The reverse of index_text. Any difference in the header rejects the whole file and makes the
// constructor scan again. Below it, a line without exactly six fields is skipped, and unreadable
// numbers become 400, 5 and 0.
std::optional<FaceIndex> parse_index(std::string_view text, const std::string& header) {
  auto line_end = text.find('\n');
  std::string_view first = text.substr(0, line_end);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first != header) return std::nullopt;
  FaceIndex index;
  std::size_t pos = line_end == std::string_view::npos ? text.size() : line_end + 1;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
      auto tab = line.find('\t', start);
      fields.push_back(
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (fields.size() != 6) continue;
    FaceEntry e;
    e.weight = parse_unsigned<std::uint16_t>(fields[1]).value_or(400);
    e.width_class = parse_unsigned<std::uint16_t>(fields[2]).value_or(5);
    e.italic = fields[3] == "1";
    e.path = std::string(fields[4]);
    e.index = parse_unsigned<std::uint64_t>(fields[5]).value_or(0);
    index[std::string(fields[0])].push_back(std::move(e));
  }
  return index;
}

CoreText::CoreText() {
  const auto folders = platform::font_folders(home_folder());
  const std::string header = header_for(folders);
  const std::string file = index_file();
  if (auto text = read_file(file)) {
    if (auto loaded = parse_index(*text, header)) {
      index_ = std::move(*loaded);
      return;
    }
  }
  index_ = scan(folders);
  // A failed write is not reported; the index in memory is still used, and the next start scans
  // again.
  write_index(file, index_text(header, index_));
}

// Takes a ready index without touching the disk. Its family keys must be in lower case, because
// opened looks them up that way.
CoreText::CoreText(FaceIndex index) : index_(std::move(index)) {}

// Finds the face in three steps: the last one asked for, compared by exact spelling, then the
// faces opened before, then the index. Size is not part of the key, since one opened face serves
// all sizes. Failures are not kept, so a missing font is looked up again each time.
std::variant<std::shared_ptr<const OpenedFace>, Unmeasurable> CoreText::opened(const Font& font) {
  if (last_face_.face && last_face_.family == font.family && last_face_.bold == font.bold &&
      last_face_.italic == font.italic)
    return last_face_.face;
  const std::string family = ascii_lower(font.family);
  const auto key = std::make_tuple(family, font.bold, font.italic);
  if (auto it = faces_.find(key); it != faces_.end()) {
    last_face_ = {font.family, font.bold, font.italic, it->second};
    return it->second;
  }
  const auto missing = Unmeasurable::missing_face(plv_pptx_engine::text::face_name(font));
  auto list = index_.find(family);
  if (list == index_.end()) {
    // The platform may stand a metric-compatible family in for this one.
    if (auto other = platform::substitute_family(family)) list = index_.find(*other);
  }
  if (list == index_.end()) return missing;
  auto entry = choose_face(list->second, font.bold, font.italic);
  if (!entry) return missing;
  auto face = platform::open_face(entry->path, entry->index);
  if (!face) return missing;
  auto opened = std::make_shared<OpenedFace>();
  opened->face = face;
  opened->postscript_name = face->postscript_name();
  // place divides by this, so a face that reports 0 is taken as 1.
  opened->units_per_em = std::max<std::uint32_t>(face->units_per_em(), 1);
  if (auto kern = face->kern_table()) opened->kerning = kerning_pairs(*kern);
  faces_.emplace(key, opened);
  last_face_ = {font.family, font.bold, font.italic, opened};
  return std::shared_ptr<const OpenedFace>(opened);
}

namespace {

// The width of a set line: each glyph's advance rounded to an eighth of a
// point, and from 12 points up the face's kerning pairs inside runs of the
// face itself. With `laid`, every glyph's pen position is kept as well.
double place(const std::vector<platform::Run>& runs, const OpenedFace& face, double size,
             LaidLine* laid) {
  double width = 0;
  const bool kerned = size >= 12 && !face.kerning.empty();
  for (const auto& run : runs) {
    PlacedRun* placed = nullptr;
    if (laid) {
      placed = &laid->runs.emplace_back();
      placed->path = run.path;
      placed->face_index = run.face_index;
      placed->glyphs.reserve(run.glyphs.size());
    }
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const auto& g = run.glyphs[i];
      // The position is taken before the advance is added, so it is where the glyph starts.
      if (placed) placed->glyphs.push_back(PlacedGlyph{g.id, width + g.x_offset, g.y_offset});
      width += round_eighth(g.advance);
      // Glyph ids mean something only within their own font, so runs set in a fallback font get no
      // kerning, nor does the gap between two runs. A pair of -50 at 18 points and 1000 units is
      // -0.9, rounded to -0.875.
      if (kerned && run.in_face && i + 1 < run.glyphs.size()) {
        auto k = face.kerning.find({g.id, run.glyphs[i + 1].id});
        if (k != face.kerning.end())
          width += round_eighth(static_cast<double>(k->second) * size / face.units_per_em);
      }
    }
  }
  if (laid) laid->width = width;
  return width;
}

}  // namespace

std::variant<double, Unmeasurable> CoreText::set_line(std::string_view text, const Font& font,
                                                      LaidLine* laid) {
  // Comes before the font is opened, so an empty line has width 0 even when the font is missing.
  if (text.empty()) return 0.0;
  auto o = opened(font);
  if (auto* e = std::get_if<Unmeasurable>(&o)) return *e;
  const auto& face = *std::get<0>(o);
  // Written as a negated test so that NaN is refused along with zero and negative sizes.
  if (!(font.size > 0) || !std::isfinite(font.size)) {
    return Unmeasurable::failed("Core Text cannot open " + font.family);
  }
  auto runs = face.face->line(text, font.size);
  if (!runs) return Unmeasurable::failed("Core Text made no line");
  return place(*runs, face, font.size, laid);
}

std::variant<double, Unmeasurable> CoreText::line_width(std::string_view text, const Font& font) {
  return set_line(text, font, nullptr);
}

std::variant<LaidLine, Unmeasurable> CoreText::layout(std::string_view text, const Font& font) {
  LaidLine out;
  auto width = set_line(text, font, &out);
  if (auto* e = std::get_if<Unmeasurable>(&width)) return *e;
  return out;
}

// Each newline starts another line, so "a\n" measures as two, the second of width 0. Only
// successful boxes are kept; an error is worked out anew on the next call.
MeasureResult CoreText::measure(std::string_view text, const Font& font) {
  if (auto usable = plv_pptx_engine::text::check_font_size(font.size); !usable.ok())
    return usable.error();
  const std::uint32_t number = box_font(font);
  // The key is the font number as four raw bytes followed by the text. The fixed length of the
  // number keeps different fonts and texts from running into the same key.
  key_.assign(reinterpret_cast<const char*>(&number), sizeof number);
  key_ += text;
  if (auto it = boxes_.find(key_); it != boxes_.end()) return it->second;
  std::vector<double> widths;
  std::size_t start = 0;
  while (true) {
    auto nl = text.find('\n', start);
    auto piece =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    auto w = line_width(piece, font);
    if (auto* e = std::get_if<Unmeasurable>(&w)) return *e;
    widths.push_back(std::get<double>(w));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  TextBox box = plv_pptx_engine::text::powerpoint::text_box(widths, font.size);
  key_.assign(reinterpret_cast<const char*>(&number), sizeof number);
  key_ += text;
  boxes_.emplace(key_, box);
  return box;
}

// Gives each family, size and style a small number in order of first use, which keeps the box keys
// short. try_emplace returns the old number when the font is known, so the fresh one is used just
// for new fonts.
std::uint32_t CoreText::box_font(const Font& font) {
  const std::uint64_t bits = bits_of(font.size);
  LastBoxFont& last = last_box_font_;
  if (last.known && last.size_bits == bits && last.bold == font.bold &&
      last.italic == font.italic && last.family == font.family)
    return last.number;
  const auto key = std::make_tuple(ascii_lower(font.family), bits, font.bold, font.italic);
  const auto number = static_cast<std::uint32_t>(box_fonts_.size());
  const std::uint32_t found = box_fonts_.try_emplace(key, number).first->second;
  last = {font.family, bits, font.bold, font.italic, found, true};
  return found;
}

WrapResult CoreText::wrap(std::string_view text, const Font& font, double max_width) {
  // Opened first so that a missing font is reported even for empty text, which set_line would pass
  // without looking at the font.
  auto o = opened(font);
  if (auto* e = std::get_if<Unmeasurable>(&o)) return *e;
  namespace pp = plv_pptx_engine::text::powerpoint;
  pp::Fits fits = [&](std::string_view piece) -> pp::FitResult {
    auto w = line_width(piece, font);
    if (auto* e = std::get_if<Unmeasurable>(&w)) return *e;
    // The small slack lets a line that exactly fills the width still fit despite floating-point
    // error.
    return std::get<double>(w) <= max_width + 0.000001;
  };
  auto lines = pp::wrap_lines(text, fits);
  if (auto* e = std::get_if<Unmeasurable>(&lines)) return *e;
  auto& list = std::get<std::vector<std::string>>(lines);
  std::vector<double> widths;
  for (const auto& line : list) {
    auto w = line_width(line, font);
    if (auto* e = std::get_if<Unmeasurable>(&w)) return *e;
    widths.push_back(std::get<double>(w));
  }
  TextBox box = pp::text_box(widths, font.size);
  plv_pptx_engine::text::Wrapped out;
  out.lines = std::move(list);
  out.width = box.width;
  out.height = box.height;
  out.line_count = box.lines;
  return out;
}

// Opens the face to find out, so a substitute family counts as present and a later measurement
// finds the face already opened.
bool CoreText::has_face(const Font& font) {
  return std::holds_alternative<std::shared_ptr<const OpenedFace>>(opened(font));
}

double ui_text_width(std::string_view text, std::uint16_t weight, double size) {
  if (text.empty() || !(size > 0)) return 0;
  if (auto w = platform::ui_line_width(text, weight >= 600, size)) return *w;
  std::size_t chars = 0;
  // Counts characters by skipping UTF-8 continuation bytes, so "é" is one and not two. The
  // estimate is 0.6 of the size for each: 10 characters at 12 points give 72.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80 ? 1 : 0;
  return static_cast<double>(chars) * size * 0.6;
}

}  // namespace plv_pptx_mac_helper::coretext
