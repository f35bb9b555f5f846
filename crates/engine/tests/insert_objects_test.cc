// Floating objects through the command table: pictures over cells and inside them, shapes,
// icons and text boxes, moving, anchoring, deleting and listing them, the sheet background,
// stacking order, alignment, quarter turns and colours.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cellwright_engine/io/files.h"
#include "cmd/insert/picture_check.h"
#include "engine_fixture.h"
#include "picture_files.h"

namespace insert_objects_test {

using cellwright_core::addr::CellRef;
using cellwright_model::features::AnchorMode;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace io = cellwright_engine::io;
namespace insert = cellwright_engine::cmd::insert;

// Picture bytes travel in JSON parameters, which can't hold raw binary, so the tests encode them
// first.
std::string b64(const std::vector<std::uint8_t>& bytes) { return io::base64_encode(bytes); }

struct Objects : Book {
  // `extra` is taken by value, so adding the base64 text leaves the caller's case data unchanged.
  // The result is the command's answer.
  Json picture(const std::vector<std::uint8_t>& bytes, Json extra = Json::object()) {
    extra["base64"] = b64(bytes);
    return ok(s, "insert.picture", extra.dump());
  }
  // The counterpart of `picture` for input that must be refused; it returns the error text.
  std::string picture_fails(const std::vector<std::uint8_t>& bytes, Json extra = Json::object()) {
    extra["base64"] = b64(bytes);
    return fails(s, "insert.picture", extra.dump());
  }
  std::vector<std::uint32_t> shape_ids() {
    std::vector<std::uint32_t> ids;
    for (const auto& sh : sheet().shapes) ids.push_back(sh.id);
    return ids;
  }
  // With no parameters this makes a default rectangle. The returned id is what the later move,
  // delete and arrange commands take.
  std::uint32_t shape(std::string_view params = "{}") {
    return ok(s, "insert.shape", params)["shape"].get<std::uint32_t>();
  }
};

TEST_F(Objects, FloatingPicturesTakeTheirNaturalSizeUpTo640Wide) {
  // The natural size is scaled down to a width of 640 with its proportions kept: 1280 × 960 is
  // halved to 640 × 480, and 800 × 400 becomes 640 × 320. A width given by the caller replaces
  // that side alone, so 200 × 100 with width 50 becomes 50 × 100.
  struct Case {
    std::vector<std::uint8_t> bytes;
    Json extra;
    float width, height;
    const char* mime;
  } cases[] = {
      {picture_files::png(1280, 960), Json::object(), 640, 480, "image/png"},
      {picture_files::png(200, 100), Json::object(), 200, 100, "image/png"},
      {picture_files::jpeg(800, 400), Json::object(), 640, 320, "image/jpeg"},
      {picture_files::png(200, 100), Json{{"width", 50}}, 50, 100, "image/png"},
      // A GIF's size is not read: 320 × 240, and the mime is a guess unless given.
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, Json::object(), 320, 240, "image/jpeg"},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
       Json{{"mime", "image/gif"}},
       320,
       240,
       "image/gif"},
  };
  // With no `at`, a picture goes to the selected cell; C3 is CellRef(2, 2) because rows and
  // columns count from zero.
  ok(s, "selection.set", R"({"range":"C3"})");
  std::uint32_t n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(n);
    const Json r = picture(c.bytes, c.extra);
    const auto& img = sheet().images.back();
    // The answer carries the id of the picture just appended at the end of the list.
    EXPECT_EQ(r, (Json{{"image", img.id}}));
    EXPECT_EQ(img.anchor.width, c.width);
    EXPECT_EQ(img.anchor.height, c.height);
    EXPECT_EQ(img.mime, c.mime);
    EXPECT_EQ(img.anchor.cell, CellRef(2, 2));
    EXPECT_EQ(img.anchor.mode, AnchorMode::MoveOnly);
    // The stored data must equal the bytes that were sent; scaling changes the anchor and not the
    // picture.
    EXPECT_EQ(img.data.get(), c.bytes);
    ++n;
  }
  ok(s, "edit.undo");
  // Each insert is its own undo step, so one undo takes away the last of the six pictures and
  // leaves five.
  EXPECT_EQ(sheet().images.size(), std::size(cases) - 1);
}

