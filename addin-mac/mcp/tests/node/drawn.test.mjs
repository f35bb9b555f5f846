// What an agent reads back is what the slide shows, and what it is told is
// what happened: the SDK client asks this server about charts the simulated
// PowerPoint holds (the real bridge library and helper drew them), and the
// slide's own shapes, as PowerPoint keeps them in its deck, are the truth
// the answers are held to. Runs when PLV_SIM names the simulator and
// PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { textOf } from "./helpers.mjs";
import { signedInChain, unescaped } from "./chain.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
// The stand-in account service is on the loopback interface, which only test
// builds accept (the build says which in PLV_LOOPBACK_ACCOUNT_SERVICE).
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");
const EXAMPLES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../examples");

let chain, s, sim, client, folder;

// A sample with changes made to it, written to the scratch home (under a
// name of its own when the sample is placed more than once with other data).
function chartFile(name, change, as = name) {
  const doc = JSON.parse(fs.readFileSync(path.join(EXAMPLES, name + ".json"), "utf8"));
  change(doc);
  const file = path.join(s.home, as + ".json");
  fs.writeFileSync(file, JSON.stringify(doc));
  return file;
}

before(async () => {
  if (skip) return;
  chain = await signedInChain(SIM, HELPER, "plv-drawn", (home) => {
    s = home;
    // A waterfall whose last column is a total, with a CAGR from its first
    // column to that total; a stacked chart with its totals shown, a CAGR
    // and a difference arrow.
    const waterfall = chartFile("waterfall-bridge", (d) => {
      d.annotations.cagrs = { "cagr-w": { start: 0, end: 4, labelShape: "pill" } };
    });
    const stacked = chartFile("stacked-bar-growth", () => {});
    // The same three series again, for type changes that leave some out.
    const growth = chartFile("stacked-bar-growth", (d) => {
      d.id = "growth-copy";
    });
    // The same chart with a negative and an empty value in its first series,
    // which a bar Mekko takes as its column widths.
    const widths = chartFile("stacked-bar-growth", (d) => {
      d.id = "widths-copy";
      d.seriesData[1] = ["Hardware", 52, -4, null, 50, 55];
    }, "stacked-bar-widths");
    // A clustered chart with a label on every bar and one annotation of each
    // kind: arrows, a level line and a shaded region.
    const annotated = chartFile("clustered-bar-annotated", () => {});
    // A donut of four slices.
    const donut = chartFile("donut-tickets", () => {});
    // A 100% stacked area chart and a scatter chart whose points are all one size.
    const area = chartFile("area-share", () => {});
    const scatter = chartFile("scatter-stores", () => {});
    // A line chart whose value axis the slide's text measuring puts on
    // another tick interval than an estimate of the label widths does.
    const lines = chartFile("line-users", () => {});
    // A scatter chart of five stores, each point labelled with its name.
    const labelledScatter = chartFile("scatter-stores", (d) => {
      d.annotations.dataLabels.visible = d.annotations.dataLabels.visible.map(() => true);
    });
    // Upright columns for the agent to turn by their orientation alone, and
    // a chart whose legend the agent takes out onto the slide.
    const upright = chartFile("stacked-bar-growth", (d) => {
      d.id = "upright-copy";
    }, "stacked-bar-upright");
    const legendOut = chartFile("stacked-bar-growth", (d) => {
      d.id = "legend-copy";
    }, "stacked-bar-legend");
    return [
      // Each chart placed, and the helper's load of it awaited.
      ...[
        ["w1", 60, waterfall],
        ["s1", 80, stacked],
        ["k1", 100, annotated],
        ["p1", 120, donut],
        ["a1", 140, area],
        ["sc1", 160, scatter],
        ["u1", 180, lines],
        ["x1", 200, labelledScatter],
        ["g1", 220, growth],
        ["m1", 240, widths],
        ["t1", 40, upright],
        ["l1", 30, legendOut],
      ].flatMap(([id, at, file]) => [`place ${id} ${at} ${at} ${file}`, `select-until 30000 -- "ev":"load","chart":"${id}"`]),
      "cat chart.txt",
    ];
  });
  ({ folder, sim, client } = chain);
});

after(async () => {
  if (skip) return;
  await chain?.close();
});

async function answer(name, args) {
  const result = await client.callTool({ name, arguments: args });
  return { error: result.isError, text: textOf(result) };
}

async function ok(name, args) {
  const a = await answer(name, args);
  assert.equal(a.error, false, `${name} ${JSON.stringify(args)}: ${a.text}\n${sim.output().slice(-2000)}`);
  return JSON.parse(a.text);
}

function deckText() {
  return fs.readFileSync(path.join(folder, "deck.txt"), "utf8");
}

// The texts PowerPoint holds for a chart's shapes, by shape name.
function slideTexts(id) {
  const deck = JSON.parse(deckText());
  const chart = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === id);
  assert.ok(chart, `no chart ${id} on the slides`);
  const texts = {};
  for (const line of chart.lines) {
    const f = line.split("\t");
    if (f[0] === "S" && f[2] === "text") texts[f[1].split("#")[0]] = unescaped(f[12]);
  }
  return texts;
}

