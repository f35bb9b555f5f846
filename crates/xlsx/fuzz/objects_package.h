/*
 * Assembles a package in memory with one part swapped for the input, reads it once, and walks the
 * sheets for pictures and shapes that break a bound. Small helpers supply the part texts, and
 * read_with runs the round, checking texts first and objects after. Pictures reach the sheet by
 * two routes, the drawing and the metadata of cells, which end at the same media part. Nothing is
 * written back here, and a package that cannot be built or read ends the round quietly.
 */
#pragma once
// A small package with one sheet's drawing and a chain of cell pictures, in which one part is
// the fuzzer's input; what the read gives must hold the bounds the model promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/richdata.h"
#include "fuzz_common.h"

namespace objects_package {

inline std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// Takes the whole id and type URI, because the rich data relationships have types outside the root
// that od prepends.
inline std::string rel(const std::string& id, const std::string& type_uri,
                       const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type_uri + "\" Target=\"" + target + "\"/>";
}

inline std::string od(const std::string& kind) {
  return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind;
}

// The length is passed explicitly because the bytes include zeros: built from the pointer alone,
// the string would end at the first one, after 8 bytes.
inline std::string png() {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4B,
      0x6D, 0x29, 0xDC, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xB8,
      0xA3, 0xA1, 0x81, 0x15, 0x31, 0x0C, 0x2D, 0x09, 0x00, 0x7B, 0x7B, 0x4B, 0x01, 0x86, 0x4D,
      0xCE, 0xEE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

// Offsets and sizes may be zero but not negative, infinite or NaN. Rows and columns count from 0,
// so the last cell accepted is row 1048575, column 16383, the corner of an xlsx sheet.
inline bool sane(const cellwright_model::features::Anchor& a) {
  auto ok = [](float v) { return std::isfinite(v) && v >= 0 && v <= 10000000.0f; };
  return ok(a.dx) && ok(a.dy) && ok(a.width) && ok(a.height) && a.cell.row < 1048576 &&
         a.cell.col < 16384;
}

inline int read_with(std::string_view part, const std::uint8_t* data, std::size_t size) {
  // An input of exactly 65536 bytes still runs; a longer one is dropped before any part is built.
  if (size > 65536) return 0;
  const std::string ms = "http://schemas.microsoft.com/office/";
  struct Fixed {
    const char* name;
    std::string text;
  };
  // The cell pictures hang on a chain of indexes that must stay in step. For B1, vm="2" counts
  // from 1 and picks the second valueMetadata block; its v="1" counts from 0 and picks the second
  // futureMetadata block, whose i="1" picks the second rv. That one's first value, 0, picks the
  // first rel in richValueRel.xml, and its rId1 leads to image1.png. A1 takes the first entry at
  // each step and ends at the same image.
  const Fixed parts[] = {
      {"_rels/.rels", rels(rel("rId1", od("officeDocument"), "xl/workbook.xml"))},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" "
       "r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels(rel("rId1", od("worksheet"), "worksheets/sheet1.xml") +
                                          rel("rId2", od("sheetMetadata"), "metadata.xml"))},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns:r=\"r\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"e\" "
       "vm=\"1\"><v>#VALUE!</v></c>"
       "<c r=\"B1\" t=\"e\" vm=\"2\"><v>#VALUE!</v></c></row></sheetData><drawing "
       "r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels(rel("rId1", od("drawing"), "../drawings/drawing1.xml"))},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"x\" xmlns:a=\"a\" "
       "xmlns:r=\"r\"><xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col>"
       "<xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></"
       "xdr:from><xdr:to><xdr:col>3"
       "</xdr:col><xdr:colOff>9525</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></"
       "xdr:to><xdr:pic>"
       "<xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"p\" "
       "descr=\"d\"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>"
       "</xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></"
       "xdr:twoCellAnchor><xdr:oneCellAnchor><xdr:from>"
       "<xdr:col>0</xdr:col><xdr:row>5</xdr:row></xdr:from><xdr:ext cx=\"952500\" "
       "cy=\"95250\"/><xdr:sp><xdr:nvSpPr>"
       "<xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr><a:solidFill><a:srgbClr "
       "val=\"FF0000\"/></a:solidFill>"
       "</xdr:spPr><xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr "
       "sz=\"1100\"/><a:t>t</a:t></a:r></a:p></xdr:txBody>"
       "</xdr:sp></xdr:oneCellAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       rels(rel("rId1", od("image"), "../media/image1.png") +
            rel("rId2", od("chart"), "../charts/chart1.xml"))},
      {"xl/media/image1.png", png()},
      {"xl/metadata.xml",
       "<metadata><metadataTypes count=\"1\"><metadataType "
       "name=\"XLRICHVALUE\"/></metadataTypes><futureMetadata "
       "name=\"XLRICHVALUE\" count=\"2\"><bk><extLst><ext "
       "uri=\"{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}\"><rvb "
       "i=\"0\"/></ext></extLst></bk><bk><extLst><ext "
       "uri=\"{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}\"><rvb i=\"1\"/>"
       "</ext></extLst></bk></futureMetadata><valueMetadata count=\"2\"><bk><rc t=\"1\" "
       "v=\"0\"/></bk><bk><rc "
       "t=\"1\" v=\"1\"/></bk></valueMetadata></metadata>"},
      {"xl/_rels/metadata.xml.rels",
       rels(rel("rId1", ms + "2017/06/relationships/rdRichValue", "richData/rdrichvalue.xml") +
            rel("rId2", ms + "2017/06/relationships/rdRichValueStructure",
                "richData/rdrichvaluestructure.xml") +
            rel("rId3", ms + "2022/10/relationships/richValueRel", "richData/richValueRel.xml"))},
      {"xl/richData/rdrichvalue.xml",
       "<rvData count=\"2\"><rv s=\"0\"><v>0</v><v>5</v><v>a</v></rv><rv "
       "s=\"0\"><v>0</v><v>5</v><v>b</v></rv></rvData>"},
      {"xl/richData/rdrichvaluestructure.xml",
       "<rvStructures count=\"1\"><s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" "
       "t=\"i\"/><k "
       "n=\"CalcOrigin\" t=\"i\"/><k n=\"Text\" t=\"s\"/></s></rvStructures>"},
      {"xl/richData/richValueRel.xml",
       "<richValueRels xmlns:r=\"r\"><rel r:id=\"rId1\"/></richValueRels>"},
      {"xl/richData/_rels/richValueRel.xml.rels",
       rels(rel("rId1", od("image"), "../media/image1.png"))},
  };
  cellwright_xlsx::package::ZipOut z;
  for (const Fixed& p : parts) {
    // Only the part with this name is replaced, so the others still lead the reader to it.
    if (p.name == part)
      (void)z.add(p.name, std::span<const std::uint8_t>(data, size));
    else
      (void)z.add(p.name, p.text);
  }
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  auto r = cellwright_xlsx::read::read_xlsx(*bytes);
  // An error is a proper answer to a broken part; the checks below bind only a read that succeeds.
  if (!r) return 0;
  fuzz_common::check(*r);
  for (const auto& sh : r->workbook.sheets) {
    // An image that comes without bytes counts as a failure, so the reader has to leave out a
    // picture it cannot load.
    for (const auto& img : sh->images)
      if (!sane(img.anchor) || img.data.empty()) std::abort();
    // The fixed text box is placed by one cell and an extent of 952500 by 95250 EMU, which at 9525
    // EMU to a pixel is 100 by 10 pixels, far inside the bounds. Shape texts are checked here
    // because fuzz_common::check does not visit shapes.
    for (const auto& s : sh->shapes) {
      if (!sane(s.anchor)) std::abort();
      fuzz_common::check_text(s.text);
    }
    // Every picture read into a cell is one the format checks accept.
    for (const auto& [pos, pic] : sh->cell_pictures)
      if (!pic || !cellwright_xlsx::richdata::image_type(pic->data)) std::abort();
  }
  return 0;
}

}  // namespace objects_package