TEST_F(Objects, CellPicturesAreValidatedAndLandOnTheMergeAnchor) {
  // C3 lies inside the merged block, so the picture has to be stored under the block's first cell,
  // B2.
  ok(s, "home.mergeCells", R"({"range":"B2:D4"})");
  const Json r = picture(picture_files::png(40, 30),
                         Json{{"placement", "cell"}, {"at", "C3"}, {"alt", "logo"}});
  // A cell picture is answered with its cell, where a floating one is answered with an image id.
  EXPECT_EQ(r, (Json{{"cell", "B2"}, {"placement", "cell"}}));
  const auto it = sheet().cell_pictures.find(CellRef(1, 1));
  // The iterator is dereferenced below, so the test must stop here if no picture was stored for
  // B2.
  ASSERT_NE(it, sheet().cell_pictures.end());
  EXPECT_EQ(it->second->mime, "image/png");
  EXPECT_EQ(it->second->alt, "logo");
  picture(picture_files::jpeg(16, 16), Json{{"placement", "cell"}, {"at", "F1"}});
  EXPECT_EQ(sheet().cell_pictures.at(CellRef(0, 5))->mime, "image/jpeg");

  // Cut after its header: the scan data ends early.
  auto truncated = picture_files::jpeg(256, 256);
  auto cut_png = picture_files::png(8, 8);
  // Twenty bytes hold the 8-byte PNG signature, the 8 bytes of chunk length and type, and the
  // width, but end before the height. The file is thus recognised as PNG, yet has no readable
  // size.
  cut_png.resize(20);
  truncated.resize(truncated.size() / 2);
  const std::vector<std::uint8_t> webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0};
  // The two size limits are tried apart: 9000 × 10 breaks the side limit with few pixels, while
  // 5000 × 4000 has permitted sides but 20 million pixels. 8192 × 1953 is 15,998,976 pixels, just
  // under the limit, so it gets as far as decoding. A known but unsupported format and
  // unrecognisable bytes give different messages, and "Cell" shows that the placement word is
  // case-sensitive.
  struct Case {
    std::vector<std::uint8_t> bytes;
    Json extra;
    const char* message;
  } cases[] = {
      {picture_files::png(8, 8), Json{{"placement", "Cell"}},
       "placement must be cell or overCells"},
      {webp, Json::object(), "cell pictures support PNG and JPEG"},
      {{1, 2, 3, 4, 5}, Json::object(), "choose a valid PNG or JPEG picture"},
      {picture_files::png(9000, 10), Json::object(),
       "cell pictures are limited to 8192 pixels per side and 16 million pixels"},
      {picture_files::png_claiming(5000, 4000), Json::object(),
       "cell pictures are limited to 8192 pixels per side and 16 million pixels"},
      // Within the limits by its header, but the pixel data is that of a 4 × 4 picture.
      {picture_files::png_claiming(8192, 1953), Json::object(),
       "picture cannot be decoded within the 64 MiB limit"},
      {truncated, Json::object(), "picture cannot be decoded within the 64 MiB limit"},
      {cut_png, Json::object(), "invalid image dimensions"},
      {picture_files::png(8, 8), Json{{"at", "nowhere"}}, "invalid cell address"},
  };
  const auto before = doc().workbook;
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    Json extra = c.extra;
    // The placement is filled in only where a case has none, so the misspelt "Cell" reaches the
    // command as written.
    if (!extra.contains("placement")) extra["placement"] = "cell";
    EXPECT_EQ(picture_fails(c.bytes, extra),
              std::string("invalid parameters for `insert.picture`: ") + c.message);
    // Checked after every case, so a refusal that still changed something is reported under its
    // own message.
    EXPECT_EQ(doc().workbook, before);
  }
}

