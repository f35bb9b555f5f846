// An AI agent's whole job through the whole chain: the SDK client, this
// server, the real helper started by the real bridge library inside the
// simulated PowerPoint (whose VBA answers every relayed operation against
// its own object model), signed in at a stand-in account service. The
// simulator writes its deck to deck.txt after every operation (tracing is
// on), so each change is checked in PowerPoint's own account as well as in
// the tools' answers and pictures. Runs when PLV_SIM names the simulator and
// PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";
import { countNear, decodePng, fakeAccount, runSim, sameShare } from "./chain.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
// The stand-in account service is on the loopback interface, which only test
// builds accept (the build says which in PLV_LOOPBACK_ACCOUNT_SERVICE).
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");

let s, account, sim, client, folder, done;
// Milliseconds of every call, by tool.
const times = {};

before(async () => {
  if (skip) return;
  s = scratchHome();
  account = await fakeAccount();
  folder = addinFolder(s.home);
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "trace"), "");
  fs.writeFileSync(path.join(folder, "start-helper"), path.resolve(HELPER) + "\n");
  fs.writeFileSync(path.join(folder, "pptx-mac-addin.json"), JSON.stringify({ backend: `http://localhost:${account.port}` }));
  const browser = path.join(s.home, "browser.sh");
  fs.writeFileSync(browser, `#!/bin/sh\nurl=$(printf '%s' "$1" | sed 's|^https://|http://|')\nexec /usr/bin/curl -s -o /dev/null "$url"\n`, { mode: 0o700 });
  done = path.join(s.home, "done");
  sim = runSim(
    SIM,
    s.home,
    ["cb on", "attach 960", 'wait-log 20000 "ev":"push_open"', "sign-in", "wait-signed-in 30000 1", "signed-in", `wait-file 600000 ${done}`, "detach", ""].join("\n"),
    { PLV_TEST_BROWSER: browser },
  );
  await sim.until("wait-signed-in ");
  assert.match(sim.output(), /wait-signed-in seen\n/);
  client = new Client({ name: "plv-agent", version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
});

after(async () => {
  if (skip) return;
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const line = Object.entries(times).map(([k, v]) => `${k} ${median(v).toFixed(1)} ms (${v.length})`);
  console.log("median milliseconds through the whole chain: " + line.join(", "));
  await client?.close();
  await sim.end(done);
  await account.close();
  s.done();
});

async function call(name, args = {}) {
  const t0 = performance.now();
  const result = await client.callTool({ name, arguments: args });
  (times[name] ??= []).push(performance.now() - t0);
  return result;
}

