// Comments: the legacy comments part (replies folded into the text), the threaded-comments
// part and the VML drawing that shows the notes.

#include <string>
#include <unordered_map>

#include "cellwright_xlsx/xml.h"
#include "internal.h"

namespace cellwright_xlsx::sheet_write::detail {

using namespace cellwright_model;

namespace {

// Turns a sheet's notes into linked parts: the legacy comments list, a threaded list when some
// comment is threaded, and a VML drawing with one shape per note. The work runs in passes over the
// same comment map; the first hands out thread ids and the second authors, and later passes find
// both again by position k. The maps must therefore keep their order between passes. Parts and
// counters go to the shared `out`, while relationships go to the sheet's `rels`, whose id for the
// drawing ends up in the returned element.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// yyyy-mm-ddThh:mm:ss followed only by digits and . : + - Z, at most 40 characters.
bool usable_date(std::string_view d) {
  // The lower bound also guards the loop below, which reads the first 19 characters without a
  // further check.
  if (d.size() < 19 || d.size() > 40) return false;
  // A 'd' stands for a digit and other characters for themselves, so "2024-05-01T10:20:30" passes
  // and a space in place of the T fails. Values are not checked: month 99 passes.
  const char* shape = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < 19; ++i) {
    if (shape[i] == 'd' ? !is_digit(d[i]) : d[i] != shape[i]) return false;
  }
  for (std::size_t i = 19; i < d.size(); ++i) {
    char c = d[i];
    if (!is_digit(c) && c != '.' && c != ':' && c != '+' && c != '-' && c != 'Z') return false;
  }
  return true;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + string chains here.
std::string thread_id(std::size_t sheet, std::uint64_t counter) {
  // The sheet index leads and the counter ends the id, so a counter that restarts for each sheet
  // still gives different ids across sheets.
  std::string s = "{";
  s += hex_upper(sheet, 8);
  s += "-0000-4000-8001-";
  s += hex_upper(counter, 12);
  s += '}';
  return s;
}

std::string person_id(std::uint64_t i) {
  std::string s = "{00000000-0000-4000-8002-";
  // The mask keeps the low 48 bits, which is what 12 hex digits can hold. The 8002 group keeps
  // person ids apart from thread ids, which carry 8001.
  s += hex_upper(i & 0xFFFFFFFFFFFFull, 12);
  s += '}';
  return s;
}

}  // namespace

std::string comments(std::size_t sheet_index, const sheet::Sheet& sh, write::Rels& rels,
                     write::Out& out, write::SheetKept& kept) {
  // Without comments no part number is used up; a drawing element is still needed if `lone_vml`
  // yields a relationship id.
  if (sh.comments.empty()) {
    if (auto id = kept.lone_vml(rels, out)) return "<legacyDrawing r:id=\"" + *id + "\"/>";
    return {};
  }
  // This one number names the comments, threaded-comments and VML parts of the sheet.
  std::uint32_t n = ++out.counters.comments;
  std::string ns = std::to_string(n);

  // Thread ids: one for each threaded comment and one per reply, in cell order.
  std::uint64_t counter = 0;
  // ids[k] stays empty for a plain comment, and later passes use that as the test for threading.
  // Otherwise entry 0 is the comment and entry j its reply j - 1, so a comment with two replies
  // takes three ids.
  std::vector<std::vector<std::string>> ids(sh.comments.size());
  std::size_t k = 0;
  bool threaded = false;
  for (const auto& [pos, c] : sh.comments) {
    if (c.threaded) {
      threaded = true;
      for (std::size_t j = 0; j <= c.replies.size(); ++j)
        ids[k].push_back(thread_id(sheet_index, ++counter));
    }
    ++k;
  }

  std::vector<std::string> authors;
  std::unordered_map<std::string, std::size_t> author_index;
  std::vector<std::size_t> author_of(sh.comments.size());
  k = 0;
  for (const auto& [pos, c] : sh.comments) {
    // A threaded comment is listed under "tc=" and its own thread id, not its author's name, so it
    // gets an author entry to itself. Plain comments by one author share an entry.
    std::string a = ids[k].empty() ? c.author : "tc=" + ids[k].front();
    // The size is read before the push, so it is the index the new name will have; for a name
    // already seen, `emplace` changes nothing and gives the earlier index.
    auto [it, added] = author_index.emplace(a, authors.size());
    if (added) authors.push_back(a);
    author_of[k] = it->second;
    ++k;
  }

  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // The xr prefix is used on threaded comments alone, so it is declared just for them;
  // mc:Ignorable lets readers that don't know it skip it.
  if (threaded)
    s += " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
         "mc:Ignorable=\"xr\" "
         "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\"";
  s += "><authors>";
  for (const auto& a : authors) s += "<author>" + xml::esc(a) + "</author>";
  s += "</authors><commentList>";
  k = 0;
  for (const auto& [pos, c] : sh.comments) {
    s += "<comment ref=\"" + pos.a1() + "\" authorId=\"" + std::to_string(author_of[k]) + "\"";
    if (!ids[k].empty()) s += " shapeId=\"0\" xr:uid=\"" + ids[k].front() + "\"";
    // With text "Check" and a reply "Done" by Ann, the note reads "Check", then "Ann: Done" on a
    // new line.
    std::string text = c.text;
    for (const auto& [ra, rt] : c.replies) text += "\n" + ra + ": " + rt;
    s += "><text><r>" + xml::t_el(text) + "</r></text></comment>";
    ++k;
  }
  s += "</commentList></comments>";

  if (threaded) {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<ThreadedComments "
        "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" "
        "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    k = 0;
    for (const auto& [pos, c] : sh.comments) {
      // A plain comment has no ids, so this loop passes over it and its replies.
      for (std::size_t j = 0; j < ids[k].size(); ++j) {
        const std::string& author = j == 0 ? c.author : c.replies[j - 1].first;
        const std::string& text = j == 0 ? c.text : c.replies[j - 1].second;
        t += "<threadedComment ref=\"" + pos.a1() + "\"";
        // Dates run parallel to the ids: entry 0 for the comment, entry 1 for the first reply. The
        // list may be shorter, and a missing or unusable date just drops the attribute.
        if (j < c.dates.size() && usable_date(c.dates[j]))
          t += " dT=\"" + xml::esc_attr(c.dates[j]) + "\"";
        t += " personId=\"" + person_id(out.person(author)) + "\" id=\"" + ids[k][j] + "\"";
        // Replies all point at the first comment of the thread, so threads are one level deep; the
        // resolved mark goes on that first comment.
        if (j > 0)
          t += " parentId=\"" + ids[k].front() + "\"";
        else if (c.resolved)
          t += " done=\"1\"";
        t += "><text>" + xml::esc(text) + "</text></threadedComment>";
      }
      ++k;
    }
    t += "</ThreadedComments>";
    out.part("xl/threadedComments/threadedComment" + ns + ".xml",
             "application/vnd.ms-excel.threadedcomments+xml", std::move(t));
    rels.add_uri("http://schemas.microsoft.com/office/2017/10/relationships/threadedComment",
                 "../threadedComments/threadedComment" + ns + ".xml");
  }
  out.part("xl/comments" + ns + ".xml",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
           std::move(s));

  // The notes drawing. Shape ids live in blocks of 1,024 per drawing; a sheet with more notes
  // than one block holds takes the following blocks too, and later drawings start after them.
  out.default_type("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
  std::uint64_t first_block = std::max<std::uint64_t>(n, out.vml_next_block);
  // Ids start at 1 within the block, so one block holds 1,023 notes: 1,023 give 2047 / 1024 = 1
  // block, 1,024 give 2048 / 1024 = 2.
  std::uint64_t blocks = (sh.comments.size() + 1 + 1023) / 1024;
  // The whole run must be free of kept blocks. With two blocks needed and block 3 kept, starts 2
  // and 3 both clash and 4 is taken.
  const auto clashes = [&](std::uint64_t from) {
    for (std::uint64_t b = 0; b < blocks; ++b)
      if (out.vml_kept_blocks.count(from + b)) return true;
    return false;
  };
  while (clashes(first_block)) ++first_block;
  out.vml_next_block = first_block + blocks;
  std::string data;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    if (b) data += ',';
    data += std::to_string(first_block + b);
  }
  std::string v =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
      "<o:idmap v:ext=\"edit\" data=\"" +
      data +
      "\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
      "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
  std::uint64_t i = 0;
  for (const auto& [pos, c] : sh.comments) {
    std::uint64_t r = pos.row, col = pos.col;
    // In block 1 the first note is shape 1025. The anchor gives left, top, right and bottom, each
    // as a cell index and an offset: row 2, column 1 gives "2, 15, 2, 2, 4, 15, 6, 16", a box
    // beginning one column to the right of its cell. Visibility is written both in the style and
    // as x:Visible, and the two must agree.
    v += "<v:shape id=\"_x0000_s" + std::to_string(first_block * 1024 + 1 + i) +
         "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
         "width:108pt;height:59.25pt;z-index:" +
         std::to_string(i + 1) + ";visibility:" + (c.visible ? "visible" : "hidden") +
         "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
         "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
         "<v:textbox style=\"mso-direction-alt:auto\"><div "
         "style=\"text-align:left\"></div></v:textbox>"
         "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
         std::to_string(col + 1) + ", 15, " + std::to_string(r) + ", 2, " +
         std::to_string(col + 3) + ", 15, " + std::to_string(r + 4) +
         ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(r) +
         "</x:Row><x:Column>" + std::to_string(col) + "</x:Column>" +
         (c.visible ? "<x:Visible/>" : "") + "</x:ClientData></v:shape>";
    ++i;
  }
  v += "</xml>";
  std::string vml_part = "xl/drawings/vmlDrawing" + ns + ".vml";
  // `notes_vml` takes the finished drawing and gives back the text to store, so it has to run
  // before the part is added.
  v = kept.notes_vml(std::move(v), vml_part, out);
  // The part names no content type of its own and relies on the "vml" default registered above.
  out.part(vml_part, std::nullopt, std::move(v));
  rels.add("comments", "../comments" + ns + ".xml");
  std::string id = rels.add("vmlDrawing", "../drawings/vmlDrawing" + ns + ".vml");
  return "<legacyDrawing r:id=\"" + id + "\"/>";
}

}  // namespace cellwright_xlsx::sheet_write::detail
