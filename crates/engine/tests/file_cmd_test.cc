// The file commands through the session: which document, path, kind and title a command
// involves, the dialog requests it leaves, and what the documents look like afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_engine/io/files.h"
#include "cellwright_engine/log.h"
#include "cellwright_engine/sample.h"
#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/package.h"
#include "engine_fixture.h"
#include "plv_base/atomic_file.h"

namespace file_cmd_test {

using namespace cellwright_engine;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// Packs the parts in the order given, which matters to callers: an ODS package has its mimetype
// entry first. Results of add() are dropped, and finish() uses up the writer, hence the move.
std::string zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  cellwright_xlsx::package::ZipOut z;
  for (const auto& [name, text] : parts) (void)z.add(name, text);
  auto b = std::move(z).finish().value();
  return std::string(b.begin(), b.end());
}

// Passes a view of the string's bytes as unsigned, without copying them, so that file content can
// travel in the JSON parameters.
std::string b64(const std::string& bytes) {
  return io::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Goes character by character over the input, so the ampersand of an escape it has just written is
// not escaped again: a&b<c gives a&amp;b&lt;c. Apostrophes may stay, because the attributes built
// here are in double quotes.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// A workbook package whose sheets are given by name and sheetData (an empty one: listed
// without a part), with the defined names' XML.
std::string package_of(const std::vector<std::pair<std::string, std::string>>& sheets,
                       const std::string& defined_names = "") {
  // The sheet list and the relationships are gathered side by side in one pass, and both are put
  // into the workbook parts at the end.
  std::string list, rels;
  std::vector<std::pair<std::string, std::string>> parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Sheets count from 1. The same number serves as sheetId, in the relationship id and in the
    // part's file name, so sheet 2 is rId2 in s2.xml.
    const std::string n = std::to_string(i + 1);
    list += "<sheet name=\"" + xml_escaped(sheets[i].first) + "\" sheetId=\"" + n + "\"";
    // A sheet without data gets no r:id, relationship or part, so the reader finds it listed but
    // has nothing to load for it.
    if (sheets[i].second.empty()) {
      list += "/>";
      continue;
    }
    list += " r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/s" + n +
            ".xml\"/>";
    parts.emplace_back("xl/worksheets/s" + n + ".xml",
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData>" +
                           sheets[i].second + "</sheetData></worksheet>");
  }
  // The fixed parts go in front of the worksheets, so the package starts with its content types.
  parts.insert(
      parts.begin(),
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
       {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"" + kRelNs + "\"><sheets>" + list + "</sheets>" +
                               (defined_names.empty() ? "" : "<definedNames>" + defined_names + "</definedNames>") +
                               "</workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
            "</Relationships>"}});
  return zip(parts);
}

// A workbook package with one real sheet and seven listed without a part: seven warnings.
std::string seven_warnings() {
  std::vector<std::pair<std::string, std::string>> sheets{
      {"Real", "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"}};
  // Numbers 2 to 8 make the seven sheets, named Gone2 to Gone8; tests rely on these names in the
  // warning texts.
  for (int i = 2; i <= 8; ++i) sheets.emplace_back("Gone" + std::to_string(i), "");
  return package_of(sheets);
}

// The smallest spreadsheet of this kind that the tests need: one table, T, whose only cell holds
// the number 4.
std::string tiny_ods() {
  return zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml",
               "<office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body>"
               "<office:spreadsheet><table:table table:name=\"T\"><table:table-row>"
               "<table:table-cell office:value-type=\"float\" office:value=\"4\"/>"
               "</table:table-row></table:table></office:spreadsheet></office:body>"
               "</office:document-content>"}});
}

// Opens a file from its bytes, as when no path is known. The name supplies the title, and its
// extension tells the format of formats such as CSV.
Json open_b64(Session& s, const std::string& name, const std::string& bytes) {
  return ok(s, "file.open", Json{{"name", name}, {"base64", b64(bytes)}}.dump());
}

