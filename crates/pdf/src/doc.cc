// The document: pages, then the whole file assembled in memory by finish().
#include <algorithm>
#include <charconv>
#include <cmath>

#include <libdeflate.h>

#include "cellwright_pdf/pdf.h"
#include "embedded.h"

namespace cellwright_pdf {

namespace {

float page_size(double v, double fallback) {
  if (!std::isfinite(v)) return static_cast<float>(fallback);
  return static_cast<float>(std::clamp(v, 3.0, 14400.0));
}

void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_stream(std::string& out, std::string_view dict_head, std::string_view bytes) {
  out += dict_head;
  out += " /Length ";
  append_uint(out, bytes.size());
  out += " >>\nstream\n";
  out += bytes;
  out += "\nendstream";
}

// The pages' operators and the fonts are text and tables that Flate shrinks to a tenth or
// less: a 100-page sheet is some 450 KB instead of 4 MB. libdeflate's level 1 compresses its
// 3.8 MB of operators in about 7 ms on one core; level 6 took 25 ms for files a tenth
// smaller.
constexpr int kFlateLevel = 1;

class Deflater {
 public:
  Deflater() : c_(libdeflate_alloc_compressor(kFlateLevel)) {}
  ~Deflater() { libdeflate_free_compressor(c_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // A stream of `bytes` with its dictionary, compressed with Flate (the zlib format); written
  // as it is when the compressor could not be had.
  void append(std::string& out, std::string_view dict_head, std::string_view bytes) {
    std::size_t n = 0;
    if (c_ != nullptr) {
      packed_.resize(libdeflate_zlib_compress_bound(c_, bytes.size()));
      n = libdeflate_zlib_compress(c_, bytes.data(), bytes.size(), packed_.data(), packed_.size());
    }
    if (n == 0) return append_stream(out, dict_head, bytes);
    out += dict_head;
    out += " /Filter /FlateDecode";
    append_stream(out, "", std::string_view(packed_.data(), n));
  }

 private:
  libdeflate_compressor* c_;
  std::string packed_;
};

struct Writer {
  std::string out;
  std::vector<std::size_t> offsets{0};  // offsets[n]: where object n begins

  void begin() {
    offsets.push_back(out.size());
    append_uint(out, offsets.size() - 1);
    out += " 0 obj\n";
  }
  void end() { out += "\nendobj\n"; }
};

}  // namespace

Page& PdfDoc::add_page(double width, double height) {
  pages.emplace_back(page_size(width, 612), page_size(height, 792));
  return pages.back();
}

std::string PdfDoc::finish() && {
  if (pages.empty()) add_page(612, 792);
  std::uint16_t used = 0;
  for (const auto& p : pages) used = static_cast<std::uint16_t>(used | p.fonts_);

  // Numbering: catalog, page tree, information, the used fonts, then per page its images
  // (each mask right after its image), its content and the page itself.
  std::uint32_t next = 4;
  std::string fonts;
  std::vector<std::uint8_t> font_indices;
  for (std::uint8_t i = 0; i < 12; ++i) {
    if (!(used & 1u << i)) continue;
    font_indices.push_back(i);
    fonts += "/F";
    append_uint(fonts, i + 1);
    fonts += ' ';
    append_uint(fonts, next++);
    fonts += " 0 R ";
  }
  // The embedded faces, after the standard fonts: five objects each, in the order of their
  // resource names so the file does not depend on which face this process opened first.
  std::map<std::uint32_t, std::map<std::uint16_t, EmbeddedGlyph>> embedded;
  for (const auto& p : pages)
    for (const auto& [face, glyphs] : p.embedded_)
      embedded[face].insert(glyphs.begin(), glyphs.end());
  std::vector<std::pair<std::string, std::uint32_t>> faces;
  for (const auto& [face, glyphs] : embedded)
    faces.emplace_back(embedded::resource_name(face), face);
  std::sort(faces.begin(), faces.end());
  const std::uint32_t first_face_object = next;
  for (const auto& [name, face] : faces) {
    fonts += '/';
    fonts += name;
    fonts += ' ';
    append_uint(fonts, next);
    fonts += " 0 R ";
    next += 5;
  }
  std::vector<std::uint32_t> first_object(pages.size());
  std::vector<std::uint32_t> page_object(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    first_object[i] = next;
    for (const auto& image : pages[i].images_) next += image.alpha ? 2 : 1;
    page_object[i] = next + 1;
    next += 2;
  }

  std::size_t estimate = 4096;
  for (const auto& p : pages) {
    // The operators shrink to a fifth or less once compressed.
    estimate += p.content_.size() / 5 + 256 + p.depth_ * 2;
    for (const auto& image : p.images_)
      estimate +=
          image.rgb.size() + image.rgb.size() / 128 + (image.alpha ? image.alpha->size() : 0);
  }
  Writer w;
  w.out.reserve(estimate);
  Deflater flate;
  w.out += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

  w.begin();
  w.out += "<< /Type /Catalog /Pages 2 0 R >>";
  w.end();

  w.begin();
  w.out += "<< /Type /Pages /Kids [";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i) w.out += ' ';
    append_uint(w.out, page_object[i]);
    w.out += " 0 R";
  }
  w.out += "] /Count ";
  append_uint(w.out, pages.size());
  w.out += " >>";
  w.end();