// A call that must succeed: its JSON answer.
async function ok(name, args = {}) {
  const result = await call(name, args);
  assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${textOf(result)}\n${sim.output().slice(-2000)}`);
  const text = textOf(result);
  return text.startsWith("{") || text.startsWith("[") ? JSON.parse(text) : text;
}

// A call that must fail with the code (the text begins "code: message").
async function refused(name, args, code, message) {
  const result = await call(name, args);
  assert.equal(result.isError, true, `${name} ${JSON.stringify(args)} should fail: ${textOf(result)}`);
  const text = textOf(result);
  assert.ok(text.startsWith(code + ": "), `${name} ${JSON.stringify(args)}: ${text}`);
  if (message) assert.match(text, message);
  assert.doesNotMatch(text, /^not_supported: the simulated PowerPoint does not run/);
  return text;
}

// The simulated PowerPoint's own account of the presentation in its window.
function deck() {
  return JSON.parse(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"));
}

// The deck once it holds what `seen` looks for: a chart write the helper
// pushes reaches the VBA after the tool has answered.
async function deckWhen(seen, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const d = deck();
    if (seen(d) || Date.now() > end) return d;
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function slidePicture(index) {
  const result = await call("render_slide", { index, width: 1280 });
  assert.equal(result.isError, false, textOf(result));
  const bytes = Buffer.from(result.content[0].data, "base64");
  if (process.env.PLV_KEEP_PNG) fs.writeFileSync(path.join(process.env.PLV_KEEP_PNG, `agent-slide-${index}.png`), bytes);
  return decodePng(bytes);
}

// Part of a picture, as its own picture.
function crop(img, x, y, w, h) {
  const out = Buffer.alloc(w * h * 4);
  for (let r = 0; r < h; r++) img.rgba.copy(out, r * w * 4, ((y + r) * img.width + x) * 4, ((y + r) * img.width + x + w) * 4);
  return { width: w, height: h, rgba: out };
}

const waterfall = {
  type: "waterfall", title: "Revenue bridge", categories: ["2024", "Price", "Volume", "Churn", "2025"],
  series: [{ name: "Revenue", values: [100, 12, 18, -9, 121] }],
  setup: { waterfall: { totals: [{ columnIndex: 0, isTotal: true }, { columnIndex: 4, isTotal: true }] } },
};
const bars = { type: "clusteredBar", title: "Revenue by region", categories: ["North", "South", "West"], series: [{ name: "2025", values: [10, 14, 8] }] };

let job = {};

test("an agent makes a deck with two charts, edits, annotates, links, pictures and saves it", { skip }, async () => {
  // A new presentation beside the one the user had open.
  const made = await ok("new_presentation");
  assert.equal(made.name, "Presentation2");
  const open = await ok("list_presentations");
  assert.deepEqual(open.presentations.map((p) => [p.name, p.active]), [["Presentation1", false], ["Presentation2", true]]);
  const doc0 = await ok("inspect_document");
  assert.equal(doc0.slides.length, 1);
  assert.equal(doc0.slides[0].layout, "Title Slide");
  assert.ok(doc0.masters[0].layouts.includes("Title Only"));

  const second = await ok("add_slide", { layout: "Title Only", title: "Revenue" });
  assert.equal(second.index, 2);
  assert.deepEqual(deck().slides.map((sl) => sl.layout), ["Title Slide", "Title Only"]);
  const first = await ok("inspect_slide", { index: 1 });
  const title = first.shapes.find((sh) => sh.placeholder === "title");
  await ok("set_text", { index: 1, shape_id: title.shape_id, text: "Plotvane review", bold: true });
  assert.equal(deck().slides[0].items.find((i) => i.placeholder === "title").runs[0].text, "Plotvane review");

  // Two charts side by side on the second slide.
  const w = await ok("create_chart", { ...waterfall, slide_id: second.slide_id, x: 40, y: 150, w: 420, h: 320 });
  const b = await ok("create_chart", { ...bars, index: 2, x: 500, y: 150, w: 420, h: 320 });
  for (const c of [w, b]) {
    assert.match(c.chart_ref, /^pptcom:./);
    assert.equal(c.slide_id, second.slide_id);
    assert.equal(c.slide_index, 2);
    assert.equal(typeof c.shape_id, "number");
  }
  assert.deepEqual([w.box.x, w.box.y, w.box.w, w.box.h].map(Math.round), [40, 150, 420, 320]);
  assert.deepEqual(deck().slides[1].charts.map((c) => "pptcom:" + c.id), [w.chart_ref, b.chart_ref]);
  assert.deepEqual(deck().slides[0].charts, []);
  job = { w: w.chart_ref, b: b.chart_ref, slide: second.slide_id };

  // list_charts names them with refs every chart tool takes back.
  const listed = await ok("list_charts");
  assert.deepEqual(listed.charts.map((c) => c.chart_ref), [w.chart_ref, b.chart_ref]);
  assert.deepEqual(listed.charts.map((c) => c.chart_type), ["waterfall", "clusteredBar"]);
  assert.equal(listed.charts[1].slide_id, second.slide_id);

  // Edit: a title and new values, read back from the chart's stored document.
  await ok("edit_chart", { chart_ref: b.chart_ref, title: "Revenue by region, 2025", series: [{ name: "2025", values: [11, 15, 9] }] });
  const state = await ok("get_chart_state", { chart_ref: b.chart_ref });
  assert.equal(state.title, "Revenue by region, 2025");
  assert.deepEqual(state.categories, ["North", "South", "West"]);
  assert.deepEqual(state.series, [{ axis: "left", color: "#1F4E79", drawnAs: "bar", name: "2025", values: [11, 15, 9] }]);
  const stored = JSON.parse(deck().slides[1].charts[1].document);
  assert.match(JSON.stringify(stored.title), /Revenue by region, 2025/);

  // Annotations: a CAGR arrow and a level line.
  await ok("manage_annotations", { chart_ref: b.chart_ref, action: "add", kind: "cagr", seriesIndex: 0, startCategory: 0, endCategory: 2 });
  await ok("manage_annotations", { chart_ref: b.chart_ref, action: "add", kind: "horizontalLine", value: 12, label: "Target" });
  const listedNotes = await ok("manage_annotations", { chart_ref: b.chart_ref, action: "list" });
  const data = await ok("get_chart_data", { chart_ref: b.chart_ref });
  assert.equal(data.chart_ref, b.chart_ref);
  const kinds = JSON.stringify(data.chart_data.annotations ?? data.chart_data);
  assert.match(kinds, /cagr/i, JSON.stringify(listedNotes));
  assert.match(kinds, /horizontalLine|level/i);
  assert.match(deck().slides[1].charts[1].document, /cagr/i);

  // Place the waterfall anew and link the two charts' scales.
  const placed = await ok("place_chart", { chart_ref: w.chart_ref, x: 30, y: 140, w: 440, h: 340 });
  assert.deepEqual([placed.box.x, placed.box.y, placed.box.w, placed.box.h].map(Math.round), [30, 140, 440, 340]);
  const moved = (await deckWhen((d) => Math.round(d.slides[1].charts[0].frame[0]) === 30)).slides[1].charts[0].frame;
  assert.deepEqual(moved.map(Math.round), [30, 140, 440, 340]);
  const link = await call("link_scale", { chart_refs: [w.chart_ref, b.chart_ref] });
  const linkText = textOf(link);
  if (link.isError) {
    // A waterfall's columns and a bar chart's bars run different ways.
    assert.match(linkText, /^not_linkable: /);
  } else {
    const linked = JSON.parse(linkText);
    assert.equal(linked.charts.length, 2);
    for (const c of deck().slides[1].charts) assert.match(c.document, new RegExp(linked.link_id));
  }
  job.linked = !link.isError;

  // The chart's picture as PowerPoint draws it, against the slide's.
  const png = path.join(s.home, "bars.png");
  const exported = await ok("export_chart_png", { chart_ref: b.chart_ref, file_path: png, scale_factor: 1 });
  assert.equal(exported.png_path, png);
  if (process.env.PLV_KEEP_PNG) fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, "agent-bars.png"));
  const chartPic = decodePng(fs.readFileSync(png));
  assert.equal(chartPic.width, exported.width);
  assert.equal(exported.width, Math.round(420 * 96 / 72));
  const slidePic = await slidePicture(2);
  const frame = deck().slides[1].charts[1].frame.map((v) => Math.round(v * 1280 / 960));
  const same = sameShare(chartPic, crop(slidePic, frame[0], frame[1], chartPic.width, chartPic.height));
  assert.ok(same > 0.97, `the exported chart looks as it does on the slide (${(same * 100).toFixed(1)}% alike)`);
  assert.ok(countNear(chartPic, { x: 0, y: 0, w: chartPic.width, h: chartPic.height }, [255, 255, 255]) < chartPic.width * chartPic.height * 0.95);

  // A text box beside the charts; the slide lists all three.
  const box = await ok("add_text_box", { index: 2, x: 40, y: 490, w: 600, text: "Revenue grew in every region", size: 14 });
  const inspected = await ok("inspect_slide", { slide_id: second.slide_id });
  assert.deepEqual(inspected.shapes.filter((sh) => sh.chart_ref).map((sh) => sh.chart_ref), [w.chart_ref, b.chart_ref]);
  const tb = inspected.shapes.find((sh) => sh.shape_id === box.shape_id);
  assert.equal(tb.text, "Revenue grew in every region");
  assert.equal(tb.type, 17);

  // Replace text everywhere but in the charts.
  const replaced = await ok("replace_text", { find: "Revenue", replace: "Sales" });
  assert.equal(replaced.replaced, 2);
  const after = await ok("inspect_slide", { index: 2 });
  assert.equal(after.shapes.find((sh) => sh.shape_id === box.shape_id).text, "Sales grew in every region");
  assert.equal(after.shapes.find((sh) => sh.placeholder === "title").text, "Sales");
  assert.match(deck().slides[1].charts[1].document, /Revenue by region/);

  // The charts' slide first, with speaker notes.
  await ok("move_slide", { slide_id: second.slide_id, to_index: 1 });
  await ok("set_notes", { slide_id: second.slide_id, text: "Say why churn fell" });
  assert.deepEqual(deck().slides.map((sl) => [sl.id, sl.notes]), [[second.slide_id, "Say why churn fell"], [256, ""]]);
  const order = await ok("inspect_document");
  assert.deepEqual(order.slides.map((sl) => sl.slide_id), [second.slide_id, 256]);
  const charted = await slidePicture(1);
  assert.ok(sameShare(charted, slidePic) > 0.99, "the moved slide draws as before");

  // Saved to a file, closed and opened again: the same deck.
  const file = path.join(s.home, "review.pptx");
  const before = deck();
  await refused("close_presentation", {}, "unsaved_changes");
  const saved = await ok("save_presentation", { path: file });
  assert.equal(saved.path, file);
  assert.equal((await ok("list_presentations")).presentations[1].saved, true);
  await ok("close_presentation", {});
  assert.deepEqual((await ok("list_presentations")).presentations.map((p) => p.name), ["Presentation1"]);
  const reopened = await ok("open_presentation", { path: file });
  assert.equal(reopened.name, "review.pptx");
  assert.deepEqual(deck(), before);
  const again = await ok("list_charts");
  assert.deepEqual(again.charts.map((c) => c.chart_ref), [w.chart_ref, b.chart_ref]);
  const reread = await ok("get_chart_state", { chart_ref: b.chart_ref });
  assert.deepEqual(reread.series, [{ axis: "left", color: "#1F4E79", drawnAs: "bar", name: "2025", values: [11, 15, 9] }]);
  assert.ok(sameShare(await slidePicture(1), charted) > 0.99, "the reopened slide draws as saved");
});

// Bad calls answer the operations' errors, and the presentation in the
// simulated PowerPoint's window is the same after each, to the byte.
test("bad calls get their errors and leave the deck as it was", { skip }, async () => {
  assert.ok(job.b, "runs after the agent's job");
  const slides = (await ok("inspect_document")).slides;
  const chartShape = (await ok("inspect_slide", { index: 1 })).shapes.find((sh) => sh.chart_ref === job.b).shape_id;
  // A slide that was there and is gone.
  const gone = (await ok("add_slide", { layout: "Blank" })).slide_id;
  await ok("delete_slide", { slide_id: gone });
  const many = Array.from({ length: 1001 }, (_, i) => "c" + i);
  const huge = { chartType: "clusteredBar", seriesData: [["", ...Array.from({ length: 10001 }, (_, i) => "c" + i)], ["s", ...Array.from({ length: 10001 }, () => 1)]] };
  const cases = [
    ["create_chart", { ...bars, index: 99 }, "not_found", /no slide 99: review\.pptx has 2 slides/],
    ["create_chart", { ...bars, slide_id: gone }, "not_found", /no slide with slide_id/],
    ["create_chart", { ...bars, x: 2000, y: 100, w: 300, h: 200 }, "invalid_args", /wholly off the slide/],
    ["create_chart", { ...bars, x: -400, y: -300, w: 300, h: 200 }, "invalid_args", /wholly off the slide/],
    ["create_chart", { ...bars, layout: { canvas: { width: -1, height: 300 } } }, "chart_op_refused", /canvas.width must be at least 100/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_layout", args: { canvas: { width: -1, height: 300 } } }] }, "invalid_args"],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "canvas.width", value: -1 } }] }, "invalid_args", /canvas\.width takes a number from 40 to 8000/],
    // What an agent's values become on the wire: NaN, Infinity, -Infinity
    // and 1e999 are null in JSON, and the quoted forms strings.
    ...[null, NaN, Infinity, -Infinity, 1e999, "NaN", "Infinity", "-Infinity", "1e999", "600", 0, -600, 1e9, Number.MAX_VALUE, true, {}].map((value) =>
      ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "canvas.width", value } }] }, "invalid_args", /canvas\.width takes a number from 40 to 8000/]),
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "canvas.height" } }] }, "invalid_args", /canvas\.height takes a number from 40 to 8000/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "canvas", value: { width: 600 } } }] }, "invalid_args", /canvas\.height takes a number from 40 to 8000/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "canvas", value: null } }] }, "invalid_args", /canvas takes object, not null/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "bar.padding", value: NaN } }] }, "invalid_args", /bar\.padding takes number, not null/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "bar.padding", value: "0.3" } }] }, "invalid_args", /bar\.padding takes number, not string/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "bar.padding", value: 40 } }] }, "invalid_args", /bar\.padding takes 0 to 1/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "legend.visible", value: "false" } }] }, "invalid_args", /legend\.visible takes boolean, not string/],
    ["apply_chart_ops", { chart_ref: job.b, ops: [{ tool: "set_property", args: { path: "title.text", value: "Kept?" } }, { tool: "set_property", args: { path: "canvas.width", value: Infinity } }] }, "invalid_args", /canvas\.width takes a number from 40 to 8000/],
    ["set_chart_data", { chart_ref: job.b, chart_data: { ...bars, chartType: "clusteredBar", canvas: { width: 600, height: -2 } } }, "invalid_args"],
    ["create_chart", { ...bars, w: 0, x: 10, y: 10, h: 100 }, "invalid_args"],
    ["create_chart", { ...bars, categories: many }, "invalid_args"],
    ["create_chart", { ...bars, categories: "North" }, "invalid_args"],
    ["create_chart", { type: "clusteredBar" }, "invalid_args", /needs type, categories and series/],
    ["get_chart_data", { chart_ref: "pptcom:nochart" }, "not_found"],
    ["get_chart_state", {}, "invalid_args"],
    ["get_chart_state", { chart_ref: job.b.slice(7) + "-bare" }, "not_found"],
    ["edit_chart", { chart_ref: "pptcom:nochart", title: "x" }, "not_found"],
    ["edit_chart", { chart_ref: job.b, series: "x" }, "invalid_args"],
    ["set_chart_data", { chart_ref: job.b, chart_data: huge }, "invalid_args"],
    ["manage_annotations", { chart_ref: job.b, action: "explode" }, "invalid_args"],
    ["place_chart", { chart_ref: job.b, slide_id: 256, x: 10, y: 10, w: 100, h: 100 }, "invalid_args", /charts stay on their slide/],
    ["place_chart", { chart_ref: job.b, x: 5000, y: 5000, w: 100, h: 100 }, "invalid_args", /wholly off the slide/],
    ["place_chart", { chart_ref: job.b, x: 7000, y: 0, w: 100, h: 100 }, "invalid_args"],
    ["place_chart", { chart_ref: "pptcom:nochart" }, "not_found"],
    ["link_scale", { chart_refs: [job.b, "pptcom:nochart"] }, "not_found"],
    ["export_chart_png", { chart_ref: "pptcom:nochart" }, "not_found"],
    ["delete_slide", { slide_id: gone }, "not_found"],
    ["go_to_slide", { index: 3 }, "not_found"],
    ["move_slide", { index: 1, to_index: 5 }, "invalid_args"],
    ["move_slide", { index: 1, to_index: "2" }, "invalid_args"],
    ["set_notes", { slide_id: gone, text: "x" }, "not_found"],
    ["inspect_slide", {}, "invalid_args", /give slide_id/],
    ["set_text", { index: 1, shape_id: 9999, text: "x" }, "not_found"],
    ["set_text", { index: 1, shape_id: chartShape, text: "x" }, "invalid_args", /Plotvane chart/],
    ["delete_shapes", { index: 1, shape_ids: [9999] }, "not_found"],
    ["add_slide", { layout: "Nope" }, "not_found"],
    ["add_slide", { index: 50 }, "invalid_args"],
    ["add_text_box", { index: 1, x: 1, y: 1 }, "invalid_args"],
    ["replace_text", { find: "x", slide_id: gone }, "not_found"],
    ["select", { index: 1, shape_ids: [9999] }, "not_found"],
    ["ppt_object_model", { path: "ActivePresentation.Slides.Item(9).SlideID" }, "object_model", /out of range/],
    ["ppt_object_model", { path: "ActivePresentation.SaveAs" }, "refused"],
    ["ppt_object_model", { path: "ActivePresentation.Slides.Item(1).Shapes.Item(2).Left", action: "set", value: 5 }, "object_model", /chart tools/],
    ["batch", { index: 1, commands: [{ command: "format.bold", args: { ids: [9999], on: true } }] }, "not_found"],
    ["open_presentation", { path: path.join(s.home, "nothing.pptx") }, "not_found"],
  ];
  for (const [name, args, code, message] of cases) {
    const was = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
    await refused(name, args, code, message);
    await new Promise((r) => setTimeout(r, 30));
    assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), was, `${name} ${JSON.stringify(args).slice(0, 200)} changed the deck`);
  }
  assert.deepEqual((await ok("inspect_document")).slides, slides);
  assert.deepEqual((await ok("list_charts")).charts.map((c) => c.chart_ref), [job.w, job.b]);

  // A read-only deck refuses every change.
  const copy = path.join(s.home, "copy.pptx");
  await ok("export", { format: "pptx", path: copy });
  const ro = await ok("open_presentation", { path: copy, read_only: true });
  assert.equal(ro.read_only, true);
  const roDeck = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
  const roRefs = (await ok("list_charts")).charts.map((c) => c.chart_ref);
  for (const [name, args] of [
    ["add_slide", {}],
    ["delete_slide", { index: 2 }],
    ["edit_chart", { chart_ref: roRefs[1], title: "x" }],
    ["create_chart", { ...bars, index: 1 }],
    ["place_chart", { chart_ref: roRefs[0], x: 1, y: 1, w: 100, h: 100 }],
    ["set_notes", { index: 1, text: "x" }],
    ["save_presentation", {}],
  ]) {
    await refused(name, args, "read_only", /copy\.pptx is open read-only/);
    assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), roDeck, name);
  }
  await ok("close_presentation", {});
});

// Every tool on its main path and with one bad argument; none answers that
// the simulated PowerPoint does not run its operation.
test("all 56 tools answer on their main path and refuse one bad argument", { skip }, async () => {
  assert.ok(job.b, "runs after the agent's job");
  const listed = (await client.listTools()).tools.map((t) => t.name);
  assert.equal(listed.length, 56);
  const home = s.home;
  const picture = path.join(home, "fixture.png");
  fs.copyFileSync(new URL("./fixture.png", import.meta.url), picture);
  const ctx = {};
  const rows = [
    ["ping", {}, (a) => assert.equal(a.platform, "mac"), { extra: 1 }, "invalid_args"],
    ["list_presentations", {}, (a) => assert.ok(a.presentations.some((p) => p.active && p.name === "review.pptx")), { x: 1 }, "invalid_args"],
    ["inspect_document", {}, (a) => assert.equal(a.slides.length, 2), { presentation: "nope.pptx" }, "not_found"],
    ["inspect_slide", { index: 1, runs: false }, (a) => assert.equal(a.shapes.length, 4), { index: 3 }, "not_found"],
    ["render_slide", { index: 2, width: 320 }, null, { index: 1, width: 15 }, "invalid_args"],
    ["new_presentation", {}, (a) => (ctx.fresh = a.name), { name: "x" }, "invalid_args"],
    ["close_presentation", {}, (a) => assert.equal(a.closed, ctx.fresh), { save: "yes" }, "invalid_args"],
    ["add_slide", { layout: "Title Only", title: "Extra", index: 3 }, (a) => (ctx.slide = a.slide_id), { layout: "Nope" }, "not_found"],
    ["duplicate_slide", () => ({ slide_id: ctx.slide }), (a) => (ctx.copy = a.slide_id), { slide_id: 999 }, "not_found"],
    ["move_slide", () => ({ slide_id: ctx.copy, to_index: 2 }), (a) => assert.equal(a.index, 2), { index: 1 }, "invalid_args"],
    ["go_to_slide", () => ({ slide_id: ctx.slide }), null, { index: 0 }, "invalid_args"],
    ["set_notes", () => ({ slide_id: ctx.slide, text: "notes" }), null, { index: 1 }, "invalid_args"],
    ["set_slide_hidden", () => ({ slide_id: ctx.copy, hidden: true }), (a) => assert.equal(a.hidden, true), { index: 1, hidden: "yes" }, "invalid_args"],
    ["delete_slide", () => ({ slide_id: ctx.copy }), null, { index: 99 }, "not_found"],
    ["create_chart", () => ({ ...bars, slide_id: ctx.slide }), (a) => {
      // No box on a titled slide: the content area under its title.
      assert.deepEqual([a.box.x, a.box.y, a.box.w].map(Math.round), [66, 144, 828]);
      ctx.chart = a.chart_ref;
    }, { ...bars, index: 99 }, "not_found"],
    ["add_shape", () => ({ slide_id: ctx.slide, preset: "roundRect", x: 40, y: 40, w: 120, h: 60, text: "Go", fill: "#C00000" }), (a) => (ctx.shape = a.shape_id), { slide_id: 1, preset: "blob", x: 0, y: 0, w: 1, h: 1 }, "invalid_args"],
    ["add_text_box", () => ({ slide_id: ctx.slide, x: 40, y: 500, w: 400, text: "Note" }), (a) => (ctx.text = a.shape_id), { slide_id: 1, x: 0, y: 0, w: 0 }, "invalid_args"],
    ["add_line", () => ({ slide_id: ctx.slide, x1: 10, y1: 10, x2: 200, y2: 10, arrow: "end" }), null, { index: 1, x1: 0, y1: 0, x2: 1 }, "invalid_args"],
    ["insert_picture", () => ({ slide_id: ctx.slide, path: picture, x: 700, y: 20, w: 100 }), (a) => assert.equal(Math.round(a.box.width), 100), () => ({ slide_id: ctx.slide, path: path.join(home, "missing.png") }), "not_found"],
    ["insert_table", () => ({ slide_id: ctx.slide, rows: 2, cols: 2, data: [["a", "b"], ["c", "d"]], x: 500, y: 380, w: 200, h: 60 }), (a) => (ctx.table = a.shape_id), { index: 1, rows: 76, cols: 2 }, "invalid_args"],
    ["duplicate_shapes", () => ({ slide_id: ctx.slide, shape_ids: [ctx.shape] }), (a) => (ctx.dup = a.shape_ids[0]), () => ({ slide_id: ctx.slide, shape_ids: [] }), "invalid_args"],
    ["delete_shapes", () => ({ slide_id: ctx.slide, shape_ids: [ctx.dup] }), null, () => ({ slide_id: ctx.slide, shape_ids: [ctx.dup] }), "not_found"],
    ["set_text", () => ({ slide_id: ctx.slide, shape_id: ctx.text, runs: [{ text: "Bold ", bold: true }, { text: "plain" }] }), (a) => assert.equal(a.text, "Bold plain"), () => ({ slide_id: ctx.slide, shape_id: ctx.table, text: "x" }), "invalid_args"],
    ["replace_text", () => ({ slide_id: ctx.slide, find: "Extra", replace: "More" }), (a) => assert.equal(a.replaced, 1), { find: "" }, "invalid_args"],
    ["export", { format: "png", path: path.join(home, "pngs") }, (a) => assert.equal(a.files.length, 3), { format: "gif", path: path.join(home, "x") }, "invalid_args"],
    ["get_selection", {}, null, { all: true }, "invalid_args"],
    ["select", () => ({ slide_id: ctx.slide, shape_ids: [ctx.shape] }), (a) => assert.deepEqual(a.shape_ids, [ctx.shape]), () => ({ slide_id: ctx.slide, shape_ids: [424242] }), "not_found"],
    ["list_charts", {}, (a) => assert.equal(a.charts.length, 3), { presentation: 5 }, "invalid_args"],
    ["describe_chart_types", {}, (a) => assert.equal(a.chart_types.length, 14), { type: "pie" }, "invalid_args"],
    ["get_chart_state", () => ({ chart_ref: ctx.chart }), (a) => assert.equal(a.chartType, "clusteredBar"), { chart_ref: "pptcom:nochart" }, "not_found"],
    ["get_chart_data", () => ({ chart_ref: ctx.chart }), (a) => (ctx.doc = a.chart_data), { chart_ref: "pptcom" }, "invalid_args"],
    ["set_chart_data", () => ({ chart_ref: ctx.chart, chart_data: { ...ctx.doc, title: { ...ctx.doc.title, text: "Set", visible: true } } }), null, () => ({ chart_ref: ctx.chart }), "invalid_args"],
    ["export_chart_png", () => ({ chart_ref: ctx.chart }), (a) => assert.ok(a.width > 100), () => ({ chart_ref: ctx.chart, scale_factor: 9 }), "invalid_args"],
    ["render_chart_preview", () => ({ chart_ref: ctx.chart, max_edge: 256, inline: false }), (a) => assert.ok(Math.max(a.width, a.height) >= 256), () => ({ chart_ref: ctx.chart, max_edge: 127 }), "invalid_args"],
    ["place_chart", () => ({ chart_ref: ctx.chart }), (a) => assert.equal(Math.round(a.box.y), 144), () => ({ chart_ref: ctx.chart, x: 1, y: 1, w: 0, h: 1 }), "invalid_args"],
    ["link_scale", { chart_ref: job.b }, null, {}, "invalid_args"],
    ["unlink_scale", { chart_ref: job.b }, null, { chart_ref: "pptcom:nochart" }, "not_found"],
    ["apply_chart_ops", () => ({ chart_ref: ctx.chart, ops: [{ tool: "set_property", args: { path: "title.text", value: "Batch" } }] }), (a) => assert.equal(a.status, "ok"), () => ({ chart_ref: ctx.chart, ops: [] }), "invalid_args"],
    ["edit_chart", () => ({ chart_ref: ctx.chart, subtitle: "Sub" }), (a) => assert.equal(a.status, "applied"), () => ({ chart_ref: ctx.chart, type: "radar" }), "invalid_args"],
    ["format_numbers", () => ({ chart_ref: ctx.chart, target: "dataLabels", decimals: 1 }), null, () => ({ chart_ref: ctx.chart, decimals: 11 }), "invalid_args"],
    ["set_chart_furniture", () => ({ chart_ref: ctx.chart, legend: false }), null, () => ({ chart_ref: ctx.chart, legend: "no" }), "invalid_args"],
    ["configure_axes", () => ({ chart_ref: ctx.chart, axis: "value", gridlines: true }), null, () => ({ chart_ref: ctx.chart, axis: "z" }), "invalid_args"],
    ["apply_house_style", () => ({ chart_ref: ctx.chart, palette: ["#112233"] }), null, () => ({ chart_ref: ctx.chart, palette: ["red"] }), "chart_op_refused"],
    ["style_series", () => ({ chart_ref: ctx.chart, series: [{ index: 0, color: "#00A040" }] }), null, () => ({ chart_ref: ctx.chart }), "invalid_args"],
    ["setup_chart_type", { chart_ref: job.w, waterfall: { connectors: false } }, null, { chart_ref: job.w, pie: { holeSize: 2 } }, "invalid_args"],
    ["manage_annotations", () => ({ chart_ref: ctx.chart, action: "list" }), null, () => ({ chart_ref: ctx.chart }), "invalid_args"],
    ["manage_axis_breaks", () => ({ chart_ref: ctx.chart, action: "clear" }), null, () => ({ chart_ref: ctx.chart, action: "add", style: "zigzag" }), "invalid_args"],
    ["manage_text_boxes", () => ({ chart_ref: ctx.chart, action: "add", text: "Look", leftXPercentage: 0.1, topYPercentage: 0.1 }), null, () => ({ chart_ref: ctx.chart, action: "add", topYPercentage: 2 }), "invalid_args"],
    ["set_layout", () => ({ chart_ref: ctx.chart, backgroundColor: "#F0F0F0" }), null, () => ({ chart_ref: ctx.chart, canvas: { width: -1, height: 300 } }), "invalid_args"],
    ["list_commands", { group: "arrange" }, null, { group: "nope" }, "invalid_args"],
    ["run_command", () => ({ slide_id: ctx.slide, command: "arrange.bringToFront", args: { ids: [ctx.text] } }), null, { command: "nope" }, "invalid_args"],
    ["batch", () => ({ slide_id: ctx.slide, commands: [{ command: "format.bold", args: { ids: [ctx.text], on: true } }, { command: "shape.fill", args: { ids: [ctx.shape], color: "#00A040" } }] }), (a) => assert.equal(a.ran, 2), () => ({ slide_id: ctx.slide, commands: [{ command: "shape.fill", args: { ids: [ctx.shape], color: "green" } }] }), "invalid_args"],
    ["ppt_object_model", { path: "ActivePresentation.Slides.Count" }, (a) => assert.equal(a.value, 3), { path: "ActivePresentation.Slides.Bogus" }, "object_model"],
    ["get_recipe", { id: "revenue-bridge" }, null, { id: "no-such-recipe" }, "invalid_args"],
    ["open_presentation", { path: path.join(home, "review.pptx") }, (a) => assert.equal(a.already_open, true), { path: "relative.pptx" }, "path_refused"],
    ["save_presentation", {}, (a) => assert.equal(a.saved, true), { path: "/etc/x.pptx" }, "path_refused"],
  ];
  const seen = new Set();
  for (const [name, main, check, bad, code] of rows) {
    seen.add(name);
    const answer = await ok(name, typeof main === "function" ? main() : main);
    if (check) check(answer);
    const was = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
    await refused(name, typeof bad === "function" ? bad() : bad, code);
    assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), was, `${name}'s bad call changed the deck`);
  }
  assert.deepEqual(listed.filter((n) => !seen.has(n)), []);
  // What the table did shows in the simulator's deck.
  const extra = deck().slides.find((sl) => sl.id === ctx.slide);
  assert.equal(extra.notes, "notes");
  assert.ok(extra.items.some((i) => i.runs.some((r) => r.text === "More")));
  assert.ok(extra.items.find((i) => i.id === ctx.text).runs.every((r) => r.bold));
  assert.equal(extra.items.find((i) => i.id === ctx.shape).style[3], "#00A040");
  assert.match(extra.charts[0].document, /Batch|Sub/);
  // The fill shows on the slide.
  const pic = await slidePicture(deck().slides.findIndex((sl) => sl.id === ctx.slide) + 1);
  assert.ok(countNear(pic, { x: 53, y: 53, w: 160, h: 80 }, [0, 0xa0, 0x40]) > 2000);
});

