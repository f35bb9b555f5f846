// Drives a document with operations and arguments read from the bytes, then checks that the
// finished file holds together: its header, every cross-reference offset landing on its
// object, the trailer's size and the start of the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cellwright_pdf/pdf.h"

namespace {

// A cursor over the input, which it does not own. Every read lowers left in step with p, so
// neither runs past the end.
struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  // Gives 0 once the input is used up, so an operation begun on the last bytes still gets all its
  // arguments.
  std::uint8_t byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  double number() {
    // Mostly ordinary page coordinates, sometimes any double (NaN, infinities, huge).
    if (byte() % 8 == 0) {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    // Sixteenths of a signed 16-bit value: -2048 to 2047.9375.
    return static_cast<double>(static_cast<std::int16_t>(byte() << 8 | byte())) / 16.0;
  }
  std::string text() {
    // At most 23 bytes, cut to what is left. They need not be valid UTF-8.
    const std::size_t len = std::min<std::size_t>(byte() % 24, left);
    std::string s(reinterpret_cast<const char*>(p), len);
    p += len;
    left -= len;
    return s;
  }
};

// Traps instead of using assert, so the checks also run in builds with NDEBUG.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

// Text beyond Windows-1252 asks fontconfig for faces, which loses a little memory parsing
// its configuration and keeps the faces it loaded until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cellwright_pdf;
  Reader r{data, size};
  PdfDoc doc;
  doc.info.title = r.text();
  Page* page = nullptr;
  while (r.left) {
    const std::uint8_t op = r.byte() % 14;
    if (op == 0 || page == nullptr) {
      // Pages live in a vector that may move them when it grows, so the pointer is replaced on
      // every add and earlier pages are not touched again.
      page = &doc.add_page(r.number(), r.number());
      continue;
    }
    const Color c = r.byte() | r.byte() << 8 | r.byte() << 16;
    switch (op) {
      case 1:
        page->fill_rect(c, r.number(), r.number(), r.number(), r.number());
        break;
      case 2:
        page->rect_stroke(c, r.number(), r.number(), r.number(), r.number(), r.number());
        break;
      case 3:
        page->stroke_line_dashed(c, {r.number(), r.number()}, r.number(), r.number(), r.number(),
                                 r.number(), r.number());
        break;
      case 4:
        page->polyline({{r.number(), r.number()}, {r.number(), r.number()}}, c, {}, r.number());
        break;
      case 5:
        page->polygon(
            {{r.number(), r.number()}, {r.number(), r.number()}, {r.number(), r.number()}}, c,
            Stroke{c, static_cast<float>(r.number())});
        break;
      case 6:
        page->circle(std::nullopt, Stroke{c, 1}, r.number(), r.number(), r.number());
        break;
      case 7:
        page->clip_rect(r.number(), r.number(), r.number(), r.number());
        break;
      case 8:
        page->text_rotated(Font{r.byte()}, c, r.text(), r.number(), r.number(), r.number(),
                           r.number());
        break;
      case 9: {
        const std::uint32_t w = r.byte() % 5, h = r.byte() % 5;
        std::string px;
        // Setting the high bits keeps every byte within 240..255, so alpha is either opaque or
        // just short of it.
        for (std::uint32_t i = 0; i < w * h * 4; ++i) px += static_cast<char>(r.byte() | 0xF0);
        page->image_rgba(px, w, h, r.number(), r.number(), r.number(), r.number());
        break;
      }
      case 10:
        page->save();
        break;
      case 11:
        // May come without a matching save, or leave saves open at the end.
        page->restore();
        break;
      default:
        // Raw bytes go into the content stream, so it may hold text that looks like file
        // structure.
        page->op(r.text());
        break;
    }
  }
  const std::string file = std::move(doc).finish();
  check(file.compare(0, 9, "%PDF-1.7\n") == 0);
  // The size is tested first because the subtraction would wrap on a shorter file.
  check(file.size() >= 6 && file.compare(file.size() - 6, 6, "%%EOF\n") == 0);
  // Searches from the end, since page content or the title could contain the same word.
  const std::size_t start = file.rfind("startxref\n");
  check(start != std::string::npos);
  const std::size_t xref = std::stoull(file.substr(start + 10));
  check(file.compare(xref, 7, "xref\n0 ") == 0);
  const std::size_t count = std::stoull(file.substr(xref + 7));
  // Skips the line with the count, then the 20-byte entry of object 0, which has no object to land
  // on.
  std::size_t entry = file.find('\n', xref + 7) + 1 + 20;
  for (std::size_t i = 1; i < count; ++i, entry += 20) {
    // An entry starts with its ten-digit byte offset.
    const std::size_t at = std::stoull(file.substr(entry, 10));
    const std::string head = std::to_string(i) + " 0 obj\n";
    check(file.compare(at, head.size(), head) == 0);
  }
  // The loop must end exactly at the trailer, which proves that the table has as many entries as
  // it declares.
  check(file.compare(entry, 8, "trailer\n") == 0);
  check(file.find("<< /Size " + std::to_string(count) + " /Root 1 0 R", entry) !=
        std::string::npos);
  return 0;
}
