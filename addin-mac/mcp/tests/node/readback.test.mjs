// What an agent reads back is what the slide shows, element by element:
// every sample chart and a chart of every kind stand on the simulated
// PowerPoint's slide (the real bridge library and helper drew them), and
// get_chart_state is held to the shapes PowerPoint keeps in its deck:
// titles, the legend's entries (texts, order, colours, series), the axes,
// data labels, totals, arrows and level lines, text boxes and the labels at
// the lines' ends. Again after edits by the tools and after the user's undo
// and redo. Runs when PLV_SIM names the simulator and PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { addinFolder, textOf } from "./helpers.mjs";
import { decodePng, signedInChain } from "./chain.mjs";
import { EXAMPLES, SAMPLES, chartShapes, mismatches } from "./slide.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");
// Charts that draw no mark of any series: three kinds whose value cells
// are all blank, and a line chart whose lines hold one point each.
const BLANK = [["stacked-bar-revenue", "blank"], ["line-users", "blank"], ["pie-costs", "blank"], ["line-users", "one point"]];

let chain, s, sim, client, folder;
// The marks of the user's undo and redo: the script waits for each file.
let undoMark, redoMark;
// The mark of the user's hiding a scatter chart's group of points.
let hideMark;
// The mark of the user's edits of a stacked chart in the overlay.
let handsMark;
// The marks of the user's and then the agent's renaming of series.
let namesMark;
// The mark of the user's changes of a combination chart from its card.
let cardsMark;

before(async () => {
  if (skip) return;
  chain = await signedInChain(SIM, HELPER, "plv-readback", (home) => {
    undoMark = path.join(home.home, "undo");
    redoMark = path.join(home.home, "redo");
    hideMark = path.join(home.home, "hide");
    handsMark = path.join(home.home, "hands");
    namesMark = path.join(home.home, "names");
    cardsMark = path.join(home.home, "cards");
    const targets = path.join(addinFolder(home.home), "targets.txt");
    const until = (name) => `wait-in 20000 1 ${targets} -- ${name}`;
    // Stores of two regions: the chart draws the North and South groups.
    const regions = JSON.parse(fs.readFileSync(path.join(EXAMPLES, "scatter-stores.json"), "utf8"));
    regions.seriesData = [["", "Floor area", "Sales", "Size", "Group"], ["Store A", 12, 3.1, 1, "North"], ["Store B", 18, 4.6, 1, "South"],
      ["Store C", 31, 7.9, 1, "North"], ["Store D", 25, 5.5, 1, "South"]];
    regions.legend.colors = ["#2E75B6", "#C00000"];
    fs.writeFileSync(path.join(home.home, "regions.json"), JSON.stringify(regions));
    // The charts without marks: the names kept, every value cell blank but
    // the first where a line keeps one point.
    for (const [i, [name, how]] of BLANK.entries()) {
      const chart = JSON.parse(fs.readFileSync(path.join(EXAMPLES, name + ".json"), "utf8"));
      const kept = how === "one point" ? 1 : 0;
      chart.seriesData = chart.seriesData.map((row, r) => (r === 0 ? row : row.map((cell, c) => (c <= kept ? cell : null))));
      fs.writeFileSync(path.join(home.home, `blank-${i}.json`), JSON.stringify(chart));
    }
    return [
      ...SAMPLES.flatMap((name, i) => [
        `place e${i} ${20 + 10 * i} ${20 + 5 * i} ${path.join(EXAMPLES, name + ".json")}`,
        `select-until 30000 -- "ev":"load","chart":"e${i}"`,
      ]),
      ...BLANK.flatMap((_, i) => [
        `place nv${i} ${300 + 10 * i} ${200 + 5 * i} ${path.join(home.home, `blank-${i}.json`)}`,
        `select-until 30000 -- "ev":"load","chart":"nv${i}"`,
      ]),
      "cat chart.txt",
      `wait-file 300000 ${undoMark}`,
      "undo",
      `wait-file 300000 ${redoMark}`,
      "redo",
      // On a slide of its own, the user unticks the South group's Visible
      // box in the card's Manage Series panel.
      `wait-file 300000 ${hideMark}`,
      "new-slide",
      `place sc 100 80 ${path.join(home.home, "regions.json")}`,
      'select-until 30000 -- "ev":"load","chart":"sc"',
      "click sc plotArea",
      "wait 80",
      "tap card-generalChart.seriesVisibility",
      "wait 100",
      "tap pop-generalChart.seriesVisibility.visible.1",
      'wait-log 10000 "ev":"commit","what":"popup"',
      "cat hidden-group",
      // And then the North group's: no point is left on the slide.
      `wait-file 300000 ${hideMark}-all`,
      "key 53",
      "key 53",
      "click sc plotArea",
      "wait 80",
      "tap card-generalChart.seriesVisibility",
      "wait 100",
      "tap pop-generalChart.seriesVisibility.visible.0",
      'wait-log 10000 "ev":"commit","what":"popup"',
      "cat hidden-groups",
      // On a slide of its own, the user's hands on a stacked chart: the
      // title shown from the chart's menu and typed anew in place, the
      // first total's number format picked from its card, the second total
      // deleted and one bar given a colour of its own.
      `wait-file 300000 ${handsMark}`,
      "new-slide",
      `place ue 100 80 ${path.join(EXAMPLES, "stacked-bar-revenue.json")}`,
      'select-until 30000 -- "ev":"load","chart":"ue"',
      "key 53", "key 53", "click ue center",
      "key 53", "right-click ue inside-top-right", until("pop-menu-Show_main_title"),
      "tap pop-menu-Show_main_title", 'wait-log 20000 "ev":"commit","what":"popup"',
      "key 53", "double-click ue title", "wait-tick 20000", "type Revenue by quarter", "wait-tick 20000",
      "end-text Revenue by quarter", 'wait-log 20000 "ev":"commit","what":"text_edit"',
      "key 53", "click ue totalLabel-0", until("card-numberFormat.format"),
      "press\ttotalLabel-0\tnumberFormat.format\tchoice\t3", 'wait-log 20000 "ev":"commit","what":"press"',
      "key 53", "click ue totalLabel-1", "key 51", 'wait-log 20000 "ev":"commit"',
      "key 53", "click ue segment-0-1", "press\tsegment-0-1\tfillAndStroke.fillColor\tchoice\t12",
      'wait-log 20000 "ev":"commit","what":"press"',
      "key 53", "key 53",
      "cat hands",
      // On a slide of its own, the user double-clicks a legend entry's text
      // (a legend text is its series' name and not edited in place), then
      // renames two series in the chart's data sheet: the first by the test
      // macro's edit as it opens, the last typed into its cell.
      `wait-file 300000 ${namesMark}`,
      "new-slide",
      `place nm 100 80 ${path.join(EXAMPLES, "stacked-bar-revenue.json")}`,
      'select-until 30000 -- "ev":"load","chart":"nm"',
      "key 53", "key 53", "click nm center", "wait 80",
      "double-click nm legendText-0", "wait 300",
      "key 53", "key 53", "click nm center", "wait 80",
      "test-export sheet\t0\t1\tPartners",
      "panel-edit 0 3 Online",
      "panel-close",
      "key 53", "key 53",
      "cat names",
      // After the agent renames the third, the user opens the sheet again.
      `wait-file 300000 ${namesMark}-agent`,
      "click nm center", "wait 80",
      "test-export sheet\t0\t0\t-",
      "panel",
      "panel-close",
      "key 53", "key 53",
      "cat names-agent",
      // On a slide of its own, the user picks a number format for the right
      // axis of a combination chart from its card, then reverses the
      // legend and lays it out in a row from the legend's card.
      `wait-file 300000 ${cardsMark}`,
      "new-slide",
      `place cd 100 80 ${path.join(EXAMPLES, "combo-orders.json")}`,
      'select-until 30000 -- "ev":"load","chart":"cd"',
      "cat cards-placed",
      `wait-file 300000 ${cardsMark}-go`,
      "key 53", "key 53", "click cd center", "wait 80",
      "click cd axisLabel-right-2", until("card-numberFormat.format"),
      "press\taxisLabel-right-2\tnumberFormat.format\tchoice\t3", 'wait-log 20000 "ev":"commit","what":"press"',
      "key 53", "click cd legendText-1", until("card-legend.reverseOrder"),
      "tap card-legend.reverseOrder", 'wait-log 20000 "ev":"commit"',
      "tap card-legend.orientation.horizontal", 'wait-log 20000 "ev":"commit"',
      "key 53", "key 53",
      "cat cards",
    ];
  });
  ({ s, folder, sim, client } = chain);
});