TEST_F(Objects, PictureSourcesAndTheirLimits) {
  // The process id in the folder name keeps test processes running at the same time from sharing
  // files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("cw_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto small = dir / "small.png";
  {
    const auto bytes = picture_files::png(10, 10);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the command reads it.
    std::ofstream(small, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A sparse file of 2 GB is refused by its size before a byte of it is read.
  const auto huge = dir / "huge.png";
  { std::ofstream(huge, std::ios::binary).put('x'); }
  // The shift is done in 64 bits because 2 << 30 is 2,147,483,648, one more than a 32-bit signed
  // int can hold.
  std::filesystem::resize_file(huge, std::uint64_t{2} << 30);

  const Json from_path = ok(s, "insert.picture", Json{{"path", small.string()}}.dump());
  EXPECT_EQ(sheet().images.back().anchor.width, 10);
  EXPECT_TRUE(from_path.contains("image"));
  // The same file is refused with a different limit for each placement: 64 MB over the cells and
  // 16 MiB inside one.
  EXPECT_EQ(fails(s, "insert.picture", Json{{"path", huge.string()}}.dump()),
            "invalid parameters for `insert.picture`: image larger than 64 MB");
  EXPECT_EQ(fails(s, "insert.picture", Json{{"path", huge.string()}, {"placement", "cell"}}.dump()),
            "invalid parameters for `insert.picture`: cell pictures must be at most 16 MiB");
  // Base64 wins over the path, which is not read.
  ok(s, "insert.picture",
     Json{{"path", (dir / "missing.png").string()}, {"base64", b64(picture_files::png(3, 3))}}
         .dump());
  // A width of 3 can only come from the base64 picture, as the path names no file.
  EXPECT_EQ(sheet().images.back().anchor.width, 3);
  EXPECT_EQ(fails(s, "insert.picture", R"({"base64":"@@@"})"),
            "invalid parameters for `insert.picture`: invalid base64");
  // The test looks for the file name alone, leaving the rest of the message free.
  EXPECT_NE(fails(s, "insert.picture", Json{{"path", (dir / "missing.png").string()}}.dump())
                .find("missing.png"),
            std::string::npos);
  // Neither: the user chooses a file, and the request carries the placement.
  const auto images = sheet().images.size();
  // A null answer means nothing has been inserted yet; the choice of a file is left to a request
  // in `ui_requests`.
  EXPECT_TRUE(ok(s, "insert.picture", R"({"placement":"cell"})").is_null());
  ASSERT_FALSE(s.ui_requests.empty());
  EXPECT_EQ(s.ui_requests.back().text, "insertPicture");
  // The payload is parsed before comparing, so its spacing doesn't matter.
  EXPECT_EQ(Json::parse(*s.ui_requests.back().payload), (Json{{"placement", "cell"}}));
  EXPECT_EQ(sheet().images.size(), images);
  std::filesystem::remove_all(dir);
}

TEST_F(Objects, CellPictureOnALockedCellOfAProtectedSheet) {
  // No cell has been unlocked before the sheet is protected, so the selected cell refuses the
  // picture as it would refuse an edit.
  ok(s, "review.protectSheet", "{}");
  EXPECT_EQ(fails(s, "insert.picture",
                  Json{{"base64", b64(picture_files::png(4, 4))}, {"placement", "cell"}}.dump()),
            "The cell you're trying to change is on a protected sheet.");
}

TEST_F(Objects, ShapesIconsAndTextBoxesTakeTheirDefaults) {
  ok(s, "selection.set", R"({"range":"B2"})");
  const auto first = shape();
  // `r` refers to an element of the shape list, so its checks come before the next insert, which
  // may move the elements.
  const auto& r = sheet().shapes.back();
  EXPECT_EQ(r.kind, ShapeKind::Rectangle);
  EXPECT_EQ(r.anchor.cell, CellRef(1, 1));
  EXPECT_EQ(r.anchor.width, 144);
  EXPECT_EQ(r.anchor.height, 96);
  EXPECT_EQ(r.fill, Color::theme(4, 0));
  EXPECT_EQ(r.line, Color::theme(4, -250));
  // Ids go up by one from shape to shape.
  EXPECT_EQ(shape(), first + 1);

  // Kind words are case-sensitive, and an unknown one such as "Ellipse" falls back to a rectangle,
  // while "oval" gives the ellipse. A line has height 0 unless one is given, and a text box stays
  // a text box whatever `kind` says. Icon sizes are held between 8 and 1000, so 3 becomes 8 and
  // 2000 becomes 1000. "none" as the outline is stored as the automatic colour.
  struct Case {
    const char* command;
    const char* params;
    ShapeKind kind;
    float width, height;
    Color fill, line;
  } cases[] = {
      {"insert.shape", R"({"kind":"Ellipse"})", ShapeKind::Rectangle, 144, 96, Color::theme(4, 0),
       Color::theme(4, -250)},
      {"insert.shape", R"({"kind":"oval","fill":"#FF0000","line":"none"})", ShapeKind::Ellipse, 144,
       96, Color::rgb(0xFF0000), Color::automatic()},
      {"insert.shape", R"({"kind":"line"})", ShapeKind::Line, 144, 0, Color::theme(4, 0),
       Color::theme(4, -250)},
      {"insert.shape", R"({"kind":"line","height":30})", ShapeKind::Line, 144, 30,
       Color::theme(4, 0), Color::theme(4, -250)},
      // Sizes are held to what a drawing can hold.
      {"insert.shape", R"({"width":1e9,"height":-5})", ShapeKind::Rectangle, 10000, 0,
       Color::theme(4, 0), Color::theme(4, -250)},
      {"insert.textBox", R"({"kind":"triangle","text":"hi"})", ShapeKind::TextBox, 144, 96,
       Color::rgb(0xFFFFFF), Color::rgb(0x808080)},
      {"insert.icons", R"({"size":2000})", ShapeKind::Icon, 1000, 1000, Color::theme(1, 0),
       Color::automatic()},
      {"insert.icons", R"({"size":3,"name":"FOLDER","color":"#00FF00"})", ShapeKind::Icon, 8, 8,
       Color::rgb(0x00FF00), Color::automatic()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    ok(s, c.command, c.params);
    const auto& sh = sheet().shapes.back();
    EXPECT_EQ(sh.kind, c.kind);
    EXPECT_EQ(sh.anchor.width, c.width);
    EXPECT_EQ(sh.anchor.height, c.height);
    EXPECT_EQ(sh.fill, c.fill);
    EXPECT_EQ(sh.line, c.line);
  }
  ok(s, "insert.icons");
  const auto& icon = sheet().shapes.back();
  // An icon keeps its name in the shape's text field, and "check" is the name used when none is
  // given.
  EXPECT_EQ(icon.text, "check");
  EXPECT_EQ(icon.anchor.dx, 4);
  EXPECT_EQ(icon.anchor.dy, 4);
  EXPECT_EQ(icon.anchor.width, 48);
  // The message names `cell` and not `insert.shape`, because the address is refused under that
  // name.
  EXPECT_EQ(fails(s, "insert.shape", R"({"at":"ZZZZ1"})"),
            "invalid parameters for `cell`: invalid cell reference `ZZZZ1` for `at`");
}

TEST_F(Objects, TextBoxTextIsCheckedAndCapped) {
  const auto box = ok(s, "insert.textBox", R"({"text":"a"})")["shape"].get<std::uint32_t>();
  const auto rect = shape();
  std::string ae;
  // Each "ä" takes two bytes in UTF-8, so this text is 32,767 characters but 65,534 bytes. Its
  // acceptance below shows that the limit counts characters.
  for (int i = 0; i < 32767; ++i) ae += "\xC3\xA4";
  // An id that can't be a valid number, an id that no object has and the id of another kind of
  // shape each get their own message. The text of 32,768 characters is one over the limit.
  struct Case {
    Json params;
    const char* error;
  } cases[] = {
      {Json{{"id", -1}, {"text", "x"}}, "`id` must be a text box id"},
      {Json{{"id", 1.5}, {"text", "x"}}, "`id` must be a text box id"},
      {Json{{"id", box}, {"text", 5}}, "`text` must be a string"},
      {Json{{"id", box}, {"text", std::string(32768, 'x')}},
       "`text` is longer than 32,767 characters"},
      {Json{{"id", 999}, {"text", "x"}}, "no such text box"},
      {Json{{"id", rect}, {"text", "x"}}, "the shape is not a text box"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fails(s, "shape.setText", c.params.dump()),
              std::string("invalid parameters for `shape.setText`: ") + c.error);
  // The same limit holds when the text is given on insertion, so a shape can't start out with more
  // than `shape.setText` would accept.
  EXPECT_EQ(fails(s, "insert.shape", Json{{"text", std::string(32768, 'x')}}.dump()),
            "invalid parameters for `insert.shape`: `text` is longer than 32,767 characters");
  // Exactly 32,767 characters is still accepted.
  ok(s, "shape.setText", Json{{"id", box}, {"text", std::string(32767, 'x')}}.dump());
  ok(s, "shape.setText", Json{{"id", box}, {"text", ae}}.dump());
  EXPECT_EQ(sheet().shapes.front().text, ae);
  const auto undo = doc().undo.size();
  // Setting the text a box already has succeeds but adds no undo step, so undo doesn't gain an
  // entry without effect.
  ok(s, "shape.setText", Json{{"id", box}, {"text", ae}}.dump());
  EXPECT_EQ(doc().undo.size(), undo);
}

TEST_F(Objects, MoveAnchorAndDelete) {
  const auto a = shape();
  picture(picture_files::png(10, 10));
  const auto img = sheet().images.back().id;
  ok(s, "object.move", Json{{"kind", "image"}, {"id", img}, {"width", 0}, {"height", 0}}.dump());
  // A picture's width is held to at least 1, but its height may go down to 0.
  EXPECT_EQ(sheet().images.back().anchor.width, 1);
  EXPECT_EQ(sheet().images.back().anchor.height, 0);
  // Width and offsets are held to at most 10000, so 50000 and 1e12 both end there. The negative
  // offset -20 is within range and stays.
  ok(s, "object.move",
     Json{{"kind", "shape"}, {"id", a}, {"width", 50000}, {"dx", -20}, {"dy", 1e12}, {"at", "D5"}}
         .dump());
  const auto& sa = sheet().shapes.front().anchor;
  EXPECT_EQ(sa.width, 10000);
  EXPECT_EQ(sa.dx, -20);
  EXPECT_EQ(sa.dy, 10000);
  EXPECT_EQ(sa.cell, CellRef(4, 3));
  // The kind word is case-sensitive, so "Shape" finds nothing even though the id exists.
  EXPECT_EQ(fails(s, "object.move", Json{{"kind", "Shape"}, {"id", a}}.dump()),
            "invalid parameters for `object.move`: no such object");
  EXPECT_EQ(fails(s, "object.move", R"({"kind":"shape"})"),
            "invalid parameters for `object.move`: missing `id`");

  EXPECT_EQ(ok(s, "object.setAnchorMode",
               Json{{"kind", "shape"}, {"id", a}, {"mode", "moveOnly"}}.dump()),
            (Json{{"mode", "moveOnly"}}));
  EXPECT_EQ(sheet().shapes.front().anchor.mode, AnchorMode::MoveOnly);
  // This call has a wrong kind with a valid mode, and the next has a wrong mode with a valid kind,
  // so each message can come from one mistake only.
  EXPECT_EQ(fails(s, "object.setAnchorMode",
                  Json{{"kind", "slicer"}, {"id", a}, {"mode", "absolute"}}.dump()),
            "invalid parameters for `object.setAnchorMode`: kind must be chart, image or shape");
  EXPECT_EQ(fails(s, "object.setAnchorMode",
                  Json{{"kind", "shape"}, {"id", a}, {"mode", "sideways"}}.dump()),
            "invalid parameters for `object.setAnchorMode`: mode must be moveAndSize, moveOnly or "
            "absolute");

  // Under the kind "chart" the shape's id matches nothing; the command succeeds and the shape
  // stays.
  ok(s, "object.delete", Json{{"kind", "chart"}, {"id", a}}.dump());
  EXPECT_EQ(sheet().shapes.size(), 1u);
  // Without a kind, the id is enough to find the shape.
  ok(s, "object.delete", Json{{"id", a}}.dump());
  EXPECT_TRUE(sheet().shapes.empty());
  // Deleting an id that is gone must add no undo step: the single undo that follows has to bring
  // the shape back, and with an extra step it would undo nothing visible.
  ok(s, "object.delete", Json{{"id", a}}.dump());
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().shapes.size(), 1u);
}

TEST_F(Objects, SelectionPaneListsShapesPicturesThenCharts) {
  // Gives the chart below a header row and two rows of numbers to take its series from.
  ok(s, "range.setValues", R"({"range":"A1","values":[["x","y"],[1,2],[3,4]]})");
  const auto a = shape();
  const auto b = ok(s, "insert.textBox")["shape"].get<std::uint32_t>();
  picture(picture_files::png(5, 5));
  ok(s, "insert.chart", R"({"range":"A1:B3","title":"Sales"})");
  // One mode is changed from the default so that the pane can be seen to report each object's own
  // mode.
  ok(s, "object.setAnchorMode", Json{{"kind", "shape"}, {"id", b}, {"mode", "absolute"}}.dump());
  const Json pane = ok(s, "arrange.selectionPane");
  // The entries are indexed below, so a wrong count stops the test here.
  ASSERT_EQ(pane.size(), 4u);
  EXPECT_EQ(pane[0]["name"], "Rectangle " + std::to_string(a));
  EXPECT_EQ(pane[1]["name"], "TextBox " + std::to_string(b));
  EXPECT_EQ(pane[1]["anchorMode"], "absolute");
  EXPECT_EQ(pane[2]["kind"], "image");
  // The id is a JSON number; `dump` turns it into the digits that the name ends with.
  EXPECT_EQ(pane[2]["name"], "Picture " + pane[2]["id"].dump());
  EXPECT_EQ(pane[3]["kind"], "chart");
  EXPECT_EQ(pane[3]["title"], "Sales");
  EXPECT_EQ(pane[0]["at"], "A1");
}

TEST_F(Objects, BackgroundIsAPictureAtA1MarkedByItsAltText) {
  // This picture is no background, and it has to survive the clearing at the end.
  picture(picture_files::png(5, 5), Json{{"alt", "other"}});
  // The `at` here is ignored: the background is expected at A1, not D4.
  ok(s, "pageLayout.background",
     Json{{"base64", b64(picture_files::png(5, 5))}, {"at", "D4"}}.dump());
  // A second background is added beside the first instead of replacing it, which makes three
  // pictures in all.
  ok(s, "pageLayout.background", Json{{"base64", b64(picture_files::png(5, 5))}}.dump());
  ASSERT_EQ(sheet().images.size(), 3u);
  EXPECT_EQ(sheet().images[1].alt, "Sheet background");
  EXPECT_EQ(sheet().images[1].anchor.cell, CellRef(0, 0));
  // Clearing takes away both backgrounds at once, found by their alt text, and leaves the picture
  // whose alt text is "other".
  ok(s, "pageLayout.background", R"({"clear":true})");
  ASSERT_EQ(sheet().images.size(), 1u);
  EXPECT_EQ(sheet().images[0].alt, "other");
}

TEST_F(Objects, StackingOrder) {
  // The shapes start as 1, 2, 3 from back to front. Bringing 1 forward swaps it with 2 and gives
  // 2, 1, 3; with `toFront` it passes both and gives 2, 3, 1. `arrange.sendBackward` with
  // `toFront` still sends 3 to the back, so the word asks for the full distance and the command
  // sets the direction. A shape already at the end, a wrong kind or an unknown id changes nothing
  // and is no error.
  struct Case {
    const char* command;
    std::uint32_t id;
    Json extra;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {"arrange.bringForward", 1, Json::object(), {2, 1, 3}},
      {"arrange.bringForward", 3, Json::object(), {1, 2, 3}},
      {"arrange.bringForward", 1, Json{{"toFront", true}}, {2, 3, 1}},
      {"arrange.sendBackward", 3, Json{{"toBack", true}}, {3, 1, 2}},
      {"arrange.sendBackward", 1, Json::object(), {1, 2, 3}},
      // "toFront" is read first by both commands.
      {"arrange.sendBackward", 3, Json{{"toFront", true}}, {3, 1, 2}},
      {"arrange.bringForward", 1, Json{{"kind", "chart"}}, {1, 2, 3}},
      {"arrange.bringForward", 9, Json::object(), {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.id) + " " + c.extra.dump());
    // A new session for each case gives the shapes the ids 1, 2 and 3 that the table relies on.
    cellwright_engine::Session fresh;
    fresh.new_workbook();
    for (int i = 0; i < 3; ++i) ok(fresh, "insert.shape");
    Json p = c.extra;
    p["id"] = c.id;
    ok(fresh, c.command, p.dump());
    std::vector<std::uint32_t> ids;
    for (const auto& sh : fresh.active_doc()->workbook->sheet(0)->shapes) ids.push_back(sh.id);
    EXPECT_EQ(ids, c.order);
  }
  // The missing id is reported under the shared name `arrange`, not the full command name.
  EXPECT_EQ(fails(s, "arrange.bringForward"), "invalid parameters for `arrange`: missing `id`");
}

// Stacking moves are made in the sheet's one drawing order, across kinds: a shape brought
// forward goes over the picture made after it, and a deleted object's place is forgotten.
TEST_F(Objects, StackingMovesCrossKinds) {
  using cellwright_model::sheet::ObjectKind;
  using Order = std::vector<std::pair<ObjectKind, std::uint32_t>>;
  // Lists kind and id from back to front, read anew at each call so that it shows the state after
  // the latest command or undo.
  const auto order = [&] {
    Order out;
    for (const auto& o : sheet().drawing_order()) out.emplace_back(o.kind, o.id);
    return out;
  };
  // One count of ids runs across shapes and pictures, so the three objects get 1, 2 and 3.
  const auto a = shape();                                           // 1
  const auto p = picture(picture_files::png(20, 20))["image"].get<std::uint32_t>();  // 2
  const auto b = shape();                                           // 3
  const Order made = {{ObjectKind::Shape, a}, {ObjectKind::Image, p}, {ObjectKind::Shape, b}};
  EXPECT_EQ(order(), made);
  // Every case starts from shape a, picture p, shape b. One step moves an object past its direct
  // neighbour, even if that is of another kind: a goes over p but stays under b.
  struct Case {
    const char* command;
    Json params;
    Order order;
  } cases[] = {
      {"arrange.bringForward", Json{{"kind", "shape"}, {"id", a}},
       {{ObjectKind::Image, p}, {ObjectKind::Shape, a}, {ObjectKind::Shape, b}}},
      {"arrange.bringForward", Json{{"kind", "shape"}, {"id", a}, {"toFront", true}},
       {{ObjectKind::Image, p}, {ObjectKind::Shape, b}, {ObjectKind::Shape, a}}},
      {"arrange.sendBackward", Json{{"kind", "shape"}, {"id", b}},
       {{ObjectKind::Shape, a}, {ObjectKind::Shape, b}, {ObjectKind::Image, p}}},
      {"arrange.sendBackward", Json{{"kind", "image"}, {"id", p}, {"toBack", true}},
       {{ObjectKind::Image, p}, {ObjectKind::Shape, a}, {ObjectKind::Shape, b}}},
      // The picture's id under the kind word "chart" names no chart: nothing moves.
      {"arrange.bringForward", Json{{"kind", "chart"}, {"id", p}, {"toFront", true}}, made},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    ok(s, c.command, c.params.dump());
    EXPECT_EQ(order(), c.order);
    // The undo restores the starting order for the next case. The last case moves nothing, yet it
    // must also have added an undo step, or this undo would take back the making of b and the
    // check below would fail.
    ok(s, "edit.undo");
    EXPECT_EQ(order(), made);
  }
  // Brought to the front and deleted, the box's id given again belongs on top.
  ok(s, "arrange.bringForward", Json{{"kind", "shape"}, {"id", b}, {"toFront", true}}.dump());
  // Leaves the box at the very back, so that a place kept after the deletion would show up as a
  // wrong order.
  ok(s, "arrange.sendBackward", Json{{"kind", "shape"}, {"id", b}, {"toBack", true}}.dump());
  ok(s, "object.delete", Json{{"kind", "shape"}, {"id", b}}.dump());
  const auto again = shape();
  // The check of the order means something only if the deleted shape's id is handed out again.
  ASSERT_EQ(again, b);
  EXPECT_EQ(order().back(), std::make_pair(ObjectKind::Shape, again));
}

// The undo list names a change of size a resize, and a change of place a move.
TEST_F(Objects, UndoNamesAResizeApartFromAMove) {
  const auto a = shape();
  // Either side alone counts as a resize, as the case with only a width shows. A new cell or new
  // offsets without a size count as a move.
  struct Case {
    Json params;
    const char* label;
  } cases[] = {
      {Json{{"width", 90}, {"height", 40}}, "Resize Object"},
      {Json{{"width", 120}}, "Resize Object"},
      {Json{{"at", "C3"}}, "Move Object"},
      {Json{{"dx", 10}, {"dy", 4}}, "Move Object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    // The case is const and holds just the values under test; kind and id are added to a copy.
    Json p = c.params;
    p["kind"] = "shape";
    p["id"] = a;
    ok(s, "object.move", p.dump());
    EXPECT_EQ(doc().undo.back().label, c.label);
  }
}

TEST_F(Objects, AlignMovesBoxesAndReanchorsThem) {
  // Columns are 64 wide and rows 20 high: (10, 10) is A1 + (10, 10), (100, 40) is B3 + (36, 0).
  const auto a = shape(R"({"at":"A1","width":50,"height":20})");
  // With the offsets set below, the first box spans x from 10 to 60 and the second from 100 to
  // 120, so the right edge of the group is 120.
  const auto b = shape(R"({"at":"B3","width":20,"height":20})");
  ok(s, "object.move", Json{{"kind", "shape"}, {"id", a}, {"dx", 10}, {"dy", 10}}.dump());
  ok(s, "object.move", Json{{"kind", "shape"}, {"id", b}, {"dx", 36}}.dump());
  // The first box must start at 120 - 50 = 70. Column B begins at 64, so it is anchored anew in B
  // with an offset of 6, while its vertical offset of 10 is untouched.
  ok(s, "arrange.align", Json{{"ids", {a, b}}, {"align", "right"}}.dump());
  const auto& A = sheet().shapes[0].anchor;
  const auto& B = sheet().shapes[1].anchor;
  // R = 120: the first moves to x = 70 (B1 + 6), the second stays at x = 100.
  EXPECT_EQ(A.cell, CellRef(0, 1));
  EXPECT_EQ(A.dx, 6);
  EXPECT_EQ(A.dy, 10);
  EXPECT_EQ(B.cell, CellRef(2, 1));
  EXPECT_EQ(B.dx, 36);

  // The cases build on each other, starting from x = 70 and x = 100. "left" takes the smaller x,
  // 70, for both; "top" takes the smaller y, 10. Both boxes are 20 high, so "bottom" then finds
  // them in line. The unknown word "centre" moves nothing, and neither does `arrange.group`.
  struct Case {
    const char* command;
    const char* align;
    double ax, ay, bx, by;
  } cases[] = {
      {"arrange.align", "left", 70, 10, 70, 40},   {"arrange.align", "top", 70, 10, 70, 10},
      {"arrange.align", "bottom", 70, 10, 70, 10}, {"arrange.align", "centre", 70, 10, 70, 10},
      {"arrange.group", "right", 70, 10, 70, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.align);
    // The text "x" and the number -3 are no usable ids; they are passed over without an error and
    // the two real boxes are still aligned.
    ok(s, c.command, Json{{"ids", {a, b, "x", -3}}, {"align", c.align}}.dump());
    // Adds the offset to the cell's own position, so the expected values are sheet positions and
    // hold whichever cell the box is anchored to.
    const auto at = [&](const auto& an) {
      return std::make_pair(sheet().col_left(an.cell.col) + an.dx,
                            sheet().row_top(an.cell.row) + an.dy);
    };
    EXPECT_EQ(at(sheet().shapes[0].anchor), std::make_pair(c.ax, c.ay));
    EXPECT_EQ(at(sheet().shapes[1].anchor), std::make_pair(c.bx, c.by));
  }
  const auto undo = doc().undo.size();
  // A single box has nothing to line up with, so no undo step is added.
  ok(s, "arrange.align", Json{{"ids", {a}}, {"align", "left"}}.dump());
  EXPECT_EQ(doc().undo.size(), undo);
}

TEST_F(Objects, RotateAndColours) {
  // Without an id the command works on the last shape, and on an empty sheet there is none to
  // take.
  EXPECT_EQ(fails(s, "arrange.rotate"), "invalid parameters for `shape`: no such shape");
  const auto a = shape();
  shape(R"({"width":10,"height":20})");
  // A quarter turn is made by swapping the sides: the last shape goes from 10 × 20 to 20 × 10.
  ok(s, "arrange.rotate");
  EXPECT_EQ(sheet().shapes[1].anchor.width, 20);
  EXPECT_EQ(sheet().shapes[1].anchor.height, 10);
  ok(s, "arrange.rotate", Json{{"id", a}}.dump());
  // The given id reaches the first shape instead, whose default 144 × 96 becomes 96 wide.
  EXPECT_EQ(sheet().shapes[0].anchor.width, 96);

  // With no id, the colour goes to the last shape, as with the rotation.
  ok(s, "chart.shapeFill", R"({"kind":"shape","color":"#FF0000"})");
  EXPECT_EQ(sheet().shapes[1].fill, Color::rgb(0xFF0000));
  // A colour name is not read as a colour: "red" is accepted without an error and gives the
  // automatic colour.
  ok(s, "chart.shapeFill", Json{{"kind", "shape"}, {"id", a}, {"color", "red"}}.dump());
  EXPECT_EQ(sheet().shapes[0].fill, Color::automatic());
  // The digits are accepted without the leading "#", and with neither kind nor id the last shape
  // is meant.
  ok(s, "chart.shapeOutline", R"({"color":"00FF00"})");
  EXPECT_EQ(sheet().shapes[1].line, Color::rgb(0x00FF00));
  EXPECT_EQ(fails(s, "chart.shapeOutline", R"({"id":99,"color":"00FF00"})"),
            "invalid parameters for `shape`: no such shape");
}

TEST(PictureCheck, FormatsBySignature) {
  using insert::PictureFormat;
  EXPECT_EQ(insert::sniff_picture(picture_files::png(2, 2)), PictureFormat::Png);
  EXPECT_EQ(insert::sniff_picture(picture_files::jpeg(2, 2)), PictureFormat::Jpeg);
  // These four bytes are the signature of a little-endian TIFF file, a format that is recognised
  // but is neither PNG nor JPEG.
  const std::vector<std::uint8_t> tiff = {'I', 'I', 0x2A, 0};
  EXPECT_EQ(insert::sniff_picture(tiff), PictureFormat::Other);
  // Empty input must be answered as unknown, without reading a signature that isn't there.
  EXPECT_EQ(insert::sniff_picture(std::vector<std::uint8_t>{}), PictureFormat::Unknown);
}

}  // namespace insert_objects_test