test("get_chart_state lists each total as drawn and every annotation with its label", { skip }, async () => {
  const cases = [
    {
      chart: "w1",
      // The first column stands on the baseline as a total does.
      totals: [
        { index: 0, category: "FY24 profit", value: 120 },
        { index: 4, category: "FY25 profit", value: 133 },
      ],
      annotations: [{ id: "cagr-w", kind: "cagr", from: "FY24 profit", to: "FY25 profit" }],
      series: [{ axis: "left", color: "#404040", drawnAs: "bar", name: "Value", values: [120, 18, 9, -14, 133] }],
    },
    {
      chart: "s1",
      totals: ["2020", "2021", "2022", "2023", "2024"].map((category, index) => ({
        index,
        category,
        value: [100, 84, 92, 99, 124][index],
      })),
      annotations: [
        { id: "cagr-1", kind: "cagr", from: "2020", to: "2024" },
        { id: "diff-1", kind: "differenceArrow", from: "2021", to: "2022" },
      ],
    },
    {
      chart: "k1",
      // Each bar's own label, with its series.
      totals: ["Sales", "R&D", "Support", "Finance"].flatMap((category, index) =>
        ["2024", "2025"].map((series, s) => ({
          index,
          category,
          series,
          value: [[120, 134], [85, 97], [64, 61], [22, 24]][index][s],
        })),
      ),
      annotations: [
        { id: "c1", kind: "cagr", from: "R&D", to: "Support" },
        { id: "d1", kind: "differenceArrow", from: "Sales", to: "Sales" },
        { id: "a1", kind: "levelArrow", from: "Sales", to: "R&D" },
        { id: "L1", kind: "horizontalLine", from: null, to: null },
        { id: "r1", kind: "shadedRegion", from: "R&D", to: "Support" },
      ],
    },
  ];
  // The slide's shapes that hold an annotation's label text, by kind.
  const labelShapes = (a) =>
    ({ horizontalLine: `annotation-hll-label-${a.id}-text`, shadedRegion: `shaded-region-${a.id}-label` })[a.kind] ??
    `annotation-${a.id}-text-`;
  for (const c of cases) {
    const state = await ok("get_chart_state", { chart_ref: "pptcom:" + c.chart });
    const shown = slideTexts(c.chart);
    assert.deepEqual(
      state.totals.map(({ index, category, series, value }) => ({ index, category, ...(series !== undefined && { series }), value })),
      c.totals,
      `${c.chart} totals: ${JSON.stringify(state.totals)}`,
    );
    for (const t of state.totals) {
      // The total's label is the text on the slide, and says its value; a
      // bar's own label is named by its column and series.
      const s = state.series.findIndex((one) => one.name === t.series);
      const shape = t.series === undefined ? `totalLabel-${t.index}` : `totalLabel-${t.index}-${s}`;
      assert.equal(t.label, shown[shape], `${c.chart} ${shape}`);
      assert.equal(Number(t.label), t.value, `${c.chart} ${shape}`);
    }
    assert.deepEqual(
      state.annotations.map(({ id, kind, from, to }) => ({ id, kind, from, to })),
      c.annotations,
      `${c.chart} annotations: ${JSON.stringify(state.annotations)}`,
    );
    for (const a of state.annotations) {
      const drawn = Object.entries(shown)
        .filter(([name]) => name.startsWith(labelShapes(a)))
        .map(([, text]) => text);
      assert.ok(drawn.length > 0, `${c.chart}: the slide shows no text for ${a.id}`);
      assert.equal(a.label, drawn.join(" "), `${c.chart} ${a.id}`);
      assert.equal(a.drawn, true);
    }
    if (c.series) assert.deepEqual(state.series, c.series, c.chart);
  }
});

// The waterfall's CAGR arrow spans its floating bars (every column but the
// first and the total), which stand on the running total high above the
// axis: on the slide its line and its label lie above the highest of them.
test("the waterfall's CAGR arrow and its label pass above the floating bars", { skip }, async () => {
  const deck = JSON.parse(deckText());
  const chart = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === "w1");
  assert.ok(chart, "no chart w1 on the slides");
  const shapes = {};
  for (const line of chart.lines) {
    const f = line.split("\t");
    if (f[0] === "S") shapes[f[1].split("#")[0]] = f;
  }
  // A freeform's points, from its path's move and line commands (y grows downwards).
  const points = (f) =>
    f[12]
      .split("|")
      .filter((c) => c.startsWith("M ") || c.startsWith("L "))
      .map((c) => c.slice(2).split(" ").map(Number));
  const bars = shapes["segments-0-0"];
  const line = shapes["annotation-cagr-w-line"];
  const pill = shapes["annotation-cagr-w-pill"];
  assert.ok(bars && line && pill, `shapes of w1: ${Object.keys(shapes).join(" ")}`);
  const top = Math.min(...points(bars).map(([, y]) => y));
  for (const [x, y] of points(line)) assert.ok(y < top, `the line at (${x}, ${y}) is not above the bars' top ${top}`);
  const bottom = Number(pill[4]) + Number(pill[6]);
  assert.ok(bottom < top, `the label's bottom ${bottom} is not above the bars' top ${top}`);
});

