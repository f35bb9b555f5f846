// Reading back the streams of a file the PDF writer made: each object's dictionary, the bytes
// its /Length gives, and what those bytes inflate to when the stream is compressed, so that a
// test reads a page's operators as they were drawn.
#pragma once

#include <libdeflate.h>

#include <cstdlib>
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

}  // namespace pdf_streams