// Every ribbon command the server runs, once, each seen in the simulator's
// deck as PowerPoint would leave it; then bad commands that the server's
// schemas pass but PowerPoint refuses, each leaving the deck as it was.
test("every ribbon command acts on the simulated PowerPoint's deck", { skip }, async () => {
  await ok("new_presentation");
  const slide = (await ok("add_slide", { layout: "Blank" })).slide_id;
  const add = async (tool, args) => (await ok(tool, { slide_id: slide, ...args })).shape_id;
  const A = await add("add_shape", { preset: "rect", x: 100, y: 100, w: 100, h: 50, text: "A", fill: "#C00000" });
  const B = await add("add_shape", { preset: "triangle", x: 300, y: 200, w: 80, h: 60, fill: "#2E75B6" });
  const C = await add("add_shape", { preset: "ellipse", x: 600, y: 120, w: 60, h: 60, fill: "#70AD47" });
  const T = await add("add_text_box", { x: 100, y: 400, w: 300, text: "Line one" });
  const table = await add("insert_table", { rows: 3, cols: 3, data: [["a", "b", "c"], ["d", "e", "f"], ["g", "h", "i"]], x: 500, y: 300, w: 300, h: 120 });
  const chart = (await ok("create_chart", { ...bars, slide_id: slide, x: 20, y: 250, w: 300, h: 200 })).chart_ref;
  const chartShape = (await ok("list_charts")).charts.find((c) => c.chart_ref === chart).shape_id;
  const here = () => deck().slides.find((sl) => sl.id === slide);
  const shape = (id) => {
    const find = (items) => items.flatMap((i) => [i, ...find(i.members)]);
    return find(here().items).find((i) => i.id === id);
  };
  const box = (id) => shape(id).box;
  const runs = (id) => shape(id).runs;
  const z = (id) => shape(id).z;
  const near = (a, b) => assert.ok(Math.abs(a - b) < 0.01, `${a} is not ${b}`);
  const ctx = {};
  const rows = [
    ["animation.add", { effect: "fade", start: "afterPrevious", duration: 800, ids: [A] }, () =>
      assert.deepEqual(here().animations, [{ delay_ms: 0, duration_ms: 800, effect: "fade", shape_id: A, start: "afterPrevious" }])],
    ["animation.clear", {}, () => assert.deepEqual(here().animations, [])],
    ["arrange.align", { edge: "top", ids: [A, B, C] }, () => assert.deepEqual([A, B, C].map((id) => box(id)[1]), [100, 100, 100])],
    ["arrange.distribute", { dir: "horizontal", ids: [A, B, C] }, () => {
      const [a, b, c] = [A, B, C].map(box);
      assert.deepEqual([a[0], c[0]], [100, 600]);
      near(b[0] - (a[0] + a[2]), c[0] - (b[0] + b[2]));
    }],
    ["arrange.bringForward", { ids: [A] }, () => assert.ok(z(A) > z(B) && z(A) < z(C))],
    ["arrange.sendBackward", { ids: [A] }, () => assert.ok(z(A) < z(B))],
    ["arrange.bringToFront", { ids: [B] }, () => assert.ok(here().items.every((i) => i.id === B || i.z < z(B)))],
    ["arrange.sendToBack", { ids: [B] }, () => assert.ok(here().items.every((i) => i.id === B || i.z > z(B)) && here().charts[0].z > z(B))],
    ["arrange.flipHorizontal", { ids: [B] }, () => assert.deepEqual(shape(B).more.flip, [true, false])],
    ["arrange.flipVertical", { ids: [B] }, () => assert.deepEqual(shape(B).more.flip, [true, true])],
    ["shape.flip", { axis: "horizontal", ids: [B] }, () => assert.deepEqual(shape(B).more.flip, [false, true])],
    ["arrange.group", { ids: [A, C] }, (a) => {
      ctx.group = a.results[0].shape_id;
      const group = here().items.find((i) => i.id === ctx.group);
      assert.equal(group.type, 6);
      assert.deepEqual(group.members.map((m) => m.id).sort(), [A, C].sort());
      assert.ok(!here().items.some((i) => i.id === A || i.id === C));
    }],
    ["arrange.ungroup", () => ({ ids: [ctx.group] }), () => {
      assert.ok(!here().items.some((i) => i.type === 6));
      assert.ok([A, C].every((id) => here().items.some((i) => i.id === id)));
    }],
    ["design.background", { color: "#FFF2CC", all: true }, () => assert.deepEqual(deck().slides.map((sl) => sl.background), ["#FFF2CC", "#FFF2CC"])],
    ["format.align", { align: "right", ids: [T] }, () => assert.equal(shape(T).style[2], "right")],
    ["format.alignCenter", { ids: [T] }, () => assert.equal(shape(T).style[2], "center")],
    ["format.alignLeft", { ids: [T] }, () => assert.equal(shape(T).style[2], "left")],
    ["format.alignRight", { ids: [T] }, () => assert.equal(shape(T).style[2], "right")],
    ["format.justify", { ids: [T] }, () => assert.equal(shape(T).style[2], "justify")],
    ["format.anchor", { anchor: "bottom", ids: [A] }, () => assert.equal(shape(A).more.anchor, "bottom")],
    ["format.autofit", { mode: "resize", ids: [T] }, () => {
      assert.equal(shape(T).more.autofit, "resize");
      near(box(T)[3], 18 * 1.2 + 3.6 + 3.6);
    }],
    // Without ids: what the user has selected on the slide in view.
    ["format.bold", { on: true }, () => assert.ok(runs(T).every((r) => r.bold) && !runs(A).some((r) => r.bold)), async () => ok("select", { slide_id: slide, shape_ids: [T] })],
    ["format.bullets", { on: true, ids: [T] }, () => assert.equal(shape(T).more.bullets, true)],
    ["format.color", { color: "#1F4E79", ids: [T] }, () => assert.ok(runs(T).every((r) => r.colour === "#1F4E79"))],
    ["format.font", { family: "Georgia", ids: [T] }, () => assert.ok(runs(T).every((r) => r.font === "Georgia"))],
    ["format.italic", { on: true, ids: [T] }, () => assert.ok(runs(T).every((r) => r.italic))],
    ["format.lineSpacing", { lines: 1.5, ids: [T] }, () => assert.deepEqual(shape(T).more.spacing, [1.5, 0])],
    ["format.margins", { left: 12, top: 6, ids: [T] }, () => assert.deepEqual(shape(T).more.margins, [12, 6, 7.2, 3.6])],
    ["format.size", { size: 28, ids: [T] }, () => assert.ok(runs(T).every((r) => r.size === 28))],
    ["format.strikethrough", { on: true, ids: [T] }, () => assert.ok(runs(T).every((r) => r.strike))],
    ["format.underline", { on: true, ids: [T] }, () => assert.ok(runs(T).every((r) => r.underline))],
    ["format.wrap", { on: false, ids: [T] }, () => assert.equal(shape(T).more.wrap, false)],
    ["shape.altText", { text: "A red box", ids: [A] }, () => assert.equal(shape(A).style[7], "A red box")],
    ["shape.change", { preset: "roundRect", ids: [A] }, () => assert.equal(shape(A).preset, "roundRect")],
    ["shape.fill", { color: "#00A040", transparency: 0.25, ids: [A] }, () => {
      assert.equal(shape(A).style[3], "#00A040");
      assert.equal(shape(A).more.fill_transparency, 0.25);
    }],
    ["shape.line", { color: "#203864", width: 3, dash: "dash", ids: [A] }, () => {
      assert.deepEqual([shape(A).style[4], shape(A).numbers[1], shape(A).more.dash], ["#203864", 3, "dash"]);
    }],
    ["shape.move", { dx: 10, dy: -5, ids: [A] }, (a, was) => assert.deepEqual(box(A).slice(0, 2), [was.A[0] + 10, was.A[1] - 5])],
    ["shape.rename", { name: "Red box", ids: [A] }, () => assert.equal(shape(A).name, "Red box")],
    ["shape.resize", { w: 200, lockAspect: true, ids: [A] }, () => assert.deepEqual(box(A).slice(2, 4), [200, 100])],
    ["shape.rotate", { deg: 30, ids: [A] }, () => assert.equal(box(A)[4], 30)],
    ["shape.setBounds", { x: 50, y: 60, w: 120, h: 70, ids: [C] }, () => assert.deepEqual(box(C).slice(0, 4), [50, 60, 120, 70])],
    ["shape.visible", { visible: false, ids: [C] }, () => assert.equal(shape(C).visible, false)],
    ["table.cellFill", { color: "#FFC000", cells: [[1, 1]], id: table }, () => assert.equal(shape(table).more.table.fills[1][1], "#FFC000")],
    ["table.columnWidth", { col: 0, width: 150, id: table }, () => {
      assert.deepEqual(shape(table).more.table.col_widths, [150, 100, 100]);
      assert.equal(box(table)[2], 350);
    }],
    ["table.distributeColumns", { id: table }, () => shape(table).more.table.col_widths.forEach((w) => near(w, 350 / 3))],
    ["table.rowHeight", { row: 2, height: 60, id: table }, () => assert.deepEqual(shape(table).more.table.row_heights, [40, 40, 60])],
    ["table.distributeRows", { id: table }, () => shape(table).more.table.row_heights.forEach((h) => near(h, 140 / 3))],
    ["table.merge", { from: [0, 0], to: [0, 1], id: table }, () => {
      assert.deepEqual(shape(table).more.table.merges, [[0, 0, 1, 2]]);
      assert.deepEqual(shape(table).cells[0], ["a\nb", "", "c"]);
    }],
    ["table.options", { bandedRows: false, firstColumn: true, id: table }, () => assert.deepEqual(shape(table).more.table.options, [true, false, false, true, false, false])],
    ["transition.set", { kind: "fade", duration: 1200 }, () => assert.deepEqual(here().transition, { after_ms: -1, duration_ms: 1200, kind: "fade", on_click: true })],
    ["transition.timing", { onClick: false, after: 5000 }, () => assert.deepEqual(here().transition, { after_ms: 5000, duration_ms: 1200, kind: "fade", on_click: false })],
  ];
  const listed = (await ok("list_commands")).commands.map((c) => c.id);
  assert.equal(listed.length, 51);
  assert.deepEqual(listed.filter((id) => !rows.some((r) => r[0] === id)), []);
  for (const [command, args, check, first] of rows) {
    if (first) await first();
    const was = { A: box(A) };
    const before = deck();
    const answer = await ok("run_command", { slide_id: slide, command, args: typeof args === "function" ? args() : args });
    assert.equal(answer.ran, 1, command);
    assert.notDeepEqual(deck(), before, `${command} left the deck as it was`);
    await check(answer, was);
  }
  // What the commands did shows on the slide: the background everywhere
  // but under the shapes, the table's shaded cell.
  const pic = await slidePicture(2);
  assert.ok(countNear(pic, { x: 0, y: 0, w: 1280, h: 720 }, [0xff, 0xf2, 0xcc], 12) > 1280 * 720 * 0.5);
  const cell = shape(table).more.table;
  const [tx, ty] = box(table);
  const s = 1280 / 960;
  const cx = Math.round((tx + cell.col_widths[0] + 40) * s), cy = Math.round((ty + cell.row_heights[0] + 4) * s);
  assert.ok(countNear(pic, { x: cx, y: cy, w: 20, h: 10 }, [0xff, 0xc0, 0x00], 12) > 150);

  // Refused by PowerPoint, with the deck as it was.
  const bad = [
    ["arrange.distribute", { dir: "vertical", to: "selection", ids: [A, B] }, "invalid_args", /3 shapes or more/],
    ["arrange.align", { edge: "left", ids: [A, 4242] }, "not_found", /no shape 4242/],
    ["format.bold", { on: true, ids: [chartShape] }, "invalid_args", /is a Plotvane chart/],
    ["format.anchor", { anchor: "top", ids: [table] }, "invalid_args", /has nothing this command changes/],
    ["table.merge", { from: [0, 1], to: [1, 1], id: table }, "invalid_args", /cut through merged cells/],
    ["table.cellFill", { color: "#000000", cells: [[3, 0]], id: table }, "invalid_args", /outside the table's 3 x 3/],
    ["table.rowHeight", { row: 5, height: 10, id: table }, "invalid_args", /row 5 is outside/],
    ["table.options", { headerRow: false, id: A }, "invalid_args", /is not a table/],
    ["table.distributeRows", { id: 4242 }, "not_found", /no shape 4242/],
    ["animation.add", { effect: "zoom", ids: [4242] }, "not_found", /no shape 4242/],
    ["format.lineSpacing", { ids: [T] }, "invalid_args", /missing or out of range/],
    ["shape.fill", { ids: [A] }, "invalid_args", /missing or out of range/],
    ["table.merge", { from: [2, 2], to: [2, 2], id: table }, "invalid_args", /two cells or more/],
  ];
  await ok("run_command", { slide_id: slide, command: "transition.set", args: { kind: "cut" } });
  bad.push(["transition.timing", { duration: 500 }, "invalid_args", /has no duration/]);
  for (const [command, args, code, message] of bad) {
    const was = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
    await refused("run_command", { slide_id: slide, command, args }, code, message);
    assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), was, `${command}'s refusal changed the deck`);
  }
  // A batch whose last command is refused runs none of them.
  const was = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
  const text = await refused("batch", { slide_id: slide, commands: [{ command: "format.bold", args: { on: false, ids: [T] } }, { command: "table.merge", args: { from: [0, 0], to: [0, 0], id: table } }] }, "invalid_args", /^invalid_args: commands\[1\] table.merge: /);
  assert.ok(text);
  assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), was);
  await ok("close_presentation", { discard: true });
});