// Calls an agent makes and what each must answer: a bound the chart cannot
// draw is refused, through every tool that sets one, with the values' own
// message; a call that changes nothing says so; the messages read as
// sentences. A refused or unchanged call leaves the deck as it was.
test("bad bounds are refused, a call that changes nothing says so, and messages read right", { skip }, async () => {
  const ref = "pptcom:s1";
  const doc = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const withBound = (key, value) => {
    const d = structuredClone(doc);
    d.axes.left.labels[key] = value;
    return d;
  };
  const prop = (path, value) => ({ chart_ref: ref, ops: [{ tool: "set_property", args: { path, value } }] });
  const tooLarge = /the chart's values are too large to draw/;
  const rows = [
    // A bound too large to draw, either sign, through each tool.
    ["apply_chart_ops", prop("axes.left.labels.customMax", 1e308), tooLarge],
    ["apply_chart_ops", prop("axes.left.labels.customMax", -1e308), tooLarge],
    ["apply_chart_ops", prop("axes.left.labels.customMin", -1e308), tooLarge],
    ["apply_chart_ops", prop("axes.left.labels.customMin", 1e308), tooLarge],
    ["apply_chart_ops", prop("axes.right.labels.customMax", Number.MAX_VALUE), tooLarge],
    ["configure_axes", { chart_ref: ref, axes: [{ axis: "left", max: 1e308 }] }, tooLarge],
    ["configure_axes", { chart_ref: ref, axes: [{ axis: "left", min: -1e308 }] }, tooLarge],
    ["set_chart_data", { chart_ref: ref, chart_data: withBound("customMax", 1e308) }, tooLarge],
    ["set_chart_data", { chart_ref: ref, chart_data: withBound("customMin", -1e308) }, tooLarge],
    // A patch that leaves the chart as it is says it changed nothing.
    ["edit_chart", { chart_ref: ref, dimensions: { width: null } }, "unchanged"],
    ["edit_chart", { chart_ref: ref, dimensions: {} }, "unchanged"],
    ["format_numbers", { chart_ref: ref, target: "totals", decimals: 0 }, "unchanged"],
    // Messages that read as they should.
    ["apply_chart_ops", prop("title.fontSize", -1), /^invalid_args: title\.fontSize takes a number of at least \d/],
    ["get_chart_state", { chart_ref: "pptcom:nochart" }, /^not_found: [^\n]*[.!?] Call list_presentations/],
    ["edit_chart", { chart_ref: "pptcom:nochart", title: "x" }, /^not_found: [^\n]*[.!?] Call list_presentations/],
    ["edit_chart", { chart_ref: ref, series: [{ name: "A", values: ["x", 1, 2, 3, 4] }] }, /values\[0\] must be a number or null/],
  ];
  const wrong = [];
  for (const [name, args, want] of rows) {
    const what = `${name} ${JSON.stringify(args).slice(0, 160)}`;
    const was = deckText();
    const a = await answer(name, args);
    if (want === "unchanged") {
      if (a.error || JSON.parse(a.text).status !== "unchanged") wrong.push(`${what}: ${a.text}`);
    } else if (!a.error || !want.test(a.text) || / to -/.test(a.text)) {
      wrong.push(`${what}: ${a.text}`);
    }
    await new Promise((r) => setTimeout(r, 30));
    if (deckText() !== was) wrong.push(`${what} changed the deck`);
  }
  assert.deepEqual(wrong, []);
  // A null the schema takes asks for the default back: a bound set, then
  // cleared, each a change that says so.
  const bound = (d) => d.axes.left.labels.customMax;
  assert.equal((await ok("configure_axes", { chart_ref: ref, axes: [{ axis: "left", max: 500 }] })).status, "applied");
  assert.equal(bound((await ok("get_chart_data", { chart_ref: ref })).chart_data), 500);
  assert.equal((await ok("configure_axes", { chart_ref: ref, axes: [{ axis: "left", max: null }] })).status, "applied");
  assert.equal(bound((await ok("get_chart_data", { chart_ref: ref })).chart_data) ?? null, null);
  // A patch that does change the chart still says so, and the slide shows it.
  const before = deckText();
  const changed = await ok("edit_chart", { chart_ref: ref, dimensions: { width: 700 } });
  assert.equal(changed.status, "applied");
  assert.equal((await ok("get_chart_state", { chart_ref: ref })).canvas.width, 700);
  assert.notEqual(deckText(), before);
});