after(async () => {
  if (skip) return;
  await chain?.close();
});

async function ok(name, args) {
  const result = await client.callTool({ name, arguments: args });
  const text = textOf(result);
  assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${text}\n${sim.output().slice(-2000)}`);
  return JSON.parse(text);
}

// The chart's shapes on the slide, as PowerPoint holds them.
function slideShapes(id) {
  return chartShapes(folder, id);
}

// The charts of every kind, made by the agent: three series over four
// categories (a pie's one series is its slices; a scatter chart's series
// are the points' x, y and, for bubbles, size).
const KINDS = ["stackedBar", "stackedBar100", "clusteredBar", "combo", "waterfall", "barMekko", "mekko", "line", "stackedArea", "stackedArea100", "pie", "donut", "scatter", "bubble"];
const made = {};

function kindArgs(type, i) {
  const rows = [{ name: "North", values: [40, 45, 51, 58] }, { name: "South", values: [31, 29, 34, 37] }, { name: "West", values: [18, 22, 25, 27] }];
  return {
    type,
    title: `A ${type} chart`,
    categories: ["Q1", "Q2", "Q3", "Q4"],
    series: rows.slice(0, { pie: 1, donut: 1, scatter: 2 }[type] ?? 3),
    x: 20 + 8 * i,
    y: 60 + 4 * i,
    w: 480,
    h: 270,
  };
}

test("get_chart_state reads back what every sample chart and every kind shows", { skip }, async () => {
  for (const [i, type] of KINDS.entries()) made[type] = (await ok("create_chart", kindArgs(type, i))).chart_ref;
  const wrong = [];
  const charts = [...SAMPLES.map((name, i) => [name, `e${i}`]), ...KINDS.map((type) => [type, made[type].slice(7)])];
  for (const [name, id] of charts) {
    const ref = "pptcom:" + id;
    wrong.push(...mismatches(name, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
    // The legend shown as well, where the chart hides it; a chart whose
    // lines are labelled at their ends draws none, and the call says so.
    const legend = await client.callTool({ name: "set_chart_furniture", arguments: { chart_ref: ref, legend: true } });
    if (legend.isError && !/^chart_op_refused: set_chart_furniture: the chart labels its lines at their ends/.test(textOf(legend))) wrong.push(`${name} legend: ${textOf(legend)}`);
    // A legend area asked of set_layout is refused alike, the chart as it was.
    const area = await client.callTool({ name: "set_layout", arguments: { chart_ref: ref, legendArea: "left" } });
    if (legend.isError !== area.isError) wrong.push(`${name} legend area: ${area.isError ? textOf(area) : "applied"} where the legend was ${legend.isError ? "refused" : "applied"}`);
    if (area.isError && !/^chart_op_refused: set_layout: the chart labels its lines at their ends/.test(textOf(area))) wrong.push(`${name} legend area: ${textOf(area)}`);
    if (legend.isError && (await ok("get_chart_state", { chart_ref: ref })).directLabels.length === 0) wrong.push(`${name}: the legend was refused on a chart without direct labels`);
    if (legend.isError) {
      // What the refusal offers draws the legend.
      await ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: { path: "directLabels.visible", value: false } }] });
      assert.equal((await ok("set_chart_furniture", { chart_ref: ref, legend: true })).status, "applied");
      if ((await ok("get_chart_state", { chart_ref: ref })).legend.entries.length === 0) wrong.push(`${name}: no legend after the direct labels went`);
    }
    wrong.push(...mismatches(`${name} with its legend`, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
    // And with its data labels, where the chart hides them.
    await ok("set_chart_furniture", { chart_ref: ref, dataLabels: true });
    const state = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`${name} with its data labels`, state, slideShapes(id)));
    // The picture and what is read of it, for a person to look at.
    const png = path.join(s.home, `${name}.png`);
    await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
    assert.ok(decodePng(fs.readFileSync(png)).width > 0);
    if (process.env.PLV_KEEP_PNG) {
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-${name}.png`));
      fs.writeFileSync(path.join(process.env.PLV_KEEP_PNG, `readback-${name}.json`), JSON.stringify(state, null, 1));
    }
  }
  assert.deepEqual(wrong, []);
});

// A label part asked of every kind is applied only where the slide then
// shows it: labels that read otherwise than with the values alone. Where the kind draws no such part the call is refused, the slide
// as it was; a line's points, say, are labelled with their values alone.
test("a data label part is applied where every kind draws it and refused where it does not", { skip }, async () => {
  const wrong = [];
  const refusedKinds = [];
  for (const [i, type] of KINDS.entries()) {
    const ref = (await ok("create_chart", { ...kindArgs(type, i), title: `Parts: ${type}` })).chart_ref;
    const id = ref.slice(7);
    await ok("set_chart_furniture", { chart_ref: ref, dataLabels: true });
    // The labels with the values alone (a scatter chart's refuse the part).
    const absolute = { name: "set_chart_furniture", arguments: { chart_ref: ref, dataLabelParts: ["absolute"] } };
    await client.callTool(absolute);
    const values = (await ok("get_chart_state", { chart_ref: ref })).dataLabels.map((l) => l.label);
    for (const part of ["percentage", "text"]) {
      const before = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
      const asked = await client.callTool({ name: "set_chart_furniture", arguments: { chart_ref: ref, dataLabelParts: [part] } });
      if (asked.isError) {
        if (!/^chart_op_refused: set_chart_furniture: /.test(textOf(asked))) wrong.push(`${type} ${part}: ${textOf(asked)}`);
        await ok("list_charts", {});
        if (fs.readFileSync(path.join(folder, "deck.txt"), "utf8") !== before) wrong.push(`${type} ${part}: refused, and the slide changed`);
        refusedKinds.push(`${type} ${part}`);
        continue;
      }
      const state = await ok("get_chart_state", { chart_ref: ref });
      wrong.push(...mismatches(`${type} with ${part} labels`, state, slideShapes(id)));
      const read = state.dataLabels.map((l) => l.label).sort();
      if (JSON.stringify(read) === JSON.stringify([...values].sort())) wrong.push(`${type} ${part}: applied, and its labels still read ${JSON.stringify(values)}`);
      await client.callTool(absolute);
    }
  }
  // Lines and points draw neither part, and a grid without cell texts no text.
  for (const kind of ["line percentage", "scatter percentage", "bubble text", "stackedBar text"]) {
    if (!refusedKinds.includes(kind)) wrong.push(`${kind}: applied`);
  }
  assert.deepEqual(wrong, []);
});