// Gives each test an empty directory of its own beside the session, so files from one test can't
// be seen by another.
struct Files : Book {
  std::filesystem::path dir;
  void SetUp() override {
    // The base sets up the session first; the directory comes on top of it.
    Book::SetUp();
    // mkdtemp writes the chosen letters over the X's in place, so the template has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/cw_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Removes the directory with all that is in it, including folders and links a test made. A link
  // is removed itself, not what it points to.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next command reads it. Binary mode keeps line ends as given.
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as an empty string, so a comparison with the expected
  // content then fails.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Json params(std::initializer_list<std::pair<const std::string, Json>> kv) { return Json(kv); }
  // Gives the names of the dialogs asked for, oldest first. Alerts and other requests are left
  // out, so positions here need not match those in ui_requests.
  std::vector<std::string> dialogs() const {
    std::vector<std::string> out;
    for (const auto& r : s.ui_requests) {
      if (r.kind == UiRequest::Kind::Dialog) out.push_back(r.text);
    }
    return out;
  }
};

TEST_F(Files, OpeningReplacesAnUntouchedStartDocumentAndFindsOpenOnes) {
  write("a.csv", "1,2\n");
  const std::string path = at("a.csv");
  auto r = ok(s, "file.open", Json{{"path", path}}.dump());
  EXPECT_EQ(r["index"], 0);
  EXPECT_EQ(r["title"], "a.csv");
  EXPECT_EQ(r["sheets"], Json::array({"a"}));
  // Still one document: the start document was untouched, so the opened file took its place at
  // index 0.
  ASSERT_EQ(s.documents.size(), 1u);
  // The workbook remembers the directory it came from.
  EXPECT_EQ(doc().workbook->source_dir, dir.string());
  EXPECT_FALSE(doc().modified());

  // The path is already open, so the answer points at that document and nothing is read anew.
  auto again = ok(s, "file.open", Json{{"path", path}}.dump());
  EXPECT_EQ(again, (Json{{"index", 0}, {"alreadyOpen", true}}));
  // The same file through another path text is another document.
  auto other = ok(s, "file.open", Json{{"path", dir.string() + "/./a.csv"}}.dump());
  // "/./" leads to the same file, but paths are compared as text, so a second document is opened.
  EXPECT_EQ(other["index"], 1);
  EXPECT_EQ(s.documents.size(), 2u);
}

TEST_F(Files, AStartDocumentInUseStays) {
  set("A1", "x");
  open_b64(s, "b.csv", "1\n");
  // The edit of A1 makes the start document worth keeping, so the file is added after it.
  EXPECT_EQ(s.documents.size(), 2u);
  EXPECT_EQ(s.documents[1].title, "b.csv");
  // The file came as bytes, so there is no path to save back to.
  EXPECT_FALSE(s.documents[1].path);
}

TEST_F(Files, DialogsForMissingChoices) {
  // With no path and no bytes the command answers null and leaves a dialog request; the interface
  // is expected to call again with the choice.
  EXPECT_TRUE(ok(s, "file.open").is_null());
  set("A1", "1");
  // The document has never had a path, so a plain save asks for a name just as saveAs does.
  EXPECT_TRUE(ok(s, "file.save").is_null());
  EXPECT_TRUE(ok(s, "file.saveAs").is_null());
  // An edited document is not closed without asking: the answer says it is dirty, a saveChanges
  // dialog is requested, and the document stays.
  EXPECT_EQ(ok(s, "file.close"), (Json{{"closed", false}, {"dirty", true}}));
  EXPECT_EQ(s.documents.size(), 1u);
  ok(s, "file.options");
  EXPECT_EQ(dialogs(),
            (std::vector<std::string>{"open", "saveAs", "saveAs", "saveChanges", "options"}));
  // The fourth request belongs to the refused close and carries the title for the question to the
  // user.
  EXPECT_EQ(s.ui_requests[3].payload, R"({"title":"Book1"})");
  // With `force` the changes are dropped without a question. This leaves no document at all, which
  // the next two checks need.
  EXPECT_EQ(ok(s, "file.close", R"({"force":true})"), (Json{{"closed", true}}));
  EXPECT_TRUE(s.documents.empty());
  // The options can be asked for without a workbook, with null for its calculation settings,
  // whereas saving needs one.
  EXPECT_EQ(ok(s, "file.options"), (Json{{"calculation", nullptr}}));
  EXPECT_EQ(fails(s, "file.save"),
            "command `file.save` is not available right now: no workbook open");
}

TEST_F(Files, ImportsGetAnImportedTitleAndNoPath) {
  write("report.ods", tiny_ods());
  auto r = ok(s, "file.open", Json{{"path", at("report.ods")}}.dump());
  // The title drops ".ods" and takes ".xlsx", since the workbook can't be written back as what it
  // was.
  EXPECT_EQ(r["title"], "report (imported).xlsx");
  EXPECT_EQ(r["sheets"], Json::array({"T"}));
  ASSERT_EQ(r["warnings"].size(), 1u);
  EXPECT_FALSE(doc().path);
  // Having no path, the import can't overwrite report.ods: a plain save asks for a new name.
  EXPECT_TRUE(ok(s, "file.save").is_null());
  EXPECT_EQ(dialogs().back(), "saveAs");
  // The data-only notice is shown.
  ASSERT_FALSE(s.ui_requests.empty());
  // The alert was left when the file was opened, so it stands before the saveAs dialog.
  EXPECT_EQ(s.ui_requests.front().kind, UiRequest::Kind::Alert);
}

// A sheet whose name the format forbids is renamed on opening; the file's formulas that name
// it, and the names, read its cells under the new name. A file's own sheet whose name the
// renamed one took keeps what its formulas read too.
TEST_F(Files, FormulasFollowSheetsRenamedOnOpening) {
  // Builds the sheetData for a sheet with a single number in A1.
  auto a1 = [](const std::string& v) { return "<row r=\"1\"><c r=\"A1\"><v>" + v + "</v></c></row>"; };
  // Writes a formula cell with no stored result, so the values checked below must come from
  // calculating it after the names were mended.
  auto f = [](const std::string& cell, const std::string& formula) {
    return "<c r=\"" + cell + "\"><f>" + xml_escaped(formula) + "</f></c>";
  };
  // Each cell takes another way to a renamed sheet: A1 a quoted name, B1 the file's own x_1_, C1
  // the sheet that takes that name over, D1 a defined name, and E1 a name that is too long.
  const std::string main = "<row r=\"1\">" + f("A1", "'Q1/Q2'!A1*2") + f("B1", "x_1_!A1") +
                           f("C1", "'x[1]'!A1") + f("D1", "Total+1") + f("E1", "SUM('" + std::string(40, 'n') + "'!A1)") +
                           "</row>";
  // The order matters: "x[1]" comes before the file's own "x_1_", so it is renamed first and takes
  // that name.
  const std::string bytes = package_of({{"Q1/Q2", a1("5")},
                                        {"x[1]", a1("3")},
                                        {"x_1_", a1("7")},
                                        {std::string(40, 'n'), a1("11")},
                                        {"Main", main}},
                                       "<definedName name=\"Total\">'Q1/Q2'!$A$1</definedName>");
  open_b64(s, "mended.xlsx", bytes);
  const auto& wb = *doc().workbook;
  ASSERT_EQ(wb.sheets.size(), 5u);
  // The forbidden slash and brackets become underscores. The file's own x_1_ then finds its name
  // taken and gets " (2)".
  EXPECT_EQ(wb.sheet(0)->name, "Q1_Q2");
  EXPECT_EQ(wb.sheet(1)->name, "x_1_");
  EXPECT_EQ(wb.sheet(2)->name, "x_1_ (2)");
  const auto& m = *wb.sheet(4);
  // 5 * 2 read through the new name Q1_Q2.
  EXPECT_EQ(m.value(0, 0).as_number(), 10);
  // B1 said x_1_ in the file and must still read that sheet's 7, though it is now "x_1_ (2)".
  // Following the text alone would give 3.
  EXPECT_EQ(m.value(0, 1).as_number(), 7);
  EXPECT_EQ(m.value(0, 2).as_number(), 3);
  // Total points to the 5 on the renamed sheet, and 5 + 1 is 6.
  EXPECT_EQ(m.value(0, 3).as_number(), 6);
  // Forty letters exceed the 31 characters Excel allows for a sheet name, so this sheet is renamed
  // as well, and the sum still finds its 11.
  EXPECT_EQ(m.value(0, 4).as_number(), 11);
  ASSERT_EQ(wb.names.size(), 1u);
  // The stored formula of the name is rewritten too. The quotes are gone, because the new name
  // doesn't need them.
  EXPECT_EQ(wb.names[0].formula, "Q1_Q2!$A$1");
}

TEST_F(Files, ManyWarningsAreShortenedInTheAlert) {
  auto r = open_b64(s, "many.xlsx", seven_warnings());
  // The answer lists all the warnings; only the alert is cut.
  ASSERT_EQ(r["warnings"].size(), 7u);
  ASSERT_EQ(s.ui_requests.size(), 1u);
  const std::string& alert = s.ui_requests[0].text;
  // The alert shows the first five, Gone2 to Gone6, and counts the other two: 7 - 5 = 2.
  EXPECT_TRUE(alert.starts_with("sheet \"Gone2\" has no part; skipped\n\n")) << alert;
  EXPECT_TRUE(
      alert.ends_with("sheet \"Gone6\" has no part; skipped\n\n2 additional import warnings."))
      << alert;
  EXPECT_EQ(doc().title, "many.xlsx");
}

// A save through a link writes the linked workbook and keeps the link; a
// workbook without write permission is refused and kept as it was.
TEST_F(Files, SavesFollowLinksAndRespectReadOnlyFiles) {
  write("start.json", "");
  set("A1", "1");
  std::filesystem::create_directory(at("real"));
  write("real/book.csv", "old\r\n");
  // The link lies outside the folder of its target, so writing beside the link and writing beside
  // the real file are different things.
  std::filesystem::create_symlink(at("real/book.csv"), at("link.csv"));
  ok(s, "file.save", Json{{"path", at("link.csv")}}.dump());
  // Renaming a new file onto the link's own path would replace the link with a plain file; it must
  // still be a link, with the new content in the file behind it.
  EXPECT_TRUE(std::filesystem::is_symlink(at("link.csv")));
  EXPECT_EQ(read(at("real/book.csv")), "1\r\n");

  write("locked.json", "{}");
  // Takes away write permission from the file only. The directory stays writable, so a rename over
  // the file would succeed, and the refusal has to come from looking at the file's own permission.
  std::filesystem::permissions(
      at("locked.json"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(fails(s, "file.save", Json{{"path", at("locked.json")}}.dump()),
            at("locked.json") + ": Permission denied");
  EXPECT_EQ(read(at("locked.json")), "{}");
  // After a refused save the changes still count as unsaved.
  EXPECT_TRUE(doc().modified());
}

// A save of the workbook killed halfway (a real child process, killed while its temporary is
// open) leaves "book.csv.cwtmp.XXXXXX" beside it: opening the workbook removes it.
TEST_F(Files, OpeningAWorkbookRemovesWhatAKilledSaveOfItLeft) {
  write("book.csv", "1\r\n");
  // The pipe lets the child report that its temporary exists, so the parent doesn't kill it too
  // early.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must never leave this block: returning would run the rest of the tests a second
  // time, and leaving the scope would end the stream in the regular way.
  if (child == 0) {
    // Opens the temporary as a real save would, with the infix by which opening the workbook later
    // recognises it. The stream is never committed.
    auto stream = plv_base::atomic_file::Stream::open(at("book.csv"), {.infix = ".cwtmp."});
    if (stream.ok() && stream->append("2\r\n").ok()) (void)::write(go[1], "g", 1);
    while (true) ::pause();
  }
  ::close(go[1]);
  char c = 0;
  // Blocks until the child has written its byte, that is, until the temporary is there with
  // content in it.
  ASSERT_EQ(::read(go[0], &c, 1), 1);
  ::close(go[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Reads the directory anew on each call, so it can be compared before and after opening.
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      out.push_back(e.path().filename().string());
    return out;
  };
  // SIGKILL can't be caught, so the child had no chance to clean up: book.csv and its temporary
  // are both there.
  ASSERT_EQ(names().size(), 2u);
  ok(s, "file.open", Json{{"path", at("book.csv")}}.dump());
  EXPECT_EQ(names(), std::vector<std::string>{"book.csv"});
  // The content is the old one. The "2" of the unfinished save is thrown away with the temporary,
  // not recovered.
  EXPECT_EQ(read(at("book.csv")), "1\r\n");
}

TEST_F(Files, SavingTextKindsLeavesTheDocumentModified) {
  write("start.json", "");
  set("A1", "1");
  auto csv = ok(s, "file.save", Json{{"path", at("data.csv")}}.dump());
  // The digit, a carriage return and a line feed make three bytes.
  EXPECT_EQ(csv["bytes"], 3);
  EXPECT_EQ(read(at("data.csv")), "1\r\n");
  // A CSV file holds only part of a workbook, so writing one neither counts as saving nor gives
  // the document a path.
  EXPECT_TRUE(doc().modified());
  EXPECT_FALSE(doc().path);
  auto json = ok(s, "file.save", Json{{"path", at("data.json")}}.dump());
  // JSON is a workbook format here: the changes are saved and the file becomes the document's own.
  EXPECT_FALSE(doc().modified());
  EXPECT_EQ(doc().path->string(), at("data.json"));
  EXPECT_EQ(json["bytes"], read(at("data.json")).size());
  // Saving again goes to the document's own path.
  set("A1", "2");
  EXPECT_EQ(ok(s, "file.save")["path"], at("data.json"));
  EXPECT_FALSE(doc().modified());
  // A failed write changes nothing and leaves no temporary file behind.
  set("A1", "3");
  // The folder "missing" doesn't exist, so the write fails before any file can be made.
  const std::string nowhere = at("missing/x.xlsx");
  EXPECT_EQ(fails(s, "file.save", Json{{"path", nowhere}}.dump()),
            nowhere + ": No such file or directory");
  EXPECT_TRUE(doc().modified());
  // Looks through the whole directory, because a temporary would have a name that can't be
  // predicted in full.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(e.path().string().find(".cwtmp"), std::string::npos) << e.path();
  }
  // The refusal goes by the extension of the target. ODS can be read but not written.
  EXPECT_EQ(fails(s, "file.save", Json{{"path", at("report.ods")}}.dump()),
            "ODS is supported for data import only. Save as .xlsx or another supported export "
            "format.");
  // A .pdf name exports the PDF; the workbook itself stays unsaved.
  const Json pdf = ok(s, "file.save", Json{{"path", at("x.pdf")}}.dump());
  EXPECT_EQ(pdf["path"], at("x.pdf"));
  EXPECT_EQ(pdf["pages"], 1);
  // The reported byte count has to match the file on disk.
  EXPECT_EQ(std::filesystem::file_size(at("x.pdf")), pdf["bytes"].get<std::size_t>());
  EXPECT_TRUE(doc().modified());
}

// A package as Excel writes one with a chart, a picture and a shape on its sheet and a picture
// in a cell (B1, value metadata 1); its chart part holds no plot, so the chart is dropped.
std::string objects_package() {
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rel =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Wraps an object in an anchor from column 3, row 1 to column 8, row 12. These count from 0, so
  // it covers D2 to I13, and all three objects lie on the same spot.
  const auto anchor = [](const std::string& inner) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</"
           "xdr:row>"
           "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>8</xdr:col><xdr:colOff>0</"
           "xdr:colOff>"
           "<xdr:row>12</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
           inner + "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  // Chart, picture and shape in turn. The chart and picture refer to rId1 and rId2, which are
  // looked up in the drawing's own relationships and not in those of the sheet.
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
      ns + "\">" +
      anchor(
          "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart "
          "1\"/>"
          "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
          "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
          "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
          "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/>"
          "</a:graphicData></a:graphic></xdr:graphicFrame>") +
      anchor(
          "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"3\" name=\"Picture "
          "2\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
          "<xdr:blipFill><a:blip "
          "r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
          "<xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>") +
      anchor(
          "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"4\" name=\"Rectangle 3\"/>"
          "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
          "</xdr:spPr></xdr:sp>") +
      "</xdr:wsDr>";
  // The reader gets to the objects by a chain of relationships: package to workbook, workbook to
  // sheet, sheet to drawing, drawing to chart and image. Ids count anew in each part, so rId1
  // occurs in all of them with another meaning. The image is no more than the eight bytes of the
  // PNG signature.
  return zip(
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>"},
       {"_rels/.rels", rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
       {"xl/workbook.xml",
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"" +
            ns +
            "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
            "</sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"" +
            ns +
            "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\" t=\"e\" "
            "vm=\"1\"><v>#VALUE!</v></c>"
            "</row></sheetData><drawing r:id=\"rId1\"/></worksheet>"},
       {"xl/worksheets/_rels/sheet1.xml.rels",
        rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
            "/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
       {"xl/drawings/drawing1.xml", drawing},
       {"xl/drawings/_rels/drawing1.xml.rels",
        rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
            "/chart\" Target=\"../charts/chart1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" +
            ns + "/image\" Target=\"../media/image1.png\"/></Relationships>"},
       {"xl/charts/chart1.xml",
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"},
       {"xl/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8)}});
}

// A save after a read that lost objects names them, in its answer, in the alert and in the
// journal, for every workbook format; a save that loses nothing answers as before.
TEST_F(Files, SavingAWorkbookThatLostObjectsSaysWhichAndHowMany) {
  write("objects.xlsx", objects_package());
  const Json opened = ok(s, "file.open", Json{{"path", at("objects.xlsx")}}.dump());
  // The loss is already reported on opening; the saves below must repeat it.
  EXPECT_FALSE(opened["warnings"].empty());
  // Names one chart and the one cell, B1. The picture and the shape on the sheet are not in the
  // sentence, as they were not lost.
  const std::string lost =
      "The saved file lacks 1 chart and 1 cell with a picture or other rich value of the file "
      "that was opened: they were removed when it was read.";
  // The first round overwrites the opened file itself. The second shows that the loss is still
  // remembered after that save, and for another format.
  for (const char* target : {"objects.xlsx", "copy.json"}) {
    // Drops the alerts of opening and of the round before, so the last request belongs to this
    // save.
    s.ui_requests.clear();
    const Json saved = ok(s, "file.save", Json{{"path", at(target)}}.dump());
    EXPECT_EQ(saved["warnings"], Json::array({lost})) << target;
    ASSERT_FALSE(s.ui_requests.empty());
    EXPECT_EQ(s.ui_requests.back().text, lost);
    ASSERT_FALSE(s.journal.empty());
    EXPECT_EQ(s.journal.back().id, "file.save");
    // The journal entry carries the warnings among its parameters, so the record of the save shows
    // what the file lacks.
    EXPECT_EQ(Json::parse(s.journal.back().params)["warnings"], Json::array({lost})) << target;
  }
  // Encoding to bytes without a file gives the same warning.
  EXPECT_EQ(ok(s, "file.saveBytes")["warnings"], Json::array({lost}));
  // A text export never held the objects: no warning there.
  EXPECT_FALSE(ok(s, "file.save", Json{{"path", at("data.csv")}}.dump()).contains("warnings"));

  // Pictures and charts the workbook holds are written and so not named.
  s.new_workbook();
  // Image and charts are put into a copy, which then replaces the document's workbook.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  cellwright_model::features::Image img;
  img.data = {0x89, 'P', 'N', 'G'};
  img.mime = "image/png";
  wb->sheet_mut(0)->images.push_back(img);
  // Two charts with default content are enough, since only the warnings of the save are looked at.
  wb->sheet_mut(0)->charts.resize(2);
  doc().workbook = wb;
  EXPECT_FALSE(ok(s, "file.save", Json{{"path", at("charts.xlsx")}}.dump()).contains("warnings"));
  EXPECT_FALSE(ok(s, "file.save", Json{{"path", at("charts.json")}}.dump()).contains("warnings"));
  s.new_workbook();
  EXPECT_FALSE(ok(s, "file.save", Json{{"path", at("plain.xlsx")}}.dump()).contains("warnings"));
}

TEST_F(Files, SavingElsewhereKeepsTheDocumentsOwnLinks) {
  using namespace cellwright_model::preserved;
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  // The workbook claims to come from "docs", while the save goes to its parent, so a relative link
  // would need another text in the saved file.
  wb->source_dir = at("docs");
  auto kept = std::make_shared<Preserved>();
  PreservedPart part;
  part.name = "customXml/item1.xml";
  // An external relationship with a relative target, the kind whose meaning depends on where the
  // file lies.
  part.rels.push_back({"rId1", "http://x/externalLinkPath", "data/prices.xlsx", true});
  kept->parts.push_back(std::move(part));
  wb->kept = kept;
  doc().workbook = wb;
  ok(s, "file.save", Json{{"path", at("book.xlsx")}}.dump());
  // After the save the document and its saved state are the same workbook, so it counts as
  // unmodified.
  EXPECT_EQ(doc().workbook, doc().saved);
  // The same object, with its target as before: whatever the written file needs must not be
  // changed in the part the open document shares.
  EXPECT_EQ(doc().workbook->kept, kept);
  EXPECT_EQ(kept->parts.at(0).rels.at(0).target, "data/prices.xlsx");
}

TEST_F(Files, AnExtensionlessPackageSavesBackAsAPackage) {
  ok(s, "file.save", Json{{"path", at("made.xlsx")}}.dump());
  // Takes the extension away, so that only the content can tell what the file is.
  std::filesystem::rename(at("made.xlsx"), at("book"));
  // Closes everything first; the file then opens into a fresh session state and its kind comes
  // from reading it.
  s.documents.clear();
  s.new_workbook();
  ok(s, "file.open", Json{{"path", at("book")}}.dump());
  ASSERT_TRUE(doc().file_kind);
  EXPECT_EQ(*doc().file_kind, io::FileKind::Xlsx);
  // A plain save goes by the remembered kind, as the path "book" gives no format.
  ok(s, "file.save");
  // A zip file starts with "PK", so a package was written and not some text format.
  EXPECT_TRUE(read(at("book")).starts_with("PK"));
  // The remembered kind holds for the document's own file only. A new path without an extension is
  // refused.
  EXPECT_EQ(fails(s, "file.save", Json{{"path", at("other")}}.dump()),
            "other: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
}

TEST_F(Files, EncodingAndExporting) {
  set("A1", "7");
  doc().title = "Budget.xlsx";
  auto enc = ok(s, "file.saveBytes", R"({"format":"csv"})");
  // The name offered is the title with its extension exchanged for that of the format.
  EXPECT_EQ(enc["name"], "Budget.csv");
  EXPECT_EQ(enc["base64"], b64("7\r\n"));
  EXPECT_EQ(enc["bytes"], 3);
  // Without a format the workbook is encoded as xlsx.
  EXPECT_EQ(ok(s, "file.saveBytes")["name"], "Budget.xlsx");
  // PDF is not among the formats encoded here, though file.save can export it. The message speaks
  // of "x.pdf" because there is no real file name to quote.
  EXPECT_EQ(fails(s, "file.saveBytes", R"({"format":"pdf"})"),
            "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");

  auto out = ok(s, "file.exportCsv", Json{{"path", at("out")}}.dump());
  // The missing extension is added, and the answer gives the path really written.
  EXPECT_EQ(out["path"], at("out.csv"));
  EXPECT_EQ(read(at("out.csv")), "7\r\n");
  // Only a lower case ".csv" counts as present, so OUT.CSV gets another one.
  EXPECT_EQ(ok(s, "file.exportCsv", Json{{"path", at("OUT.CSV")}}.dump())["path"],
            at("OUT.CSV.csv"));
  ok(s, "home.insertSheet");
  // With two sheets in the workbook, `sheet` picks the first by its index from 0.
  ok(s, "file.exportHtml", Json{{"path", at("p.html")}, {"sheet", 0}}.dump());
  // Numbers are aligned right in the HTML, as they are in a sheet.
  EXPECT_NE(read(at("p.html")).find("<td style=\"text-align:right;\">7</td>"), std::string::npos);
  // The message says `file.export`, not the name of the command that was called.
  EXPECT_EQ(fails(s, "file.exportCsv"), "invalid parameters for `file.export`: missing `path`");
  // Exports never count as saving.
  EXPECT_TRUE(doc().modified());
}

TEST_F(Files, PropertiesOptionsAndWindows) {
  EXPECT_EQ(fails(s, "file.properties", R"({"title":"T","author":"Ann","subject":5})"),
            "invalid parameters for `file.properties`: `subject` must be a string, not 5");
  // One bad value refuses the whole call: the title, which was valid, was not set either.
  EXPECT_EQ(doc().workbook->props.title, "");
  auto props = ok(s, "file.properties", R"({"title":"T","author":"Ann"})");
  // The answer lists all the properties, with empty text for those not given.
  EXPECT_EQ(props, (Json{{"title", "T"},
                         {"subject", ""},
                         {"author", "Ann"},
                         {"company", ""},
                         {"keywords", ""},
                         {"description", ""}}));
  EXPECT_EQ(doc().workbook->props.author, "Ann");
  ok(s, "edit.undo");
  // The properties are part of the workbook and so go back with undo.
  EXPECT_EQ(doc().workbook->props.author, "");
  // The calculation settings of a workbook nobody has changed.
  EXPECT_EQ(ok(s, "file.options"), (Json{{"calculation",
                                          {{"mode", "automatic"},
                                           {"iterative", false},
                                           {"maxIterations", 100},
                                           {"maxChange", 0.001}}}}));
  ok(s, "file.new");
  ok(s, "file.new");
  // Two new documents beside the start document; file.new doesn't replace an unused one.
  EXPECT_EQ(s.documents.size(), 3u);
  EXPECT_TRUE(ok(s, "window.activate", R"({"index":0})").is_null());
  EXPECT_EQ(s.active, 0u);
  // A number past the last window and a negative one are refused with different texts, since the
  // second isn't an index at all.
  EXPECT_EQ(fails(s, "window.activate", R"({"index":5})"),
            "invalid parameters for `window.activate`: no such window");
  EXPECT_EQ(
      fails(s, "window.activate", R"({"index":-1})"),
      "invalid parameters for `window.activate`: `index` must be a whole number from 0, not -1");
  EXPECT_EQ(fails(s, "window.activate"),
            "invalid parameters for `window.activate`: missing `index`");
  EXPECT_EQ(fails(s, "file.open", R"({"base64":"!!"})"),
            "invalid parameters for `file.open`: invalid base64");
}

TEST_F(Files, SamplesAreHandedOutWholeOrNotAtAll) {
  std::vector<std::string> logged;
  // Catches the log for this test and checks the target of each message. set_sink hands back the
  // sink that was there before, which has to be kept for restoring.
  auto before = log::set_sink([&](std::string_view target, std::string_view message) {
    EXPECT_EQ(target, "cellwright_engine::sample");
    logged.emplace_back(message);
  });
  // A failed step makes run() answer false and log the reason; it doesn't throw.
  EXPECT_FALSE(sample::run(s, "no.such", "{}"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "sample: no.such failed: unknown command `no.such`");
  logged.clear();
  auto grades = sample::build("grades");
  // The sink refers to the local `logged`, so the old one must be back before this test ends.
  log::set_sink(before);
  if (!grades) {
    // A command of the script is not in this build: each failed step was logged once, and
    // no partial sample was handed out.
    ASSERT_FALSE(logged.empty());
    for (const auto& m : logged) EXPECT_TRUE(m.starts_with("sample: ")) << m;
  } else {
    EXPECT_TRUE(logged.empty());
    ASSERT_EQ(grades->sheets.size(), 1u);
    EXPECT_EQ(grades->sheets[0]->name, "Grades");
    // In the order of the students. The letters go by the exact average: 89.75 is a B and not
    // rounded up to 90, and 63.75 is a D.
    const double averages[] = {91.5, 78.5, 89.75, 72.25, 97.25, 72.75, 87, 63.75};
    const char* letters[] = {"A", "C", "B", "C", "A", "C", "B", "D"};
    for (std::uint32_t r = 0; r < 8; ++r) {
      // Row 0 holds the headings, so student r is in row r + 1; column 5 is F, the average, and
      // column 6 is G, the letter.
      EXPECT_EQ(grades->sheets[0]->value(r + 1, 5).as_number(), averages[r]);
      EXPECT_EQ(grades->sheets[0]->value(r + 1, 6).as_text(), letters[r]);
    }
  }
  // file.new has to agree with build(): where the sample can't be built the command fails with a
  // reason instead of opening an unfinished one.
  if (!grades) {
    EXPECT_TRUE(fails(s, "file.new", R"({"sample":"grades"})")
                    .starts_with("the sample `grades` could not be built: "));
  } else {
    EXPECT_EQ(ok(s, "file.new", R"({"sample":"grades"})")["title"], "Gradebook");
  }
  EXPECT_EQ(sample::title("grades"), "Gradebook");
  // Sample ids are matched exactly, with case. An unknown id gets the general title "Sample",
  // while build() gives nothing for one.
  EXPECT_EQ(sample::title("BUDGET"), "Sample");
  EXPECT_FALSE(sample::build("Budget"));
  EXPECT_EQ(fails(s, "file.new", R"({"sample":"nope"})"),
            "invalid parameters for `file.new`: unknown sample `nope`");
}

}  // namespace file_cmd_test
