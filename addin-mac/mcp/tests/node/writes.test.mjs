// The chart tools that change a chart, called by an agent through the SDK
// client against the simulated PowerPoint (the real bridge library and
// helper): what an answer says was applied is what the slide draws, a
// refusal says why and leaves the slide as it was, and the user's undo takes
// an applied change back. Runs when PLV_SIM names the simulator and
// PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { textOf } from "./helpers.mjs";
import { countNear, decodePng, sameShare, signedInChain } from "./chain.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");

let chain, undoMark;

before(async () => {
  if (skip) return;
  chain = await signedInChain(SIM, HELPER, "plv-writes", (home) => {
    undoMark = path.join(home.home, "undo");
    return ["cat chart.txt", `wait-file 300000 ${undoMark}`, "undo", "undo-steps"];
  });
});

after(async () => {
  if (skip) return;
  await chain?.close();
});

async function call(name, args) {
  const result = await chain.client.callTool({ name, arguments: args });
  return { error: result.isError, text: textOf(result), result };
}

async function picture() {
  const { error, text, result } = await call("render_slide", { index: 1, width: 1280 });
  assert.equal(error, false, text);
  return decodePng(Buffer.from(result.content.find((c) => c.type === "image").data, "base64"));
}

async function documentOf(ref) {
  const { error, text } = await call("get_chart_data", { chart_ref: ref });
  assert.equal(error, false, text);
  return JSON.parse(text).chart_data;
}

const whole = { x: 0, y: 0, w: 1280, h: 720 };
// The colour the accepted calls give, written without its "#"; no colour of
// the house palette is near it.
const GREEN = [0x00, 0xa0, 0x40];

// A colour given as a name (or in any form but six hexadecimal digits) drew
// the bars, lines or texts in no paint at all while the answer said
// "applied": the bars vanished from the slide.
test("a colour that is no colour is refused with the reason and the slide stays as it was", { skip }, async () => {
  const made = await call("create_chart", { type: "line", title: "Visits", categories: ["Jan", "Feb", "Mar"], series: [{ name: "Web", values: [3, 5, 4] }, { name: "Shop", values: [2, 1, 3] }] });
  assert.equal(made.error, false, made.text);
  const ref = JSON.parse(made.text).chart_ref;
  const bars = await call("create_chart", { type: "clusteredBar", categories: ["A", "B"], series: [{ name: "S", values: [1, 2] }], colors: ["blue"] });
  assert.deepEqual([bars.error, bars.text], [true, 'chart_op_refused: "blue" is not a colour; give colours as #RRGGBB, such as #1F4E79. (nothing changed)']);
  const before = await documentOf(ref);
  const shown = await picture();
  const calls = [
    ["edit_chart", { colors: ["#1F4E79", "red"] }, "red"],
    ["edit_chart", { series: [{ name: "Web", values: [1, 2, 3], color: "rgb(0,0,255)" }] }, "rgb(0,0,255)"],
    ["style_series", { series: [{ index: 0, color: "blue" }] }, "blue"],
    ["style_series", { series: [{ index: 1, categoryColors: [{ categoryIndex: 0, color: "#FFF" }] }] }, "#FFF"],
    ["configure_axes", { axes: [{ axis: "primaryRange", axisLineColor: "grey" }] }, "grey"],
    ["apply_house_style", { title: { fontColor: "black" } }, "black"],
    ["manage_annotations", { action: "add", kind: "horizontalLine", value: 2, color: "orange" }, "orange"],
    ["manage_text_boxes", { action: "add", text: "Note", backgroundColor: "pink" }, "pink"],
    ["apply_chart_ops", { ops: [{ tool: "edit_chart", args: { title: "New" } }, { tool: "style_series", args: { series: [{ index: 0, color: "teal" }] } }] }, "teal"],
  ];
  for (const [tool, args, colour] of calls) {
    const answer = await call(tool, { chart_ref: ref, ...args });
    assert.equal(answer.error, true, `${tool} ${JSON.stringify(args)}: ${answer.text}`);
    assert.match(answer.text, /^chart_op_refused: /, tool);
    assert.ok(answer.text.includes(`"${colour}" is not a colour; give colours as #RRGGBB`), `${tool}: ${answer.text}`);
    assert.match(answer.text, /\(nothing changed\)$/, tool);
  }
  assert.deepEqual(await documentOf(ref), before);
  assert.equal(sameShare(await picture(), shown, 0), 1, "a refused colour changed the slide");
  // The same colour as six digits without "#" is a colour: it is drawn.
  const lines = await call("edit_chart", { chart_ref: ref, colors: ["00a040", "#2E75B6"] });
  assert.equal(lines.error, false, lines.text);
  assert.equal(JSON.parse(lines.text).status, "applied");
  assert.deepEqual((await documentOf(ref)).legend.colors, ["#00A040", "#2E75B6"]);
  assert.equal(countNear(shown, whole, GREEN), 0);
  const drawn = await picture();
  assert.ok(countNear(drawn, whole, GREEN) > 100, "the green line is not on the slide");
  // The user's undo takes the colour back, on the slide as in the document.
  fs.writeFileSync(undoMark, "");
  await chain.sim.until("undo-steps ");
  assert.match(chain.sim.output(), /^undo pass done$/m, chain.sim.output().slice(-1500));
  assert.deepEqual(await documentOf(ref), before);
  assert.equal(countNear(await picture(), whole, GREEN), 0, "the undone colour is still drawn");
});

