/*
 * Assembles a presentation as a map from package path to XML text and hands it to the ZIP writer
 * in fixtures.h. A test describes its slides with shape XML, from text_shape or its own, plus
 * extra relationships, and puts further parts such as a tags_xml list straight into the deck's
 * map. The zip call then adds slides, relationship lists and the fixed parts, and returns the
 * archive's bytes. Strings go into the XML unescaped, so callers must pass text that is already
 * valid there.
 */
#pragma once
// A small presentation written part by part: the presentation with its slide
// list, slides with their relationships, a layout, a master and a theme. Tests
// add shapes as XML and further parts as they need.

#include <map>
#include <string>
#include <vector>

#include "fixtures.h"

namespace tc_deck {

inline const std::string kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The kind is the last segment of the relationship type: "slide" is appended to kRelNs. An empty
// mode writes no TargetMode, which the packaging standard reads as internal.
struct Rel {
  std::string id, kind, target, mode;
};

inline std::string rels_xml(const std::vector<Rel>& rels) {
  std::string s =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& r : rels) {
    s += "<Relationship Id=\"" + r.id + "\" Type=\"" + kRelNs + r.kind + "\" Target=\"" + r.target +
         "\"";
    if (!r.mode.empty()) s += " TargetMode=\"" + r.mode + "\"";
    s += "/>";
  }
  return s + "</Relationships>";
}

// Mixes the forms a colour reader has to handle: sysClr with its value in lastClr, srgbClr with
// hex digits in either case, and an accent3 without any colour.
inline const char* kTheme =
    "<a:theme xmlns:a=\"a\"><a:themeElements><a:clrScheme name=\"t\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"ffffff\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546a\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:sysClr val=\"x\" lastClr=\"ff0000\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2><a:accent3/>"
    "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin "
    "typeface=\"Major\"/></a:majorFont>"
    "<a:minorFont><a:latin "
    "typeface=\"Calibri\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";

// The shape tree itself takes id 1, so shapes passed in should number from 2.
inline std::string slide_xml(const std::string& shapes) {
  return "<p:sld xmlns:p=\"p\" xmlns:a=\"a\" xmlns:r=\"r\"><p:cSld><p:spTree>"
         "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/></p:nvGrpSpPr>" +
         shapes + "</p:spTree></p:cSld></p:sld>";
}

// A text shape with an optional think-cell tag (its tags part named by rId).
inline std::string text_shape(int id, const std::string& name, const std::string& text,
                              const std::string& tags_rid = "") {
  std::string s = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
                  "\"/><p:cNvSpPr/><p:nvPr>";
  // The id must also stand in the same slide's rels, or the tag list cannot be reached from the
  // shape.
  if (!tags_rid.empty()) s += "<p:custDataLst><p:tags r:id=\"" + tags_rid + "\"/></p:custDataLst>";
  s += "</p:nvPr></p:nvSpPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>" + text +
       "</a:t></a:r></a:p></p:txBody></p:sp>";
  return s;
}

// A tag of another name comes first, so a reader that takes the first tag without checking its
// name gets "x".
inline std::string tags_xml(const std::string& value) {
  return "<p:tagLst xmlns:p=\"p\"><p:tag name=\"OTHER\" val=\"x\"/><p:tag "
         "name=\"THINKCELLSHAPEDONOTDELETE\" val=\"" +
         value + "\"/></p:tagLst>";
}

struct Slide {
  std::string shapes;
  std::vector<Rel> rels;  // beyond the layout
};

class Deck {
 public:
  std::map<std::string, std::string> parts;
  std::string master =
      "<p:sldMaster xmlns:p=\"p\"><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
      "accent1=\"accent1\"/></p:sldMaster>";

  // Slide parts are assigned and replace what the map held, while the other parts are emplaced, so
  // one the test stored beforehand wins. For the same reason a second call keeps the first call's
  // slide list and master.
  std::string zip(const std::vector<Slide>& slides) {
    std::string list;
    std::vector<Rel> prels;
    for (std::size_t i = 0; i < slides.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" +
              std::to_string(10 + i) + "\"/>";
      prels.push_back({"rId" + std::to_string(10 + i), "slide", "slides/slide" + n + ".xml", ""});
      parts["ppt/slides/slide" + n + ".xml"] = slide_xml(slides[i].shapes);
      std::vector<Rel> r = slides[i].rels;
      // rIdL is taken by the layout; a slide's own relationships need other ids.
      r.push_back({"rIdL", "slideLayout", "../slideLayouts/slideLayout1.xml", ""});
      parts["ppt/slides/_rels/slide" + n + ".xml.rels"] = rels_xml(r);
    }
    parts.emplace("ppt/presentation.xml",
                  "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>" + list +
                      "</p:sldIdLst></p:presentation>");
    parts.emplace("ppt/_rels/presentation.xml.rels", rels_xml(prels));
    parts.emplace("ppt/slideLayouts/slideLayout1.xml", "<p:sldLayout xmlns:p=\"p\"/>");
    parts.emplace("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                  rels_xml({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml", ""}}));
    parts.emplace("ppt/slideMasters/slideMaster1.xml", master);
    parts.emplace("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                  rels_xml({{"rId2", "theme", "../theme/theme1.xml", ""}}));
    parts.emplace("ppt/theme/theme1.xml", kTheme);
    std::vector<tc_fixtures::ZipEntry> entries;
    for (const auto& [name, data] : parts) entries.push_back({name, data});
    return tc_fixtures::zip_of(entries);
  }
};

}  // namespace tc_deck