// A legend switched on by its property stands on the slide only where the
// chart has room for it: the labels at the lines' ends take its place, and
// a chart whose series are all hidden lists nothing. The agent reads it
// visible exactly where it is drawn, on every sample chart and every kind.
test("get_chart_state reads the legend visible only where the slide draws it", { skip }, async () => {
  const wrong = [];
  const set = (path, value) => ({ tool: "set_property", args: { path, value } });
  const charts = [...SAMPLES.map((name, i) => [name, `e${i}`]), ...KINDS.map((type) => [type, made[type].slice(7)])];
  for (const [name, id] of charts) {
    const ref = "pptcom:" + id;
    const before = await ok("get_chart_state", { chart_ref: ref });
    await ok("apply_chart_ops", { chart_ref: ref, ops: [set("legend.visible", true), set("directLabels.visible", true)] });
    wrong.push(...mismatches(`${name} with its legend and end labels on`, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
    await ok("apply_chart_ops", { chart_ref: ref, ops: [set("directLabels.visible", false)] });
    const listed = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`${name} with its legend on`, listed, slideShapes(id)));
    if (!listed.legend.visible) wrong.push(`${name}: no legend drawn with the end labels off`);
    // Every series hidden: a scatter chart's rows are points, hidden by
    // group; a pie's rows are the slices of its one series.
    const hide = (visible) => ({
      chart_ref: ref,
      series:
        before.chartType === "scatter"
          ? [...new Set(before.series.map((one) => one.values.at(-1)))].map((group) => ({ name: group, visible }))
          : before.chartType === "pie"
            ? [{ index: 0, visible }]
            : before.series.map((_, index) => ({ index, visible })),
    });
    await ok("style_series", hide(false));
    const none = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`${name} with every series hidden`, none, slideShapes(id)));
    if (none.legend.visible && none.series.every((one) => one.drawnAs === null)) wrong.push(`${name}: the legend reads visible with every series hidden`);
    await ok("style_series", hide(true));
    wrong.push(...mismatches(`${name} with its series shown again`, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
  }
  assert.deepEqual(wrong, []);
});