// Naming one chart twice linked it with itself: the answer listed two charts
// sharing a scale, and the chart left the link it had with another.
test("link_scale refuses a chart named twice and keeps the link that stands", { skip }, async () => {
  const refs = [];
  for (const [i, values] of [[1, 2], [3, 40]].entries()) {
    const made = await call("create_chart", { type: "clusteredBar", title: `Link ${i}`, categories: ["A", "B"], series: [{ name: "S", values }] });
    assert.equal(made.error, false, made.text);
    refs.push(JSON.parse(made.text).chart_ref);
  }
  const linked = await call("link_scale", { chart_refs: refs });
  assert.equal(linked.error, false, linked.text);
  const id = JSON.parse(linked.text).link_id;
  const twice = await call("link_scale", { chart_refs: [refs[0], refs[0]] });
  assert.deepEqual([twice.error, twice.text], [true, `invalid_args: chart_refs names ${refs[0]} twice; give two or more different charts to share one scale`]);
  for (const ref of refs) assert.equal((await documentOf(ref)).scaleLink?.id, id, ref);
  const state = JSON.parse((await call("get_chart_state", { chart_ref: refs[0] })).text);
  assert.equal(state.axes.find((a) => a.side === "left").max, 40);
});

// A batch edits the chart it names: a step whose own chart_ref named another
// chart was applied to the batch's chart, and the answer said both steps
// were done.
test("apply_chart_ops refuses a step naming another chart and changes neither", { skip }, async () => {
  const refs = [];
  for (const title of ["First", "Second"]) {
    const made = await call("create_chart", { type: "clusteredBar", title, categories: ["A", "B"], series: [{ name: "S", values: [1, 2] }] });
    assert.equal(made.error, false, made.text);
    refs.push(JSON.parse(made.text).chart_ref);
  }
  const before = await Promise.all(refs.map(documentOf));
  const batch = await call("apply_chart_ops", { chart_ref: refs[0], ops: [
    { tool: "edit_chart", args: { title: "Both" } },
    { tool: "edit_chart", args: { chart_ref: refs[1], title: "Meant for the second" } },
  ] });
  assert.deepEqual([batch.error, batch.text], [true,
    `invalid_args: ops[1] (edit_chart): chart_ref ${refs[1]} is not the batch's chart ${refs[0]}; a batch edits one chart, so give each chart its own call`]);
  assert.deepEqual(await Promise.all(refs.map(documentOf)), before);
  // A step naming the batch's own chart is its step.
  const own = await call("apply_chart_ops", { chart_ref: refs[1], ops: [{ tool: "edit_chart", args: { chart_ref: refs[1], title: "Second, retitled" } }] });
  assert.equal(own.error, false, own.text);
  const titles = await Promise.all(refs.map(async (ref) => JSON.parse((await call("get_chart_state", { chart_ref: ref })).text).title));
  assert.deepEqual(titles, ["First", "Second, retitled"]);
});