// An arrow's own text, given through manage_annotations, stands on the slide
// before its value, and a colour given for a level arrow paints it; a
// difference arrow joins two series of one category as well; a level
// line's label shows its value only, and the answer to a text for one says
// that the text is not drawn.
test("manage_annotations draws an arrow's text and colour and tells a level line's text is not drawn", { skip }, async () => {
  const ref = "pptcom:k1";
  const calls = [
    { action: "add", kind: "cagr", id: "g1", startCategory: "Sales", endCategory: "Finance", label: "Growth" },
    { action: "add", kind: "differenceArrow", id: "d2", startCategory: "R&D", endCategory: "Finance", label: "Gap" },
    { action: "add", kind: "levelArrow", id: "a2", startCategory: "Support", endCategory: "Finance", label: "Step", color: "#00B050" },
    // A difference arrow between the two series of one category, as d1 is.
    { action: "update", id: "d1", label: "Apart" },
    { action: "add", kind: "differenceArrow", id: "d3", startCategory: "Support", endCategory: "Support", startSeriesIndex: 0, endSeriesIndex: 1, label: "Within" },
  ];
  for (const args of calls) assert.equal((await ok("manage_annotations", { chart_ref: ref, ...args })).status, "applied");
  const shown = slideTexts(ref.slice(7));
  const state = await ok("get_chart_state", { chart_ref: ref });
  for (const [id, text] of [["g1", "Growth"], ["d2", "Gap"], ["a2", "Step"], ["d1", "Apart"], ["d3", "Within"]]) {
    assert.equal(shown[`annotation-${id}-text-label`], text, `${id}: ${JSON.stringify(shown)}`);
    const a = state.annotations.find((one) => one.id === id);
    assert.ok(a?.label.startsWith(text + " "), `${id}: ${JSON.stringify(a)}`);
  }
  const deck = JSON.parse(deckText());
  const lines = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === "k1").lines.map((l) => l.split("\t"));
  const green = 0x50b000; // #00B050 as PowerPoint's BGR number
  const drawn = lines.filter((f) => f[0] === "S" && f[1].startsWith("annotation-a2-") && f[2] === "freeform");
  assert.ok(drawn.length > 0 && drawn.every((f) => [f[7], f[8]].includes(String(green))), JSON.stringify(drawn.map((f) => f.slice(0, 9))));
  // A level line given a text shows its label, which says its value, and
  // the answer says the text is not drawn.
  const line = await ok("manage_annotations", { chart_ref: ref, action: "add", kind: "horizontalLine", id: "L2", value: 50, label: "Target" });
  assert.match(line.steps[0].result.note ?? "", /shows its value; the text "Target" is not drawn/, JSON.stringify(line));
  assert.equal(slideTexts("k1")["annotation-hll-label-L2-text"], "50");
  const read = (await ok("get_chart_state", { chart_ref: ref })).annotations.find((a) => a.id === "L2");
  assert.equal(read?.label, "50", JSON.stringify(read));
});

// Data labels switched on for a donut label every slice, not the first alone.
test("set_chart_furniture's data labels stand on every slice of a donut", { skip }, async () => {
  const ref = "pptcom:p1";
  const slices = (await ok("get_chart_state", { chart_ref: ref })).series;
  assert.equal(slices.length, 4);
  assert.equal((await ok("set_chart_furniture", { chart_ref: ref, dataLabels: true })).status, "applied");
  const shown = slideTexts("p1");
  const labels = slices.map((_, i) => shown[`dataLabel-0-${i}`] ?? shown[`dataLabel-${i}-0`]);
  assert.deepEqual(labels, slices.map((s) => String(s.values[0])), JSON.stringify(shown));
});

// A cell's own label text set through set_chart_furniture stands in that
// cell's data label, before its value, as a text typed on the slide does.
test("set_chart_furniture's own label text stands in the cell's data label", { skip }, async () => {
  const ref = "pptcom:s1";
  const args = { chart_ref: ref, dataLabels: true, dataLabelTexts: [{ series: "Software", category: "2021", text: "Dip" }] };
  assert.equal((await ok("set_chart_furniture", args)).status, "applied");
  const shown = slideTexts("s1");
  assert.match(shown["dataLabel-1-1"] ?? "", /^Dip\b/, JSON.stringify(shown));
  assert.match(shown["dataLabel-1-1"], /26/);
  // The other cells keep their values alone.
  assert.equal(shown["dataLabel-1-0"], "44");
});