// The edits an agent makes, each read back as the slide then shows it, and
// the user's undo of the last one and redo of it.
test("get_chart_state reads back what the slide shows after edits, undo and redo", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("stacked-bar-growth")}`;
  const ref = "pptcom:" + id;
  const edits = [
    ["style_series", { series: [{ name: "Software", color: "#C00000" }, { name: "Services", rename: "Support" }] }],
    ["set_chart_furniture", { legendReverseOrder: false, legendPosition: "topLeft" }],
    ["set_chart_furniture", { dataLabels: true, totals: false }],
    ["configure_axes", { axes: [{ axis: "left", title: "Revenue ($m)", titleVisible: true, gridlines: true, min: 10, max: 130 }] }],
    ["manage_text_boxes", { action: "add", text: "Best year yet" }],
    ["edit_chart", { title: "Revenue & growth by business line, every year from 2020 to 2024, in millions of dollars, as booked", subtitle: "All regions", footnote: "Source: <ledger>" }],
    ["manage_annotations", { action: "add", kind: "cagr", id: "g2", startCategory: "2021", endCategory: "2023" }],
    ["manage_annotations", { action: "add", kind: "horizontalLine", id: "L3", value: 80, labelVisible: true }],
    ["format_numbers", { target: "all", prefix: "$", decimals: 1 }],
    ["style_series", { series: [{ name: "Hardware", visible: false }] }],
  ];
  const wrong = [];
  const readBack = async (what) => wrong.push(...mismatches(what, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
  for (const [tool, args] of edits) {
    assert.equal((await ok(tool, { chart_ref: ref, ...args })).status, "applied", tool);
    await readBack(`after ${tool} ${JSON.stringify(args)}`);
  }
  const state = await ok("get_chart_state", { chart_ref: ref });
  assert.deepEqual(state.legend.entries.map((e) => [e.text, e.color]), [["Software", "#C00000"], ["Support", "#9DC3E6"]]);
  // PowerPoint writes its deck out at the next operation the add-in asks of it.
  const deckAfter = async (mark, line) => {
    fs.writeFileSync(mark, "");
    await sim.until(line);
    await ok("list_charts", {});
  };
  const before = fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
  await deckAfter(undoMark, "undo pass done");
  assert.ok(fs.readFileSync(path.join(folder, "deck.txt"), "utf8") !== before, "the undo changed nothing on the slide");
  await readBack("after the user's undo");
  // The series the last edit hid is back, in the legend and in the series.
  const hardware = async () => {
    const read = await ok("get_chart_state", { chart_ref: ref });
    return [read.legend.entries.some((e) => e.text === "Hardware"), read.series.find((one) => one.name === "Hardware")?.hidden ?? false];
  };
  assert.deepEqual(await hardware(), [true, false]);
  await deckAfter(redoMark, "redo pass done");
  await readBack("after the user's redo");
  assert.deepEqual(await hardware(), [false, true]);
  if (process.env.PLV_KEEP_PNG) {
    const png = path.join(process.env.PLV_KEEP_PNG, "readback-edited.png");
    await ok("export_chart_png", { chart_ref: ref, file_path: path.join(s.home, "edited.png"), scale_factor: 1 });
    fs.copyFileSync(path.join(s.home, "edited.png"), png);
    fs.writeFileSync(png.replace(/png$/, "json"), JSON.stringify(await ok("get_chart_state", { chart_ref: ref }), null, 1));
  }
  assert.deepEqual(wrong, []);
});

// A bar picked out in a colour of its own reads back in that colour, on
// every kind that draws bars, and the others of its series in the series'
// colour: an agent that colours one bar can tell it took. A series added
// without a colour reads back the palette's colour it is drawn in.
// A scatter chart's group the user hides from the card is read back as
// hidden, its points drawn as nothing, and the other group's as points; so
// are both groups once both are hidden.
test("get_chart_state reads back a scatter chart's group the user hid", { skip }, async () => {
  fs.writeFileSync(hideMark, "");
  await sim.until("cat hidden-group end");
  await ok("list_charts", {});
  const state = await ok("get_chart_state", { chart_ref: "pptcom:sc" });
  const shapes = slideShapes("sc");
  assert.deepEqual(mismatches("the hidden group", state, shapes), []);
  assert.deepEqual(
    state.series.map((one) => [one.name, one.hidden ?? false, one.drawnAs]),
    [["Store A", false, "point"], ["Store B", true, null], ["Store C", false, "point"], ["Store D", true, null]],
  );
  assert.deepEqual(shapes.filter((one) => one.name.startsWith("point-")).map((one) => one.fill), ["#2E75B6", "#2E75B6"]);
  // With both groups hidden the chart draws no point at all.
  fs.writeFileSync(`${hideMark}-all`, "");
  await sim.until("cat hidden-groups end");
  await ok("list_charts", {});
  const none = await ok("get_chart_state", { chart_ref: "pptcom:sc" });
  assert.deepEqual(slideShapes("sc").filter((one) => one.name.startsWith("point-")), []);
  assert.deepEqual(mismatches("both groups hidden", none, slideShapes("sc")), []);
  assert.deepEqual(none.series.map((one) => [one.hidden ?? false, one.drawnAs]), [[true, null], [true, null], [true, null], [true, null]]);
});

// A chart whose series hold no values yet, or whose lines hold one point
// each, draws its axes and legend and no mark of any series: an agent
// reads every series as drawn as nothing.
test("get_chart_state reads back a chart without values as drawing no series", { skip }, async () => {
  for (const [i, [sample, how]] of BLANK.entries()) {
    const name = `${sample}, ${how}`;
    const state = await ok("get_chart_state", { chart_ref: `pptcom:nv${i}` });
    const shapes = slideShapes(`nv${i}`);
    // The chart stands on the slide (a bar or line chart with its legend
    // naming the series), and no mark of a series does.
    assert.ok(shapes.some((one) => one.name === "title" || /^legendText-/.test(one.name)), name);
    assert.deepEqual(shapes.filter((one) => /^(segments?|line|area|areaLine|slice)-/.test(one.name)).map((one) => one.name), [], name);
    assert.deepEqual(state.series.map((one) => [one.name, one.drawnAs, one.axis]), state.series.map((one) => [one.name, null, null]), name);
    assert.deepEqual(mismatches(name, state, shapes).filter((w) => !/names a series drawn nowhere/.test(w)), [], name);
  }
});

// What the user changed by hand in the overlay is what an agent reads; and
// what the agent then changes is what the slide shows.
test("get_chart_state reads back the user's edits in the overlay, and the slide shows the agent's", { skip }, async () => {
  fs.writeFileSync(handsMark, "");
  await sim.until("cat hands end");
  const state = await ok("get_chart_state", { chart_ref: "pptcom:ue" });
  assert.deepEqual(mismatches("the user's edits", state, slideShapes("ue")), []);
  assert.equal(state.title, "Revenue by quarter");
  // The format picked from the card is the totals' format: every total but
  // the deleted one, which is read no more, reads it.
  assert.deepEqual(state.totals.map((t) => [t.category, t.label]), [["Q1", "91.0"], ["Q3", "110.0"], ["Q4", "122.0"]]);
  assert.deepEqual(state.series[1].pointColors, [{ category: "Q1", color: "#1E90FF" }]);
  // The agent's edits, read back and drawn.
  await ok("format_numbers", { chart_ref: "pptcom:ue", target: "totals", decimals: 2 });
  await ok("edit_chart", { chart_ref: "pptcom:ue", title: "Revenue, four quarters" });
  const edited = await ok("get_chart_state", { chart_ref: "pptcom:ue" });
  const shapes = slideShapes("ue");
  assert.deepEqual(mismatches("the agent's edits", edited, shapes), []);
  assert.equal(shapes.find((one) => one.name === "title")?.text, "Revenue, four quarters");
  assert.deepEqual(shapes.filter((one) => /^totalLabel-/.test(one.name)).map((one) => one.text).sort(), ["110.00", "122.00", "91.00"]);
});

test("get_chart_state reads back the colours series and bars are drawn in", { skip }, async () => {
  const wrong = [];
  const kinds = ["clusteredBar", "stackedBar", "stackedBar100", "mekko", "barMekko", "waterfall", "combo", "line", "stackedArea", "pie"];
  for (const [i, type] of kinds.entries()) {
    const ref = (await ok("create_chart", { ...kindArgs(type, i), title: `Picked out: ${type}` })).chart_ref;
    const id = ref.slice(7);
    // Lines, areas and slices have no bars to pick out.
    const bars = !["line", "stackedArea", "pie"].includes(type);
    if (bars) {
      const edit = await client.callTool({
        name: "style_series",
        arguments: { chart_ref: ref, series: [{ name: "South", categoryColors: [{ category: "Q2", color: "#FF0000" }, { categoryIndex: 3, color: "#00B050" }] }] },
      });
      if (edit.isError) {
        wrong.push(`${type}: ${textOf(edit)}`);
        continue;
      }
    }
    const state = await ok("get_chart_state", { chart_ref: ref });
    // A waterfall's last column is its total, drawn in the total's colour.
    const picked = [{ category: "Q2", color: "#FF0000" }, { category: "Q4", color: "#00B050" }];
    const south = state.series.find((one) => one.name === "South");
    assert.deepEqual(south?.pointColors, !bars ? undefined : type === "waterfall" ? picked.slice(0, 1) : picked, type);
    assert.equal(state.series.find((one) => one.name === "North")?.pointColors, undefined, type);
    wrong.push(...mismatches(`${type} picked out`, state, slideShapes(id)));
    // A series added without a colour of its own stands in the palette's.
    const document = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
    const width = document.seriesData[0].length;
    document.seriesData.push(["East", ...[12, 14, 16, 18].slice(0, width - 1)]);
    document.legend.colors = document.legend.colors.slice(0, document.seriesData.length - 2);
    await ok("set_chart_data", { chart_ref: ref, chart_data: document });
    const added = await ok("get_chart_state", { chart_ref: ref });
    assert.equal(typeof added.series.find((one) => one.name === "East").color, "string", type);
    wrong.push(...mismatches(`${type} with a series added`, added, slideShapes(id)));
  }
  assert.deepEqual(wrong, []);
});

// A combination chart whose value axes change sides reads each series
// against the side its axis now stands on: the bars' axis moved right takes
// the line's axis to the left.
test("get_chart_state reads back each series against its value axis after the axes change sides", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("combo-orders")}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const wrong = [];
  const sides = async () => Object.fromEntries((await ok("get_chart_state", { chart_ref: ref })).series.map((one) => [one.name, one.axis]));
  const before = await sides();
  for (const [axis, moveTo] of [["primaryRange", "right"], ["secondaryRange", "right"]]) {
    assert.equal((await ok("configure_axes", { chart_ref: ref, axes: [{ axis, moveTo }] })).status, "applied");
    wrong.push(...mismatches(`combo-orders with the ${axis} axis moved ${moveTo}`, await ok("get_chart_state", { chart_ref: ref }), slideShapes(id)));
    const flipped = Object.fromEntries(Object.entries(before).map(([name, side]) => [name, { left: "right", right: "left" }[side] ?? side]));
    assert.deepEqual(await sides(), axis === "primaryRange" ? flipped : before, `${axis} moved ${moveTo}`);
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});

// The stacked sample made another type loses its CAGR and difference
// arrows, as the answer says, and its plot keeps its size: the arrows,
// anchored on the stacks, squeezed a clustered plot into a strip whose
// value labels stood on one another.
test("a type change removes the arrows and the plot keeps its size", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("stacked-bar-growth")}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  // The sample as it ships, whatever the tests before made of it.
  const sample = JSON.parse(fs.readFileSync(path.join(EXAMPLES, "stacked-bar-growth.json"), "utf8"));
  await ok("set_chart_data", { chart_ref: ref, chart_data: sample });
  const wrong = [];
  const height = () => slideShapes(id).find((one) => one.name === "axisLine-left")?.h ?? 0;
  const before = height();
  assert.ok(before > 100, `the plot stands ${before} points high`);
  for (const type of ["clusteredBar", "line"]) {
    const answer = await ok("edit_chart", { chart_ref: ref, type });
    const note = answer.steps[0].result.note ?? "";
    if (!/a type change removes the arrows; "cagr-1" and "diff-1" were removed/.test(note)) wrong.push(`${type}: ${JSON.stringify(answer)}`);
    const state = await ok("get_chart_state", { chart_ref: ref });
    if (state.annotations.length > 0) wrong.push(`${type}: annotations read ${JSON.stringify(state.annotations)}`);
    wrong.push(...mismatches(`stacked-bar-growth made ${type}`, state, slideShapes(id)));
    if (height() < 0.8 * before) wrong.push(`${type}: the plot stands ${height()} points high, ${before} before`);
    // The value labels stand apart, each above the one before it.
    const ticks = slideShapes(id).filter((one) => /^axisLabel-left-\d+$/.test(one.name)).sort((a, b) => b.y - a.y);
    for (let k = 1; k < ticks.length; k++) if (ticks[k - 1].y - ticks[k].y < ticks[k].h) wrong.push(`${type}: ${ticks[k].name} stands on ${ticks[k - 1].name}`);
    if (process.env.PLV_KEEP_PNG) {
      const png = path.join(s.home, "typed.png");
      await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-growth-${type}.png`));
    }
    await ok("set_chart_data", { chart_ref: ref, chart_data: sample });
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});

