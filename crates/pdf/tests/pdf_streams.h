// Reading back the streams of a file the PDF writer made: each object's dictionary, the bytes
// its /Length gives, and what those bytes inflate to when the stream is compressed, so that a
// test reads a page's operators as they were drawn.
#pragma once

#include <libdeflate.h>

#include "plv_base/utf8.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_streams {

struct Stream {
  unsigned long object = 0;             // its object's number
  std::string dict;                     // from "<<" to the ">>" before "stream"
  std::string data;                     // the bytes /Length gives after "stream\n"
  bool ends_well = false;               // "\nendstream" follows those bytes
  bool flate = false;                   // /Filter /FlateDecode
  std::optional<std::string> inflated;  // flate streams: what the bytes inflate to
};

// The zlib stream `z` inflated, or none when it is not one.
inline std::optional<std::string> inflate(std::string_view z) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return std::nullopt;
  std::string out(z.size() * 8 + 64, '\0');
  std::optional<std::string> result;
  for (int tries = 0; tries < 16; ++tries) {
    std::size_t n = 0;
    const auto r = libdeflate_zlib_decompress(d, z.data(), z.size(), out.data(), out.size(), &n);
    if (r == LIBDEFLATE_SUCCESS) {
      out.resize(n);
      result = std::move(out);
      break;
    }
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    out.resize(out.size() * 4);
  }
  libdeflate_free_decompressor(d);
  return result;
}

// Every stream of the file, in the order they stand.
inline std::vector<Stream> streams(std::string_view file) {
  std::vector<Stream> out;
  constexpr std::string_view kStart = ">>\nstream\n";
  for (std::size_t at = 0; (at = file.find(kStart, at)) != std::string_view::npos;) {
    const std::size_t object = file.rfind(" obj\n", at);
    const std::size_t open = file.find("<<", object == std::string_view::npos ? 0 : object);
    Stream s;
    const std::size_t line = object == std::string_view::npos ? 0 : file.rfind('\n', object);
    if (object != std::string_view::npos)
      s.object =
          std::strtoul(std::string(file.substr(line + 1, object - line - 1)).c_str(), nullptr, 10);
    s.dict = std::string(file.substr(open, at + 2 - open));
    const std::size_t length = s.dict.find("/Length ");
    const std::size_t size =
        length == std::string::npos ? 0 : std::strtoul(s.dict.c_str() + length + 8, nullptr, 10);
    const std::size_t begin = at + kStart.size();
    s.data = std::string(file.substr(begin, size));
    s.ends_well = file.substr(begin + size, 10) == "\nendstream";
    s.flate = s.dict.find("/Filter /FlateDecode") != std::string::npos;
    if (s.flate) s.inflated = inflate(s.data);
    out.push_back(std::move(s));
    at = begin + size;
  }
  return out;
}

// The file with each compressed stream's bytes replaced by what they inflate to (the
// dictionaries and the offsets as they were): a page's operators read as drawn.
inline std::string inflated(std::string_view file) {
  std::string out;
  std::size_t copied = 0;
  constexpr std::string_view kStart = ">>\nstream\n";
  for (const Stream& s : streams(file)) {
    const std::size_t begin = file.find(s.dict + "\nstream\n", copied);
    if (begin == std::string_view::npos) break;
    const std::size_t data = begin + s.dict.size() - 2 + kStart.size();
    out.append(file.substr(copied, data - copied));
    out += s.inflated ? *s.inflated : s.data;
    copied = data + s.data.size();
  }
  out.append(file.substr(copied));
  return out;
}