// A chart made a bar Mekko takes its first series as the column widths,
// which no bar draws: the legend on the slide names the series the columns
// are made of, every one of them, and names the first one again once the
// chart is a stacked chart, where it is drawn like the others. A kind with
// room for fewer series (a pie draws one) shows the first ones, and the
// answer names the others, as the slide shows once the chart is stacked again.
test("a type change keeps every series on the slide or names the ones it leaves out", { skip }, async () => {
  const legend = (id) =>
    Object.entries(slideTexts(id))
      .filter(([name]) => name.startsWith("legendText-"))
      .map(([, text]) => text)
      .sort();
  const all = ["Hardware", "Services", "Software"];
  const rows = [
    // [chart, type, series left out, legend on the slide afterwards]
    ["s1", "barMekko", [], ["Services", "Software"]],
    ["s1", "stackedBar", [], all],
    ["s1", "waterfall", [], null],
    ["s1", "stackedBar", [], all],
    ["g1", "scatter", ["Services"], null],
    ["g1", "stackedBar", [], ["Hardware", "Software"]],
    ["g1", "pie", ["Software"], null],
    ["g1", "stackedBar", [], ["Hardware"]],
  ];
  for (const id of ["s1", "g1"]) await ok("set_chart_furniture", { chart_ref: "pptcom:" + id, legend: true });
  const wrong = [];
  for (const [id, type, leftOut, shown] of rows) {
    const a = await ok("edit_chart", { chart_ref: "pptcom:" + id, type });
    const result = a.steps[0].result;
    if (a.status !== "applied") wrong.push(`${id} ${type}: ${JSON.stringify(a)}`);
    if (JSON.stringify(result.left_out ?? []) !== JSON.stringify(leftOut)) wrong.push(`${id} ${type} left out ${JSON.stringify(result)}`);
    for (const name of leftOut) if (!(result.note ?? "").includes(`"${name}"`)) wrong.push(`${id} ${type} note ${result.note}`);
    if (shown && JSON.stringify(legend(id)) !== JSON.stringify(shown)) wrong.push(`${id} ${type} legend ${JSON.stringify(legend(id))}`);
  }
  assert.deepEqual(wrong, []);
  // What the agent reads back is what the slide shows.
  const series = (await ok("get_chart_state", { chart_ref: "pptcom:g1" })).series.map((one) => one.name);
  assert.deepEqual(series, ["Hardware"]);
});

// A chart made a bar Mekko keeps the widths its first series holds: the
// answer names the columns a width below 0 or an empty one draws as none,
// and the chart made stacked again has the values it had.
test("a bar Mekko keeps the widths it draws as no column and names those columns", { skip }, async () => {
  const ref = "pptcom:m1";
  const changed = await ok("edit_chart", { chart_ref: ref, type: "barMekko" });
  assert.equal(changed.status, "applied");
  assert.match(changed.steps[0].result.note ?? "", /draws no column for "2021" and "2022": their widths in "Hardware" are below 0 or empty/);
  assert.equal((await ok("edit_chart", { chart_ref: ref, type: "stackedBar" })).status, "applied");
  const hardware = (await ok("get_chart_state", { chart_ref: ref })).series.find((one) => one.name === "Hardware");
  assert.deepEqual(hardware?.values, [52, -4, null, 50, 55]);
});