// The combination sample made a clustered chart and then a line chart
// stands as the add-in's own chart type menu leaves it: the secondary axis
// its line stood on is switched off, so every line reads the left axis and
// no right axis is drawn, and the gridlines shown before are hidden.
test("a type change leaves the axes as the chart type menu does", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("combo-orders")}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const wrong = [];
  assert.equal((await ok("configure_axes", { chart_ref: ref, axis: "primaryRange", gridlines: true })).status, "applied");
  assert.ok((await ok("get_chart_state", { chart_ref: ref })).axes.some((a) => a.gridlines), "the gridlines are shown first");
  for (const type of ["clusteredBar", "line"]) {
    assert.equal((await ok("edit_chart", { chart_ref: ref, type })).status, "applied", type);
    const state = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`combo-orders made ${type}`, state, slideShapes(id)));
    if (state.axes.some((a) => a.side === "right")) wrong.push(`${type}: a right axis reads ${JSON.stringify(state.axes.find((a) => a.side === "right"))}`);
    if (state.axes.some((a) => a.gridlines)) wrong.push(`${type}: gridlines read on ${state.axes.filter((a) => a.gridlines).map((a) => a.side)}`);
    for (const one of state.series) if (one.drawnAs && one.axis !== "left") wrong.push(`${type}: ${one.name} reads the ${one.axis} axis`);
    if (process.env.PLV_KEEP_PNG) {
      const png = path.join(s.home, "retyped.png");
      await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-combo-orders-${type}.png`));
    }
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});

// An arrow added to clustered bars without naming a series stands on the
// bars of the first series, as the add-in's menu adds it, and the plot keeps
// its size: on the whole column, as high as its bars stacked, it squeezed the
// plot to make room.
test("an arrow added to clustered bars without a series keeps the plot's size", { skip }, async () => {
  const wrong = [];
  for (const [sample, setup] of [["clustered-bar-headcount", null], ["combo-orders", { combo: { barLayout: "clustered" } }]]) {
    const id = `e${SAMPLES.indexOf(sample)}`;
    const ref = "pptcom:" + id;
    const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
    if (setup) await ok("setup_chart_type", { chart_ref: ref, ...setup });
    const height = () => slideShapes(id).find((one) => one.name === "axisLine-left")?.h ?? 0;
    const before = height();
    const last = (await ok("get_chart_state", { chart_ref: ref })).categories.length - 1;
    for (const kind of ["cagr", "differenceArrow"]) {
      const added = await ok("manage_annotations", { chart_ref: ref, action: "add", kind, startCategory: 0, endCategory: last });
      assert.equal(added.status, "applied", `${sample} ${kind}`);
      const state = await ok("get_chart_state", { chart_ref: ref });
      wrong.push(...mismatches(`${sample} with a ${kind}`, state, slideShapes(id)));
      if (height() < 0.9 * before) wrong.push(`${sample} with a ${kind}: the plot stands ${height()} points high, ${before} before`);
      if (process.env.PLV_KEEP_PNG) {
        const png = path.join(s.home, "arrowed.png");
        await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
        fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-${sample}-${kind}.png`));
      }
      await ok("manage_annotations", { chart_ref: ref, action: "clear" });
    }
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
});

// A difference arrow on a line chart stands on the points of a line, as one
// between two columns stands on their tops: of the first line when none is
// named, else of the named one. Its label reads the change between those
// points, the plot keeps its size and the bracket stands below the title:
// it was drawn in the chart's top-left corner, over the title.
test("a difference arrow on a line chart stands on the line's points", { skip }, async () => {
  const sample = "line-users";
  const id = `e${SAMPLES.indexOf(sample)}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const doc = JSON.parse(fs.readFileSync(path.join(EXAMPLES, sample + ".json"), "utf8"));
  await ok("set_chart_data", { chart_ref: ref, chart_data: doc });
  const rows = doc.seriesData.slice(1);
  const last = rows[0].length - 2;
  const wrong = [];
  const named = (one) => slideShapes(id).find((shape) => shape.name === one);
  const before = named("axisLine-left")?.h ?? 0;
  assert.ok(before > 100, `the plot stands ${before} points high`);
  for (const [series, extra] of [[0, {}], [1, { seriesName: rows[1][0] }]]) {
    const what = `${sample} with a difference arrow on ${rows[series][0]}`;
    const added = await ok("manage_annotations", { chart_ref: ref, action: "add", kind: "differenceArrow", startCategory: 0, endCategory: last, ...extra });
    assert.equal(added.status, "applied", what);
    const state = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(what, state, slideShapes(id)));
    const arrow = state.annotations.find((a) => a.kind === "differenceArrow");
    const first = rows[series][1];
    const change = Math.round(((rows[series][last + 1] - first) / Math.abs(first)) * 100);
    if (!arrow?.drawn || arrow.label !== `+${change}%`) wrong.push(`${what}: reads ${JSON.stringify(arrow)}, +${change}% expected`);
    // Both lines rise from their first point to their last: the line's box
    // runs from the first point (bottom left) to the last (top right).
    const line = named(`line-${series}`);
    const bracket = named(`annotation-${arrow?.id}-line`);
    const head = named(`annotation-${arrow?.id}-head`);
    const title = named("title");
    if (!line || !bracket || !head || !title) {
      wrong.push(`${what}: no line, bracket, head or title on the slide`);
    } else {
      const near = (a, b, d) => Math.abs(a - b) <= d;
      if (!near(bracket.x, line.x, 1.5) || !near(bracket.x + bracket.w, line.x + line.w, 1.5)) {
        wrong.push(`${what}: the bracket runs ${bracket.x} to ${bracket.x + bracket.w}, the line ${line.x} to ${line.x + line.w}`);
      }
      // The first leg rises from just above the first point, the head
      // stops just above the last.
      const foot = bracket.y + bracket.h;
      const firstY = line.y + line.h;
      if (!(foot < firstY && foot > firstY - 8)) wrong.push(`${what}: the first leg ends at ${foot}, the first point at ${firstY}`);
      const tip = head.y + head.h;
      if (!(tip < line.y && tip > line.y - 8)) wrong.push(`${what}: the head ends at ${tip}, the last point at ${line.y}`);
      if (bracket.y < title.y + title.h) wrong.push(`${what}: the bracket's top ${bracket.y} is over the title, down to ${title.y + title.h}`);
    }
    if (named("axisLine-left").h < 0.8 * before) wrong.push(`${what}: the plot stands ${named("axisLine-left").h} points high, ${before} before`);
    if (process.env.PLV_KEEP_PNG) {
      const png = path.join(s.home, "line-arrow.png");
      await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-${sample}-difference-${series}.png`));
    }
    await ok("manage_annotations", { chart_ref: ref, action: "clear" });
  }
  // A hidden line has no points to stand on: the arrow on it is refused,
  // rather than drawn somewhere else or reported as added.
  await ok("style_series", { chart_ref: ref, series: [{ index: 1, visible: false }] });
  const hidden = await client.callTool({
    name: "manage_annotations",
    arguments: { chart_ref: ref, action: "add", kind: "differenceArrow", startCategory: 0, endCategory: last, seriesName: rows[1][0] },
  });
  if (!hidden.isError || !/would draw nothing for the differenceArrow/.test(textOf(hidden))) wrong.push(`an arrow on a hidden line: ${textOf(hidden)}`);
  if ((await ok("get_chart_state", { chart_ref: ref })).annotations.length > 0) wrong.push("an arrow on a hidden line is read back");
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});

// An upright line chart draws no CAGR arrow: one asked of it is refused with
// the arrow that reads a line's change, and the chart, and what the agent
// reads back of it, stay as they were.
test("a cagr asked of a line chart is refused and nothing changes", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("line-users")}`;
  const ref = "pptcom:" + id;
  const before = await ok("get_chart_state", { chart_ref: ref });
  const asked = await client.callTool({ name: "manage_annotations", arguments: { chart_ref: ref, action: "add", kind: "cagr", startCategory: 0, endCategory: 2 } });
  assert.equal(asked.isError, true, textOf(asked));
  assert.match(textOf(asked), /^chart_op_refused: manage_annotations: a line chart draws no cagr; add a differenceArrow/);
  const after = await ok("get_chart_state", { chart_ref: ref });
  assert.deepEqual(after, before);
  assert.deepEqual(mismatches("line-users after a cagr", after, slideShapes(id)), []);
});