// The chart document as the helper holds it and as the slide shows it stay
// one: a batch of set_property writes that PowerPoint's helper refuses leaves
// none of its writes behind for the next edit to carry to the slide, a
// document of a type the engine does not draw is refused as the tool
// promises, and the answers' shape counts are the chart's shapes on the slide.
test("refused chart writes leave nothing behind; set_chart_data answers as described", { skip }, async () => {
  await ok("new_presentation");
  const made = await ok("create_chart", { ...bars, index: 1 });
  const ref = made.chart_ref;
  const onSlide = () => deck().slides[0].charts.find((c) => "pptcom:" + c.id === ref);
  const shapeLines = () => onSlide().lines.filter((l) => l.startsWith("S\t")).length;
  assert.equal(made.shapes, shapeLines());
  const was = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
  await refused("apply_chart_ops", {
    chart_ref: ref,
    ops: [{ tool: "set_property", args: { path: "title.text", value: "Ghost" } }, { tool: "set_property", args: { path: "canvas.width", value: -1 } }],
  }, "invalid_args", /canvas\.width takes a number from 40 to 8000/);
  assert.equal(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"), was);
  await ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: { path: "legend.visible", value: false } }] });
  const state = await ok("get_chart_state", { chart_ref: ref });
  assert.equal(state.title, bars.title);
  assert.equal(state.legend.visible, false);
  const hidden = await deckWhen((d) => JSON.parse(d.slides[0].charts[0].document).legend.visible === false);
  assert.equal(JSON.parse(hidden.slides[0].charts[0].document).legend.visible, false);
  assert.doesNotMatch(hidden.slides[0].charts[0].document, /Ghost/);

  const data = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  await refused("set_chart_data", { chart_ref: ref, chart_data: { ...data, chartType: "radar" } }, "not_supported_natively", /radar/);
  const set = await ok("set_chart_data", { chart_ref: ref, chart_data: { ...data, legend: { ...data.legend, visible: true } } });
  assert.equal(set.chart_ref, ref);
  assert.equal(set.ready, true);
  const shown = await deckWhen((d) => JSON.parse(d.slides[0].charts[0].document).legend.visible === true);
  assert.equal(JSON.parse(shown.slides[0].charts[0].document).legend.visible, true);
  assert.equal(set.shapes, shapeLines());

  // Each add gets an identifier of its own, whether the adds share one call
  // or come one call after another.
  const noted = await ok("create_chart", {
    ...bars, index: 1, x: 20, y: 20, w: 400, h: 300,
    annotations: [{ kind: "horizontalLine", value: 9, label: "Floor" }, { kind: "horizontalLine", value: 13, label: "Target" }],
    text_boxes: [{ text: "One", leftXPercentage: 0.1, topYPercentage: 0.1 }, { text: "Two", leftXPercentage: 0.5, topYPercentage: 0.1 }],
  });
  const more = { chart_ref: noted.chart_ref };
  await ok("manage_annotations", { ...more, action: "add", kind: "horizontalLine", value: 5, label: "Low" });
  await ok("manage_text_boxes", { ...more, action: "add", text: "Three", leftXPercentage: 0.2, topYPercentage: 0.5 });
  await ok("manage_axis_breaks", { ...more, action: "add", domainStart: 1, domainEnd: 2 });
  await ok("manage_axis_breaks", { ...more, action: "add", domainStart: 3, domainEnd: 4 });
  const lines = (await ok("manage_annotations", { ...more, action: "list" })).steps[0].result.annotations;
  assert.deepEqual(lines.map((a) => a.kind), ["horizontalLine", "horizontalLine", "horizontalLine"]);
  assert.equal(new Set(lines.map((a) => a.id)).size, 3);
  const boxes = (await ok("manage_text_boxes", { ...more, action: "list" })).steps[0].result;
  assert.equal(new Set(JSON.stringify(boxes).match(/textbox-[0-9a-f]{8}/g)).size, 3, JSON.stringify(boxes));
  const stored = (await ok("get_chart_data", more)).chart_data;
  assert.equal(new Set(JSON.stringify(stored.axes).match(/break-[0-9a-f]{8}/g)).size, 2);

  // Series an edit adds come in colours of their own; the first keeps its.
  const first = (await ok("get_chart_state", more)).colors[0];
  await ok("edit_chart", { ...more, categories: bars.categories, series: [bars.series[0], { name: "2026", values: [12, 15, 9] }, { name: "2027", values: [13, 16, 10] }] });
  const colours = (await ok("get_chart_state", more)).colors;
  assert.equal(colours.length, 3);
  assert.equal(colours[0], first);
  assert.equal(new Set(colours).size, 3, JSON.stringify(colours));

  // A title of two lines reads back as two lines.
  await ok("edit_chart", { ...more, title: "Revenue\nby region" });
  assert.equal((await ok("get_chart_state", more)).title, "Revenue\nby region");

  // The chart the user has in the overlay is named as the chart tools name it.
  await ok("select", { index: 1, shape_ids: [noted.shape_id] });
  let picked;
  for (let i = 0; i < 100 && !picked?.overlay?.chart_ref; i++) {
    if (i) await new Promise((r) => setTimeout(r, 20));
    picked = await ok("get_selection");
  }
  assert.equal(picked.overlay.chart_ref, noted.chart_ref, JSON.stringify(picked));
  assert.deepEqual(picked.overlay.chart_refs, [noted.chart_ref]);
  assert.deepEqual((await ok("get_chart_state", { chart_ref: picked.overlay.chart_ref })).series.length, 3);
  await ok("close_presentation", { discard: true });
});