// A setting the slide would not show is refused with what to ask instead,
// and the deck stays as it was: a tick interval the layout replaces by its
// own, a date format over text categories, a legend frame or series-coloured
// legend texts, a size key beside points of one size, an arrow on an area
// chart. What the refusal offers instead stands on the slide.
test("settings the slide would not show are refused, and what they offer is drawn", { skip }, async () => {
  const rows = [
    ["configure_axes", { chart_ref: "pptcom:s1", axes: [{ axis: "left", tickInterval: 5 }] }, /steps it by its own \d+ instead; give \d+/],
    ["configure_axes", { chart_ref: "pptcom:s1", axes: [{ axis: "bottom", dateFormat: "MMM YY" }] }, /the categories "2020", "2021", "2022" and 2 more read as no dates/],
    ["set_chart_furniture", { chart_ref: "pptcom:s1", legend: true, legendStyle: { frame: { fill: "#EEEEEE" } } }, /the legend draws no frame/],
    ["set_chart_furniture", { chart_ref: "pptcom:s1", legendStyle: { colorBySeries: true } }, /the legend draws its texts in one colour/],
    ["set_chart_furniture", { chart_ref: "pptcom:sc1", sizeKey: { visible: true } }, /the points of this scatter chart are all one size/],
    ["manage_annotations", { chart_ref: "pptcom:a1", action: "add", kind: "levelArrow", id: "x1", startCategory: "2019", endCategory: "2025" }, /a stackedArea100 chart draws no levelArrow/],
    ["create_chart", { type: "stackedBar", categories: ["Q1", "Q2"], series: [{ name: "A", values: [40, 84] }], axes: [{ axis: "left", tickInterval: 1 }] }, /^chart_op_refused: axes: the primaryRange axis/],
  ];
  const wrong = [];
  let offered;
  for (const [name, args, want] of rows) {
    const what = `${name} ${JSON.stringify(args)}`;
    const was = deckText();
    const a = await answer(name, args);
    if (!a.error || !want.test(a.text)) wrong.push(`${what}: ${a.text}`);
    // Every interval a refusal offers ("give 25 or 40, or null").
    offered ??= /give ([^,]+?), or null/.exec(a.text)?.[1].split(/, | or /).map(Number);
    await new Promise((r) => setTimeout(r, 30));
    if (deckText() !== was) wrong.push(`${what} changed the deck`);
  }
  assert.deepEqual(wrong, []);
  // Each interval offered is the one the value axis's labels then step by.
  assert.ok(offered?.length > 0 && offered.every(Number.isFinite), JSON.stringify(offered));
  for (const step of offered) {
    assert.equal((await ok("configure_axes", { chart_ref: "pptcom:s1", axes: [{ axis: "left", tickInterval: step }] })).status, "applied");
    const ticks = Object.entries(slideTexts("s1"))
      .filter(([name]) => name.startsWith("axisLabel-left-"))
      .map(([, text]) => Number(text))
      .sort((x, y) => x - y);
    assert.ok(ticks.length > 1, JSON.stringify(slideTexts("s1")));
    assert.deepEqual(ticks, ticks.map((_, i) => i * step), `${step}: ${JSON.stringify(ticks)}`);
  }
  // A level line on the area chart stands on the slide.
  assert.equal((await ok("manage_annotations", { chart_ref: "pptcom:a1", action: "add", kind: "horizontalLine", id: "L9", value: 50, labelVisible: true })).status, "applied");
  assert.equal(slideTexts("a1")["annotation-hll-label-L9-text"], "50");
  // Bubbles of different sizes take a size key, which stands on the slide.
  const bubbles = JSON.parse(fs.readFileSync(path.join(EXAMPLES, "bubble-products.json"), "utf8"));
  await ok("set_chart_data", { chart_ref: "pptcom:sc1", chart_data: bubbles });
  assert.equal((await ok("set_chart_furniture", { chart_ref: "pptcom:sc1", sizeKey: { visible: true } })).status, "applied");
  const keyShapes = JSON.parse(deckText())
    .slides.flatMap((sl) => sl.charts)
    .find((c) => c.id === "sc1")
    .lines.map((l) => l.split("\t")[1] ?? "")
    .filter((name) => name.startsWith("sizeKeyCircle-"));
  assert.ok(keyShapes.length > 0, "no size key circles on the slide");
  // The pictures, for a person to look at.
  if (process.env.PLV_KEEP_PNG) {
    for (const id of ["s1", "a1", "sc1"]) {
      const png = path.join(s.home, `${id}.png`);
      await ok("export_chart_png", { chart_ref: `pptcom:${id}`, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `drawn-${id}.png`));
    }
  }
});

// Every data label the slide shows is read back with its text as drawn:
// the bar labels switched on, a cell's own text among them, a donut's
// slice labels with their percentages, and a scatter chart's points, each
// labelled with the name of its row.
test("get_chart_state reads back the data labels the slide shows", { skip }, async () => {
  assert.equal((await ok("set_chart_furniture", { chart_ref: "pptcom:w1", dataLabels: true })).status, "applied");
  for (const id of ["w1", "s1", "p1", "x1"]) {
    const state = await ok("get_chart_state", { chart_ref: "pptcom:" + id });
    // A waterfall's floating columns are labelled with their change, a data
    // label of the column; its total columns' labels are totals.
    const totals = state.totals.map((t) => `totalLabel-${t.index}` + (t.series === undefined ? "" : `-${state.series.findIndex((one) => one.name === t.series)}`));
    const shown = Object.entries(slideTexts(id))
      .filter(([name]) => /^(dataLabel|seriesLabel)-/.test(name) || (/^totalLabel-/.test(name) && !totals.includes(name)))
      .map(([, text]) => text);
    assert.ok(shown.length > 0, `${id}: the slide shows no data labels`);
    assert.deepEqual(state.dataLabels.map((l) => l.label).sort(), shown.sort(), id);
    // Each label names its series, its category or both (a waterfall's
    // total column stacks every series; a pie's slices are its series).
    for (const l of state.dataLabels) {
      const series = state.series.some((s) => s.name === l.series);
      const category = state.categories.includes(l.category);
      assert.ok((series || l.series === null) && (category || l.category === null) && (series || category), `${id}: ${JSON.stringify(l)}`);
      if (id === "x1") assert.deepEqual([l.series, l.category], [l.label, null], JSON.stringify(l));
    }
  }
});