// The breaks cut out of the value axis read back as the tools set them and
// as they stand: a sample's own break, then one added across the whole
// plot in waves, then none after they are cleared.
test("get_chart_state reads back the axis breaks drawn", { skip }, async () => {
  const sample = "clustered-bar-outlier";
  const id = `e${SAMPLES.indexOf(sample)}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const own = await ok("get_chart_state", { chart_ref: ref });
  assert.deepEqual(own.axisBreaks, [{ coverageMode: "local", domainEnd: 380, domainStart: 60, gapPixels: 4, id: null, style: "slashPair" }]);
  assert.deepEqual(mismatches(sample, own, slideShapes(id)), []);
  await ok("manage_axis_breaks", { chart_ref: ref, action: "clear" });
  const added = await ok("manage_axis_breaks", { chart_ref: ref, action: "add", id: "cut", domainStart: 50, domainEnd: 400, gapPixels: 8, style: "wave", coverageMode: "fullWidth" });
  assert.equal(added.status, "applied");
  const state = await ok("get_chart_state", { chart_ref: ref });
  assert.deepEqual(state.axisBreaks, [{ coverageMode: "fullWidth", domainEnd: 400, domainStart: 50, gapPixels: 8, id: "cut", style: "wave" }]);
  assert.deepEqual(mismatches(`${sample} with a wave across`, state, slideShapes(id)), []);
  await ok("manage_axis_breaks", { chart_ref: ref, action: "clear" });
  const cleared = await ok("get_chart_state", { chart_ref: ref });
  assert.deepEqual(cleared.axisBreaks, []);
  assert.ok(!slideShapes(id).some((one) => one.name.startsWith("axisBreak-")));
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
});

// A stack whose series order is reversed keeps its legend's order, which
// only the legend's own reversed order turns: the legend reads as before and
// as it stands on the slide.
test("a reversed stack keeps its legend's order", { skip }, async () => {
  const wrong = [];
  for (const sample of ["stacked-bar-revenue", "area-traffic", "mekko-market", "clustered-bar-headcount"]) {
    const id = `e${SAMPLES.indexOf(sample)}`;
    const ref = "pptcom:" + id;
    const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
    await ok("set_chart_furniture", { chart_ref: ref, legend: true });
    const before = (await ok("get_chart_state", { chart_ref: ref })).legend.entries.map((e) => e.text);
    await ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: { path: "bar.reverseStackOrder", value: true } }] });
    const state = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`${sample} reversed`, state, slideShapes(id)));
    if (JSON.stringify(state.legend.entries.map((e) => e.text)) !== JSON.stringify(before)) wrong.push(`${sample}: the legend reads ${JSON.stringify(state.legend.entries)}, ${JSON.stringify(before)} before`);
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
});

// A horizontal bar chart made a scatter, bubble or pie chart stands as that
// kind stands, upright, and is drawn: it was refused as a kind the add-in
// does not draw, though it draws scatter charts.
test("a horizontal chart made a scatter or pie chart is drawn upright", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("horizontal-bar-ranking")}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const wrong = [];
  for (const type of ["scatter", "bubble", "pie"]) {
    const answer = await client.callTool({ name: "edit_chart", arguments: { chart_ref: ref, type } });
    if (answer.isError) {
      wrong.push(`${type}: ${textOf(answer)}`);
      continue;
    }
    const state = await ok("get_chart_state", { chart_ref: ref });
    if (state.orientation === "horizontal") wrong.push(`${type}: the orientation reads horizontal`);
    wrong.push(...mismatches(`horizontal-bar-ranking made ${type}`, state, slideShapes(id)));
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
});

// An agent that turns a chart by writing its document's orientation alone
// (the value axis stays under "left") sees the categories down the left of
// the slide: that side reads as the category axis it is, without a value
// axis's ends, and each series stands against the bottom.
test("get_chart_state reads a chart turned by its orientation alone as the slide draws it", { skip }, async () => {
  const wrong = [];
  for (const name of ["stacked-bar-growth", "stacked-bar-share", "area-share", "line-users", "combo-orders"]) {
    const id = `e${SAMPLES.indexOf(name)}`;
    const ref = "pptcom:" + id;
    const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
    await ok("set_chart_data", { chart_ref: ref, chart_data: { ...original, orientation: "horizontal" } });
    const state = await ok("get_chart_state", { chart_ref: ref });
    wrong.push(...mismatches(`${name} turned`, state, slideShapes(id)));
    const left = state.axes.find((a) => a.side === "left");
    if (!left || left.min !== null || left.max !== null) wrong.push(`${name} turned: the left axis reads ${JSON.stringify(left)}`);
    for (const one of state.series) if (one.drawnAs !== null && one.axis === "left") wrong.push(`${name} turned: ${one.name} reads the left axis`);
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
});

// A chart of two years made a pie shows a slice for each department, the
// year heading its one column; and a pie's slice hidden by style_series
// is gone from the slide, the others standing as they read back.
test("get_chart_state reads back a pie's slices as drawn after a type change and a hidden slice", { skip }, async () => {
  const wrong = [];
  for (const [sample, edit] of [
    ["clustered-bar-headcount", ["edit_chart", { type: "pie" }]],
    ["pie-costs", ["style_series", { series: [{ index: 0, visible: false }] }]],
  ]) {
    const id = `e${SAMPLES.indexOf(sample)}`;
    const ref = "pptcom:" + id;
    const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
    assert.equal((await ok(edit[0], { chart_ref: ref, ...edit[1] })).status, "applied", sample);
    await ok("set_chart_furniture", { chart_ref: ref, legend: true, dataLabels: true });
    const state = await ok("get_chart_state", { chart_ref: ref });
    const shapes = slideShapes(id);
    wrong.push(...mismatches(`${sample} after ${edit[0]}`, state, shapes));
    const slices = shapes.filter((one) => /^slice-\d+$/.test(one.name)).length;
    const drawn = state.series.filter((one) => one.drawnAs === "slice").length;
    if (slices !== drawn) wrong.push(`${sample} after ${edit[0]}: ${slices} slices drawn, ${drawn} read back`);
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
});

// A waterfall's total column holds no value of its own: the pie made from
// it drew a legend entry in the total's colour beside no slice. Now the
// slide shows a slice and a legend entry for every step and none for the
// total, and the state reads back just those.
test("a pie made from a waterfall draws nothing for its total", { skip }, async () => {
  const sample = "waterfall-bridge";
  const id = `e${SAMPLES.indexOf(sample)}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  // Every step rising, so that each one has a slice.
  const rising = JSON.parse(JSON.stringify(original));
  rising.seriesData[1] = rising.seriesData[1].map((v) => (typeof v === "number" ? Math.abs(v) : v));
  await ok("set_chart_data", { chart_ref: ref, chart_data: rising });
  const steps = rising.seriesData[0].slice(1, -1);
  const made = await ok("edit_chart", { chart_ref: ref, type: "pie" });
  assert.equal(made.status, "applied");
  await ok("set_chart_furniture", { chart_ref: ref, legend: true, dataLabels: true });
  const state = await ok("get_chart_state", { chart_ref: ref });
  const shapes = slideShapes(id);
  assert.deepEqual(mismatches(`${sample} made a pie`, state, shapes), []);
  assert.deepEqual(state.legend.entries.map((e) => e.text), steps);
  assert.deepEqual(state.series.filter((one) => one.drawnAs === "slice").map((one) => one.name), steps);
  assert.equal(shapes.filter((one) => /^slice-\d+$/.test(one.name)).length, steps.length);
  assert.deepEqual(shapes.filter((one) => /^legendText-/.test(one.name)).map((one) => one.text).sort(), [...steps].sort());
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
});