// The text an embedded face's glyph string stands for, read through the ToUnicode maps of
// the file's embedded fonts as a reader extracts it: for each font resource name ("E" and
// eight hexadecimal digits), its codes and the UTF-16 code units they map to.
inline std::map<std::string, std::map<std::string, std::u16string>> to_unicode_maps(
    std::string_view file) {
  std::map<unsigned long, std::string> bodies;
  for (std::size_t at = 0; (at = file.find(" 0 obj\n", at)) != std::string_view::npos;) {
    const std::size_t line = file.rfind('\n', at);
    const unsigned long number = std::strtoul(
        std::string(file.substr(line == std::string_view::npos ? 0 : line + 1, at)).c_str(),
        nullptr, 10);
    const std::size_t begin = at + 7, end = file.find("\nendobj", begin);
    if (end == std::string_view::npos) break;
    bodies[number] = std::string(file.substr(begin, end - begin));
    at = end;
  }
  const auto ref_after = [](const std::string& body, std::string_view key) -> unsigned long {
    const std::size_t at = body.find(key);
    return at == std::string::npos ? 0 : std::strtoul(body.c_str() + at + key.size(), nullptr, 10);
  };
  std::map<std::string, std::map<std::string, std::u16string>> out;
  for (const auto& [number, body] : bodies) {
    // Page font dictionaries name the embedded faces "/E........ N 0 R".
    for (std::size_t at = 0; (at = body.find("/E", at)) != std::string::npos; at += 2) {
      const std::string name = body.substr(at + 1, 9);
      if (name.size() < 9 || body.compare(at + 10, 1, " ") != 0) continue;
      char* after = nullptr;
      const unsigned long font = std::strtoul(body.c_str() + at + 11, &after, 10);
      // A page's font line ("/E........ 9 Tf") names a size, not an object.
      if (std::string_view(after).substr(0, 4) != " 0 R") continue;
      const auto type0 = bodies.find(font);
      if (type0 == bodies.end()) continue;
      const auto cmap = bodies.find(ref_after(type0->second, "/ToUnicode "));
      if (cmap == bodies.end() || out.count(name)) continue;
      auto& codes = out[name];
      const std::string& text = cmap->second;
      // Each pair of a block is a line "<code> <UTF-16 units>".
      for (std::size_t block = 0; (block = text.find("beginbfchar\n", block)) != std::string::npos;) {
        const std::size_t end = text.find("endbfchar", block);
        std::size_t p = block + 12;
        while (p < end) {
          const std::size_t eol = text.find('\n', p);
          const std::string pair = text.substr(p, eol - p);
          p = eol + 1;
          const std::size_t gap = pair.find("> <");
          if (pair.size() < 10 || pair[0] != '<' || gap == std::string::npos) continue;
          const std::string unicode = pair.substr(gap + 3, pair.size() - gap - 4);
          std::u16string units;
          for (std::size_t u = 0; u + 4 <= unicode.size(); u += 4)
            units += static_cast<char16_t>(std::strtoul(unicode.substr(u, 4).c_str(), nullptr, 16));
          codes[pair.substr(1, gap - 1)] = units;
        }
        block = end;
      }
    }
  }
  return out;
}

// The inflated file with each glyph string shown in an embedded face ("<0012001F> Tj")
// written as the literal string of the text it stands for, by `literal` (a UTF-8 text to
// "(...)"), so that a test finds the text a reader extracts where the page shows it. The
// font lines stay as drawn.
template <class Literal>
std::string readable(std::string_view file, Literal literal) {
  const auto maps = to_unicode_maps(file);
  std::string out;
  out.reserve(file.size());
  const std::map<std::string, std::u16string>* codes = nullptr;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t eol = file.find('\n', at);
    if (eol == std::string_view::npos) eol = file.size();
    const std::string_view line = file.substr(at, eol - at);
    at = eol + 1;
    if (line.size() > 14 && line[0] == '/' && line[1] == 'E' && line.ends_with(" Tf")) {
      const auto found = maps.find(std::string(line.substr(1, 9)));
      codes = found == maps.end() ? nullptr : &found->second;
    } else if (line.size() > 14 && line[0] == '/' && line[1] == 'F' && line.ends_with(" Tf")) {
      codes = nullptr;
    }
    if (codes != nullptr && line.size() >= 5 && line[0] == '<' && line.ends_with("> Tj")) {
      std::u16string units;
      for (std::size_t c = 1; c + 4 <= line.size() - 4; c += 4) {
        const auto unit = codes->find(std::string(line.substr(c, 4)));
        if (unit != codes->end()) units += unit->second;
      }
      std::string utf8;
      for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size())
          cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        utf8 += plv_base::utf8::encode(cp);
      }
      out += literal(utf8);
      out += " Tj";
    } else {
      out.append(line);
    }
    if (eol < file.size()) out += '\n';
  }
  return out;
}

}  // namespace pdf_streams