// Each axis the slide shows is read back with its tick labels, its title
// and its gridlines, as given through configure_axes, on the tick interval
// the slide's own text measuring gave and in the order the labels stand
// (a bar Mekko stands its columns tallest first); a donut shows none.
test("get_chart_state reads back the axes the slide shows", { skip }, async () => {
  const ref = "pptcom:s1";
  const axes = [
    { axis: "left", title: "Revenue ($m)", titleVisible: true, gridlines: true },
    { axis: "bottom", title: "Year", titleVisible: true },
  ];
  assert.equal((await ok("configure_axes", { chart_ref: ref, axes })).status, "applied");
  for (const [id, type] of [["s1"], ["w1"], ["p1"], ["u1"], ["s1", "barMekko"]]) {
    if (type) assert.equal((await ok("edit_chart", { chart_ref: "pptcom:" + id, type })).status, "applied");
    const state = await ok("get_chart_state", { chart_ref: "pptcom:" + id });
    const deck = JSON.parse(deckText());
    const shapes = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === id).lines
      .map((l) => l.split("\t"))
      .filter((f) => f[0] === "S");
    const names = shapes.map((f) => f[1].split("#")[0]);
    const shown = slideTexts(id);
    // A side's tick labels in the order they stand: left to right along a
    // horizontal axis, bottom to top along a vertical one.
    const standing = (side) =>
      shapes
        .filter((f) => f[2] === "text" && f[1].startsWith(`axisLabel-${side}-`))
        .map((f) => ({ at: ["bottom", "top"].includes(side) ? Number(f[3]) : -Number(f[4]), name: f[1].split("#")[0] }))
        .sort((x, y) => x.at - y.at)
        .map(({ name }) => shown[name]);
    const sides = [...new Set(names.filter((n) => /^(axisLabel|axisTitle|axisLine|gridline)-/.test(n)).map((n) => n.split("-")[1]))];
    assert.deepEqual(state.axes.map((a) => a.side).sort(), sides.sort(), id);
    for (const a of state.axes) {
      assert.deepEqual(a.labels, standing(a.side), `${id} ${type ?? ""} ${a.side}`);
      assert.equal(a.title, shown[`axisTitle-${a.side}`] ?? null, `${id} ${a.side}`);
      assert.equal(a.gridlines, names.some((n) => n.startsWith(`gridline-${a.side}-`)), `${id} ${a.side}`);
    }
    if (id === "s1" && !type) {
      const left = state.axes.find((a) => a.side === "left");
      assert.deepEqual([left?.title, left?.gridlines], ["Revenue ($m)", true], JSON.stringify(state.axes));
      assert.equal(state.axes.find((a) => a.side === "bottom")?.title, "Year", JSON.stringify(state.axes));
    }
    if (id === "p1") assert.deepEqual(state.axes, []);
  }
});

// A chart turned through set_layout shows its categories and its value
// labels on the sides its new orientation draws them on, and reads them
// back there; turned back, it shows them where they stood.
test("a chart turned through set_layout keeps its axis labels on the slide", { skip }, async () => {
  const ref = "pptcom:w1";
  const categories = (await ok("get_chart_state", { chart_ref: ref })).categories;
  const axisTexts = (side) =>
    Object.entries(slideTexts("w1"))
      .filter(([name]) => name.startsWith(`axisLabel-${side}-`))
      .map(([, text]) => text);
  for (const [orientation, categorySide, valueSide] of [["horizontal", "left", "bottom"], ["vertical", "bottom", "left"]]) {
    assert.equal((await ok("set_layout", { chart_ref: ref, orientation })).status, "applied", orientation);
    assert.deepEqual(axisTexts(categorySide).sort(), categories.map(String).sort(), orientation);
    const values = axisTexts(valueSide);
    assert.ok(values.length > 1 && values.every((t) => Number.isFinite(Number(t))), `${orientation}: ${JSON.stringify(values)}`);
    const state = await ok("get_chart_state", { chart_ref: ref });
    assert.deepEqual(state.axes.find((a) => a.side === valueSide)?.labels.slice().sort(), values.slice().sort(), orientation);
  }
});

// The slide's shapes of a chart, by name, with their boxes in slide points.
function slideBoxes(id) {
  const deck = JSON.parse(deckText());
  const chart = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === id);
  assert.ok(chart, `no chart ${id} on the slides`);
  return chart.lines
    .map((l) => l.split("\t"))
    .filter((f) => f[0] === "S")
    .map((f) => ({ name: f[1].split("#")[0], x: Number(f[3]), y: Number(f[4]), w: Number(f[5]), h: Number(f[6]) }));
}

// An agent that turns an upright chart by writing its orientation alone,
// in a whole document or as a raw property write, sees the categories down
// the left and the value labels along the bottom, and reads them back as
// drawn; written upright again, the chart stands as it did.
test("a chart turned by its orientation alone keeps its value labels on the slide", { skip }, async () => {
  const ref = "pptcom:t1";
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const categories = (await ok("get_chart_state", { chart_ref: ref })).categories.map(String).sort();
  const axisTexts = (side) =>
    Object.entries(slideTexts("t1"))
      .filter(([name]) => name.startsWith(`axisLabel-${side}-`))
      .map(([, text]) => text);
  const writes = {
    document: (orientation, doc) => ok("set_chart_data", { chart_ref: ref, chart_data: { ...doc, orientation } }),
    property: (orientation) =>
      ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: { path: "orientation", value: orientation } }] }),
  };
  const wrong = [];
  for (const [how, write] of Object.entries(writes)) {
    for (const [orientation, categorySide, valueSide] of [["horizontal", "left", "bottom"], ["vertical", "bottom", "left"]]) {
      const doc = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
      await write(orientation, doc);
      const what = `${how} ${orientation}`;
      const shownCategories = axisTexts(categorySide).sort();
      if (JSON.stringify(shownCategories) !== JSON.stringify(categories)) wrong.push(`${what}: ${categorySide} shows ${JSON.stringify(shownCategories)}`);
      const values = axisTexts(valueSide);
      if (!(values.length > 1 && values.every((t) => Number.isFinite(Number(t))))) wrong.push(`${what}: ${valueSide} shows ${JSON.stringify(values)}`);
      const state = await ok("get_chart_state", { chart_ref: ref });
      const read = state.axes.find((a) => a.side === valueSide)?.labels.slice().sort();
      if (JSON.stringify(read) !== JSON.stringify(values.slice().sort())) wrong.push(`${what}: reads ${JSON.stringify(read)} on the ${valueSide}`);
      const turned = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
      if (turned.axes[categorySide]?.id !== "domain") wrong.push(`${what}: the ${categorySide} axis is ${JSON.stringify(turned.axes[categorySide]?.id)}`);
    }
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
  if (process.env.PLV_KEEP_PNG) {
    await writes.property("horizontal");
    const png = path.join(s.home, "t1.png");
    await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
    fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, "drawn-t1-turned.png"));
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
});