// A bar Mekko whose width row holds a width below 0 draws no column for it,
// nor its category label or total: the labels on the slide each stand under
// their own column and read back as drawn, the bubble sample made a bar
// Mekko among them (Gamma's growth of -2 is its width).
test("get_chart_state reads back a bar Mekko without the column its width leaves out", { skip }, async () => {
  const id = `e${SAMPLES.indexOf("bubble-products")}`;
  const ref = "pptcom:" + id;
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const wrong = [];
  assert.equal((await ok("edit_chart", { chart_ref: ref, type: "barMekko" })).status, "applied");
  assert.equal((await ok("configure_axes", { chart_ref: ref, axis: "primaryRange", visible: true })).status, "applied");
  for (const [what, edit] of [["made a bar Mekko", null], ["in data order", { path: "barMekko.sort", value: "dataOrder" }]]) {
    if (edit) await ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: edit }] });
    await ok("set_chart_furniture", { chart_ref: ref, totals: true });
    const state = await ok("get_chart_state", { chart_ref: ref });
    const shapes = slideShapes(id);
    wrong.push(...mismatches(`bubble-products ${what}`, state, shapes));
    const bottom = state.axes.find((a) => a.side === "bottom");
    if (!bottom || JSON.stringify([...bottom.labels].sort()) !== JSON.stringify(["Alpha", "Beta", "Delta"])) wrong.push(`${what}: bottom labels read ${JSON.stringify(bottom?.labels)}`);
    if (state.totals.some((t) => t.category === "Gamma")) wrong.push(`${what}: a total reads for Gamma, which has no column`);
    // The value axis reaches the tallest column drawn, not Gamma's stack of
    // 230 that is not drawn: it ends within one step above that column.
    const left = state.axes.find((a) => a.side === "left");
    const tallest = Math.max(...state.totals.map((t) => Number(t.label)));
    const step = left ? Number(left.labels[1]) - Number(left.labels[0]) : NaN;
    if (!left || !(left.max >= tallest && left.max - tallest < step)) wrong.push(`${what}: the value axis reads ${left?.min} to ${left?.max} in steps of ${step}, the tallest column ${tallest}`);
    // Nor does Gamma's total ask for room above the plot: the value axis
    // stands most of the chart's height.
    const line = shapes.find((one) => one.name === "axisLine-left");
    const [high, low] = [Math.min(...shapes.map((one) => one.y)), Math.max(...shapes.map((one) => one.y + one.h))];
    if (!line || line.h < 0.75 * (low - high)) wrong.push(`${what}: the value axis stands ${line?.h} of the chart's ${low - high} points`);
    // Each label stands under its own column.
    for (const label of shapes.filter((one) => /^axisLabel-bottom-/.test(one.name))) {
      const c = state.categories.indexOf(label.text);
      const bars = shapes.filter((one) => new RegExp(`^segment-${c}-\\d+$`).test(one.name));
      const centre = label.x + label.w / 2;
      if (bars.length && !bars.some((b) => b.x <= centre && centre <= b.x + b.w)) wrong.push(`${what}: ${label.text} stands under no column of its own`);
    }
    if (process.env.PLV_KEEP_PNG) {
      const png = path.join(s.home, "mekko.png");
      await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `readback-bar-mekko-${edit ? "data-order" : "sorted"}.png`));
    }
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});

// A chart of more than 200 data labels shows 200 of them on the slide, and
// the agent is told of those alone, whichever of the engine and the shape
// plan leaves the others out.
test("get_chart_state reads back only the data labels the cap leaves on the slide", { skip }, async () => {
  const wrong = [];
  const categories = Array.from({ length: 100 }, (_, i) => `c${i}`);
  const series = ["North", "South", "West"].map((name, s) => ({ name, values: categories.map((_, i) => 10 + ((i * 7 + s * 3) % 13)) }));
  for (const [i, type] of ["combo", "line", "clusteredBar", "stackedBar", "stackedArea", "mekko"].entries()) {
    const ref = (await ok("create_chart", { type, title: `Capped: ${type}`, categories, series, x: 30 + 8 * i, y: 70, w: 480, h: 270 })).chart_ref;
    assert.equal((await ok("set_chart_furniture", { chart_ref: ref, dataLabels: true })).status, "applied");
    const state = await ok("get_chart_state", { chart_ref: ref });
    const shapes = slideShapes(ref.slice(7));
    if (shapes.filter((one) => one.name.startsWith("dataLabel-")).length > 200) wrong.push(`${type}: more than 200 data labels on the slide`);
    if (state.dataLabels.length > 200) wrong.push(`${type}: ${state.dataLabels.length} data labels read back`);
    wrong.push(...mismatches(`${type} capped`, state, shapes));
  }
  assert.deepEqual(wrong, []);
});

// The size key a bubble chart shows beside its bubbles reads back with its
// title and the labels of its circles, in either layout and number format.
test("get_chart_state reads back a bubble chart's size key", { skip }, async () => {
  const ref = (await ok("create_chart", { ...kindArgs("bubble", 0), title: "Sized" })).chart_ref;
  const id = ref.slice(7);
  const wrong = [];
  assert.equal((await ok("get_chart_state", { chart_ref: ref })).sizeKey, null);
  for (const [tool, args] of [
    ["set_chart_furniture", { sizeKey: { visible: true } }],
    ["set_chart_furniture", { sizeKey: { mode: "compact" } }],
    ["format_numbers", { target: "sizeKey", postfix: " units", decimals: 1 }],
  ]) {
    assert.equal((await ok(tool, { chart_ref: ref, ...args })).status, "applied", tool);
    const state = await ok("get_chart_state", { chart_ref: ref });
    assert.ok(state.sizeKey?.labels.length > 0, `${tool}: no size key read back`);
    wrong.push(...mismatches(`bubble after ${tool} ${JSON.stringify(args)}`, state, slideShapes(id)));
  }
  assert.deepEqual(wrong, []);
});