// The time of calls through the whole chain, printed for the record (tests
// do not judge times): chart tools that write and the reads, on a slide of
// two charts as in the agent's job, and the listing of a deck of 17 charts.
test("medians of chart tool calls and reads through the whole chain", { skip }, async () => {
  await ok("new_presentation");
  const spent = {};
  const timed = async (name, args, label = name) => {
    const t0 = performance.now();
    const answer = await ok(name, args);
    (spent[label] ??= []).push(performance.now() - t0);
    return answer;
  };
  const pair = [];
  for (const x of [20, 480]) pair.push((await timed("create_chart", { ...bars, index: 1, x, y: 120, w: 440, h: 300 })).chart_ref);
  for (let i = 0; i < 15; i++) {
    await timed("edit_chart", { chart_ref: pair[0], title: "Take " + i });
    await timed("manage_annotations", { chart_ref: pair[1], action: i % 2 ? "clear" : "add", kind: "horizontalLine", value: 9 });
    await timed("get_chart_data", { chart_ref: pair[0] });
    await timed("get_chart_state", { chart_ref: pair[0] });
    await timed("list_charts", {});
  }
  assert.equal((await ok("get_chart_state", { chart_ref: pair[0] })).title, "Take 14");
  // Fifteen more charts, each on a slide of its own.
  for (let i = 0; i < 15; i++) {
    const slide = await ok("add_slide", { layout: "Title Only", title: "Chart " + i });
    await timed("create_chart", { ...bars, slide_id: slide.slide_id });
  }
  for (let i = 0; i < 15; i++) await timed("list_charts", {}, "list_charts of 17");
  assert.equal(deck().slides.reduce((n, sl) => n + sl.charts.length, 0), 17);
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log("main-path medians: " + Object.entries(spent).map(([k, v]) => `${k} ${median(v).toFixed(1)} ms (${v.length})`).join(", "));
  await ok("close_presentation", { discard: true });
});