// A legend the agent puts outside the chart at a point on the slide stands
// there, written in a whole document or by its slide place alone, and stays
// there when the chart is turned; the chart keeps its own place.
test("a legend placed outside the chart stands at its point on the slide", { skip }, async () => {
  const ref = "pptcom:l1";
  const original = (await ok("get_chart_data", { chart_ref: ref })).chart_data;
  const chartBox = (boxes) => {
    const plot = boxes.filter((b) => !b.name.startsWith("legend") && Number.isFinite(b.x) && Number.isFinite(b.y));
    return { x: Math.min(...plot.map((b) => b.x)), y: Math.min(...plot.map((b) => b.y)) };
  };
  const legendCorner = () => {
    const legend = slideBoxes("l1").filter((b) => b.name.startsWith("legend"));
    assert.ok(legend.length > 0, "no legend on the slide");
    return { x: Math.min(...legend.map((b) => b.x)), y: Math.min(...legend.map((b) => b.y)) };
  };
  const before = chartBox(slideBoxes("l1"));
  const places = [
    ["document", [700, 50], () => ok("set_chart_data", {
      chart_ref: ref,
      chart_data: { ...original, legend: { ...original.legend, position: "free", outsideChart: true, slideLeft: 700, slideTop: 50 } },
    })],
    ["slide place", [640, 30], () => ok("apply_chart_ops", {
      chart_ref: ref,
      ops: [{ tool: "set_property", args: { path: "legend.slideLeft", value: 640 } }, { tool: "set_property", args: { path: "legend.slideTop", value: 30 } }],
    })],
    ["outside and place", [700, 50], () => ok("apply_chart_ops", {
      chart_ref: ref,
      ops: [
        { tool: "set_property", args: { path: "legend.position", value: "free" } },
        { tool: "set_property", args: { path: "legend.outsideChart", value: true } },
        { tool: "set_property", args: { path: "legend.slideLeft", value: 700 } },
        { tool: "set_property", args: { path: "legend.slideTop", value: 50 } },
      ],
    })],
  ];
  const wrong = [];
  for (const [how, [left, top], write] of places) {
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
    await write();
    const corner = legendCorner();
    if (Math.abs(corner.x - left) > 1 || Math.abs(corner.y - top) > 1) wrong.push(`${how}: the legend stands at ${JSON.stringify(corner)}, not (${left}, ${top})`);
    const chart = chartBox(slideBoxes("l1"));
    if (Math.abs(chart.x - before.x) > 0.5 || Math.abs(chart.y - before.y) > 0.5) wrong.push(`${how}: the chart moved from ${JSON.stringify(before)} to ${JSON.stringify(chart)}`);
    // Turned, the chart's plot moves inside it; the legend stays put.
    await ok("apply_chart_ops", { chart_ref: ref, ops: [{ tool: "set_property", args: { path: "orientation", value: "horizontal" } }] });
    const turned = legendCorner();
    if (Math.abs(turned.x - corner.x) > 0.5 || Math.abs(turned.y - corner.y) > 0.5) wrong.push(`${how}: turned, the legend moved from ${JSON.stringify(corner)} to ${JSON.stringify(turned)}`);
    if (process.env.PLV_KEEP_PNG) {
      const png = path.join(s.home, "l1.png");
      await ok("export_chart_png", { chart_ref: ref, file_path: png, scale_factor: 1 });
      fs.copyFileSync(png, path.join(process.env.PLV_KEEP_PNG, `drawn-l1-${how.replace(/ /g, "-")}.png`));
      // The chart's picture stops at its frame: the deck shows the slide.
      fs.writeFileSync(path.join(process.env.PLV_KEEP_PNG, `drawn-l1-${how.replace(/ /g, "-")}-deck.txt`), deckText());
    }
  }
  await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  assert.deepEqual(wrong, []);
});