// An agent reorders a chart's series, labels it in a number format of its
// own, recolours a series and changes the chart's type, then takes the
// labels off: after each step what it reads back is what the slide shows,
// the series in the order it gave them, each label as formatted.
test("get_chart_state reads back a chart an agent reorders, formats, recolours and retypes", { skip }, async () => {
  const wrong = [];
  for (const [i, type] of ["clusteredBar", "stackedBar", "stackedBar100", "combo", "line", "stackedArea"].entries()) {
    const args = { ...kindArgs(type, i), title: `Reordered: ${type}` };
    const ref = (await ok("create_chart", args)).chart_ref;
    const id = ref.slice(7);
    const reversed = [...args.series].reverse();
    const steps = [
      ["edit_chart", { series: reversed }],
      ["set_chart_furniture", { dataLabels: true }],
      ["format_numbers", { target: "dataLabels", format: "#,##0.0" }],
      ["style_series", { series: [{ name: reversed[0].name, color: "#7030A0" }] }],
      ["edit_chart", { type: type === "line" ? "clusteredBar" : "line" }],
      ["set_chart_furniture", { dataLabels: false }],
    ];
    for (const [tool, step] of steps) {
      const what = `${type} after ${tool} ${JSON.stringify(step)}`;
      const done = await client.callTool({ name: tool, arguments: { chart_ref: ref, ...step } });
      if (done.isError) {
        wrong.push(`${what}: ${textOf(done)}`);
        continue;
      }
      const state = await ok("get_chart_state", { chart_ref: ref });
      wrong.push(...mismatches(what, state, slideShapes(id)));
      if (JSON.stringify(state.series.map((one) => one.name)) !== JSON.stringify(reversed.map((one) => one.name))) {
        wrong.push(`${what}: series read ${JSON.stringify(state.series.map((one) => one.name))}`);
      }
      const labelled = steps.findIndex(([t, a]) => t === tool && a === step);
      if (labelled >= 2 && labelled <= 4) {
        for (const l of state.dataLabels) if (!/^\d{1,3}(,\d{3})*\.\d$/.test(l.label)) wrong.push(`${what}: label ${JSON.stringify(l)} is not in #,##0.0`);
        if (state.dataLabels.length === 0) wrong.push(`${what}: no data label read back`);
      }
      if (labelled >= 3 && state.series[0].color !== "#7030A0") {
        wrong.push(`${what}: ${state.series[0].name} reads ${state.series[0].color}`);
      }
      if (process.env.PLV_KEEP_PNG) {
        const png = path.join(s.home, `step.png`);
        await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
        fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `agent-${type}-${labelled}.png`));
        fs.writeFileSync(path.join(process.env.PLV_KEEP_PNG, `agent-${type}-${labelled}.json`), JSON.stringify(state, null, 1));
      }
    }
  }
  assert.deepEqual(wrong, []);
});

// A legend entry's text is its series' name: the user renames series in the
// chart's data sheet and the agent reads the legend by the new names, as
// the slide draws it; the agent renames another and the user's data sheet
// and slide show that name. A double click on a legend text starts no text
// edit of its own.
test("the series the user renames in the data sheet are the legend an agent reads, and the agent's rename is the user's", { skip }, async () => {
  fs.writeFileSync(namesMark, "");
  await sim.until("cat names end");
  const log = fs.readFileSync(path.join(folder, "events.jsonl"), "utf8");
  const target = log.lastIndexOf('"ev":"text_target"');
  assert.ok(target >= 0, "the double click reached no text target");
  assert.doesNotMatch(log.slice(target).split("\n")[0], /"answer":"T/, "the legend text was edited in place");
  assert.doesNotMatch(log.slice(target), /"ev":"prompt"/, "the double click opened a prompt");
  const state = await ok("get_chart_state", { chart_ref: "pptcom:nm" });
  assert.deepEqual(mismatches("the user's renames", state, slideShapes("nm")), []);
  assert.deepEqual(state.series.map((one) => one.name), ["Partners", "South", "Online"]);
  // The legend stands in reverse order, its last series on top.
  assert.deepEqual(state.legend.entries.map((e) => e.text), ["Online", "South", "Partners"]);
  assert.equal((await ok("style_series", { chart_ref: "pptcom:nm", series: [{ name: "South", rename: "Agents" }] })).status, "applied");
  const renamed = await ok("get_chart_state", { chart_ref: "pptcom:nm" });
  const shapes = slideShapes("nm");
  assert.deepEqual(mismatches("the agent's rename", renamed, shapes), []);
  assert.deepEqual(shapes.filter((one) => one.name.startsWith("legendText-")).map((one) => one.text).sort(), ["Agents", "Online", "Partners"]);
  fs.writeFileSync(namesMark + "-agent", "");
  await sim.until("cat names-agent end");
  const out = sim.output();
  const cells = out.slice(out.lastIndexOf("panel open")).split("\n").filter((l) => l.startsWith("panel-cell 0 ")).map((l) => l.split(" ").slice(4).join(" "));
  assert.deepEqual(cells, ["", "Partners", "Agents", "Online"]);
});

// What the user changes from the cards of a combination chart (the right
// axis's number format, the legend's order and its row) is what an agent
// reads, and the agent's changes of the legend and the axis are what the
// slide then shows.
test("get_chart_state reads back the axis format and legend the user set from the cards, and the slide shows the agent's", { skip }, async () => {
  fs.writeFileSync(cardsMark, "");
  await sim.until("cat cards-placed end");
  const before = await ok("get_chart_state", { chart_ref: "pptcom:cd" });
  fs.writeFileSync(cardsMark + "-go", "");
  await sim.until("cat cards end");
  const state = await ok("get_chart_state", { chart_ref: "pptcom:cd" });
  assert.deepEqual(mismatches("the user's card changes", state, slideShapes("cd")), []);
  const right = (st) => st.axes.find((a) => a.side === "right").labels;
  assert.notDeepEqual(right(state), right(before), "the format picked changed no label of the right axis");
  assert.deepEqual(state.legend.entries.map((e) => e.text), before.legend.entries.map((e) => e.text).reverse());
  const row = slideShapes("cd").filter((one) => one.name.startsWith("legendText-"));
  assert.ok(row.length === 3 && row.every((one) => Math.abs(one.y - row[0].y) < 0.5), "the legend does not stand in a row");
  for (const [tool, args] of [
    ["set_chart_furniture", { legendReverseOrder: false, legendPosition: "bottomCenter" }],
    ["format_numbers", { target: "yAxis", decimals: 1, prefix: "$" }],
  ]) {
    assert.equal((await ok(tool, { chart_ref: "pptcom:cd", ...args })).status, "applied", tool);
    const read = await ok("get_chart_state", { chart_ref: "pptcom:cd" });
    assert.deepEqual(mismatches(`after the agent's ${tool}`, read, slideShapes("cd")), []);
  }
  const last = await ok("get_chart_state", { chart_ref: "pptcom:cd" });
  assert.deepEqual(last.legend.entries.map((e) => e.text), before.legend.entries.map((e) => e.text));
  assert.equal(last.legend.position, "bottomCenter");
  assert.ok(last.axes.find((a) => a.side === "left").labels.every((l) => /^\$\d+\.\d$/.test(l)), JSON.stringify(last.axes));
});