  w.begin();
  w.out += "<< /Producer ";
  w.out += pdf_text_string("Cellwright PDF");
  w.out += " /Creator ";
  w.out += pdf_text_string(info.creator.empty() ? std::string_view("Cellwright") : info.creator);
  if (!info.title.empty()) {
    w.out += " /Title ";
    w.out += pdf_text_string(info.title);
  }
  if (!info.author.empty()) {
    w.out += " /Author ";
    w.out += pdf_text_string(info.author);
  }
  w.out += " >>";
  w.end();

  for (const std::uint8_t i : font_indices) {
    w.begin();
    w.out += "<< /Type /Font /Subtype /Type1 /BaseFont /";
    w.out += Font::base_name(Font{i});
    w.out += " /Encoding /WinAnsiEncoding >>";
    w.end();
  }

  for (std::size_t k = 0; k < faces.size(); ++k) {
    const std::uint32_t face = faces[k].second;
    const embedded::Objects o = embedded::objects(
        face, embedded[face], first_face_object + 5 * static_cast<std::uint32_t>(k));
    for (const std::string* body : {&o.type0, &o.cid_font, &o.descriptor}) {
      w.begin();
      w.out += *body;
      w.end();
    }
    w.begin();
    if (o.program.empty()) {
      w.out += "null";
    } else {
      flate.append(w.out, o.program_head, o.program);
    }
    w.end();
    w.begin();
    flate.append(w.out, "<<", o.to_unicode);
    w.end();
  }

  for (std::size_t i = 0; i < pages.size(); ++i) {
    Page& page = pages[i];
    while (page.depth_ > 0) {
      page.content_ += "Q\n";
      --page.depth_;
    }
    std::string xobjects;
    std::uint32_t number = first_object[i];
    for (std::size_t k = 0; k < page.images_.size(); ++k) {
      const ImageData& image = page.images_[k];
      std::string head = "<< /Type /XObject /Subtype /Image /Width ";
      append_uint(head, image.width);
      head += " /Height ";
      append_uint(head, image.height);
      const std::string size_part = head;
      head += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
      if (image.alpha) {
        head += " /SMask ";
        append_uint(head, number + 1);
        head += " 0 R";
      }
      head += " /Filter /RunLengthDecode";
      w.begin();
      append_stream(w.out, head, run_length(image.rgb));
      w.end();
      xobjects += "/Im";
      append_uint(xobjects, k + 1);
      xobjects += ' ';
      append_uint(xobjects, number);
      xobjects += " 0 R ";
      if (image.alpha) {
        w.begin();
        append_stream(
            w.out,
            size_part + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /RunLengthDecode",
            run_length(*image.alpha));
        w.end();
      }
      number += image.alpha ? 2 : 1;
      // The pixels are in the file now; the page's copy can go.
      std::string().swap(page.images_[k].rgb);
    }
    w.begin();
    flate.append(w.out, "<<", page.content_);
    w.end();
    std::string().swap(page.content_);

    w.begin();
    w.out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_n(w.out, page.width_);
    w.out += ' ';
    append_n(w.out, page.height_);
    w.out += "] /Resources << /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ";
    w.out += fonts;
    w.out += ">>";
    if (!page.images_.empty()) {
      w.out += " /XObject << ";
      w.out += xobjects;
      w.out += ">>";
    }
    w.out += " >> /Contents ";
    append_uint(w.out, page_object[i] - 1);
    w.out += " 0 R >>";
    w.end();
  }

  const std::size_t xref = w.out.size();
  const std::size_t count = w.offsets.size();
  w.out += "xref\n0 ";
  append_uint(w.out, count);
  w.out += "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < count; ++i) {
    char buf[24];
    std::string digits;
    append_uint(digits, w.offsets[i]);
    std::fill(buf, buf + 10, '0');
    std::copy(digits.begin(), digits.end(), buf + 10 - std::min<std::size_t>(digits.size(), 10));
    w.out.append(buf, 10);
    w.out += " 00000 n \n";
  }
  w.out += "trailer\n<< /Size ";
  append_uint(w.out, count);
  w.out += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
  append_uint(w.out, xref);
  w.out += "\n%%EOF\n";
  return std::move(w.out);
}

}  // namespace cellwright_pdf
