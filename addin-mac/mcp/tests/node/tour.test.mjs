// Every write an agent has, on every sample chart, each followed by the
// agent's reads held to what the simulated PowerPoint's slide holds: the
// chart state element by element (axes with their ends and label formats,
// legend entries in order with their colours, data labels, titles, hidden
// series) against the chart's shapes. A write the chart cannot take answers
// an error and leaves the chart as it was, in its document and on the slide.
// Runs when PLV_SIM names the simulator and PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { textOf } from "./helpers.mjs";
import { signedInChain } from "./chain.mjs";
import { EXAMPLES, SAMPLES as EVERY_SAMPLE, chartShapes, mismatches } from "./slide.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");
// PLV_TOUR_SHARD "k/n" tours every n-th sample from the k-th, so that the
// tour can run as several tests side by side; unset, it tours them all.
const [shard, shards] = (process.env.PLV_TOUR_SHARD ?? "0/1").split("/").map(Number);
const SAMPLES = EVERY_SAMPLE.filter((_, i) => i % shards === shard);

const KINDS = ["clusteredBar", "stackedBar", "stackedBar100", "line", "stackedArea", "stackedArea100", "pie", "donut", "scatter", "bubble", "waterfall", "mekko", "barMekko", "combo"];

let chain, client, folder;

// Each test has a PowerPoint of its own with every sample chart on its
// slide, which stays attached for as long as a busy machine takes the test.
async function withSamples(run) {
  chain = await signedInChain(SIM, HELPER, "plv-tour", () => [
    ...SAMPLES.flatMap((name, i) => [
      `place t${i} ${20 + 10 * i} ${20 + 5 * i} ${path.join(EXAMPLES, name + ".json")}`,
      `select-until 30000 -- "ev":"load","chart":"t${i}"`,
    ]),
    "cat chart.txt",
  ], 1200000);
  ({ client, folder } = chain);
  try {
    await run();
  } finally {
    await chain.close();
  }
}

async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  return { error: result.isError === true, text: textOf(result) };
}

async function ok(name, args) {
  const { error, text } = await call(name, args);
  assert.equal(error, false, `${name} ${JSON.stringify(args)}: ${text}`);
  return JSON.parse(text);
}

const stateOf = (ref) => ok("get_chart_state", { chart_ref: ref });
const documentOf = async (ref) => (await ok("get_chart_data", { chart_ref: ref })).chart_data;

// One write and what follows it: an answered write is read back as drawn
// (and `check` holds what it asked for); a refused one changed nothing.
async function tour(what, ref, id, tool, args, check) {
  const wrong = [];
  const [doc, shapes] = [await documentOf(ref), chartShapes(folder, id)];
  const done = await call(tool, { chart_ref: ref, ...args });
  const label = `${what}: ${tool} ${JSON.stringify(args).slice(0, 160)}`;
  if (done.error) {
    if (JSON.stringify(await documentOf(ref)) !== JSON.stringify(doc)) wrong.push(`${label} was refused (${done.text}) and changed the document`);
    if (JSON.stringify(chartShapes(folder, id)) !== JSON.stringify(shapes)) wrong.push(`${label} was refused (${done.text}) and changed the slide`);
    return { wrong, refused: done.text };
  }
  const state = await stateOf(ref);
  wrong.push(...mismatches(label, state, chartShapes(folder, id)));
  if (check) wrong.push(...check(state).map((w) => `${label}: ${w}`));
  // The deck's listing names the chart by what its data and type now are.
  if (!["edit_chart", "set_chart_data"].includes(tool)) return { wrong, state };
  const listed = (await ok("list_charts", {})).charts.find((one) => one.chart_ref === ref);
  const rows = (await documentOf(ref)).seriesData.length - 1;
  if (listed?.chart_type !== state.chartType || listed?.series !== rows) {
    wrong.push(`${label}: list_charts reads ${JSON.stringify(listed && { chart_type: listed.chart_type, series: listed.series })}, the chart is a ${state.chartType} of ${rows} series`);
  }
  return { wrong, state };
}

const valueAxis = (state) => state.axes.find((a) => a.min !== null && a.min !== undefined);

test("every chart type change of every sample chart is read back as drawn", { skip }, () => withSamples(async () => {
  const wrong = [];
  for (const [i, name] of SAMPLES.entries()) {
    const ref = `pptcom:t${i}`;
    const original = await documentOf(ref);
    for (const type of KINDS.filter((k) => k !== original.chartType)) {
      const stored = { donut: "pie", bubble: "scatter" }[type] ?? type;
      const step = await tour(name, ref, `t${i}`, "edit_chart", { type }, (state) => (state.chartType === stored ? [] : [`reads type ${state.chartType}`]));
      wrong.push(...step.wrong);
      await ok("set_chart_data", { chart_ref: ref, chart_data: original });
    }
  }
  assert.deepEqual(wrong, []);
}));

test("every write of every sample chart is read back as drawn", { skip }, () => withSamples(async () => {
  const wrong = [];
  const refused = [];
  for (const [i, name] of SAMPLES.entries()) {
    const ref = `pptcom:t${i}`;
    const id = `t${i}`;
    const original = await documentOf(ref);
    const first = await stateOf(ref);
    const names = first.series.map((one) => one.name);
    const values = first.series.map((one) => one.values);
    const rows = (f) => first.series.map((one, s) => ({ name: one.name, values: one.values.map((v, p) => (typeof v === "number" ? f(v, s, p) : v)) }));
    const steps = [
      ["edit_chart", { title: "Tour of writes" }, (st) => (st.title === "Tour of writes" ? [] : [`title reads ${st.title}`])],
      ["edit_chart", { title: "" }, (st) => (st.title === null ? [] : [`title reads ${st.title}`])],
      ["edit_chart", { subtitle: "Second line" }],
      ["edit_chart", { footnote: "Source: tour" }],
      ["set_chart_furniture", { dataLabels: true }],
      ["format_numbers", { target: "dataLabels", format: "#,##0.00" }],
      ["format_numbers", { target: "yAxis", prefix: "$", decimals: 1 }],
      ["configure_axes", { axes: [{ axis: "primaryRange", min: -50, max: 500 }] },
        (st) => (valueAxis(st) && (valueAxis(st).min !== -50 || valueAxis(st).max !== 500) ? [`axis reads ${valueAxis(st).min} to ${valueAxis(st).max}`] : [])],
      ["configure_axes", { axes: [{ axis: "primaryRange", min: null, max: null }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", numberFormat: { postfix: "%", decimals: 0 } }] }],
      ["edit_chart", { series: rows((v) => -v) }],
      ["edit_chart", { series: rows((v) => v * 1e12) }],
      ["edit_chart", { series: rows((v) => v * 1e-7) }],
      ["edit_chart", { series: rows((v, s, p) => (p % 2 ? v : null)) }],
      ["edit_chart", { series: rows((v) => v) }],
      // A value cell holding text, as a data sheet or a linked workbook can give it.
      ["set_chart_data", { chart_data: { ...original, seriesData: original.seriesData.map((row, r) => (r === 1 ? row.map((cell, c) => (c === 1 ? "n/a" : cell)) : row)) } }],
      ["set_chart_data", { chart_data: original }],
      ["edit_chart", { series: [...rows((v) => v)].reverse() }],
      ["edit_chart", { series: rows((v) => v).slice(0, Math.max(1, names.length - 1)) }],
      ["edit_chart", { series: [...rows((v) => v), { name: "Added", values: values[0].map((v) => (typeof v === "number" ? v / 2 : v)) }] }],
      ["style_series", { series: [{ index: 0, color: "#7030A0" }] }],
      ["style_series", { series: [{ index: 0, visible: false }] }],
      ["style_series", { series: [{ index: 0, visible: true }] }],
      ["set_chart_furniture", { dataLabels: false }],
      ["set_chart_furniture", { legend: true }],
      ...["topLeft", "bottomCenter", "rightTop", "leftBottom", "right", "top"].map((p) => ["set_chart_furniture", { legendPosition: p }]),
      ["set_chart_furniture", { legendReverseOrder: true }],
      ["apply_chart_ops", { ops: [{ tool: "set_property", args: { path: "bar.padding", value: 0.6 } }] }],
      ["setup_chart_type", { combo: { rightAxisSeries: [names.at(-1)] } }],
      ["apply_house_style", { palette: ["#112233", "#445566", "#778899"] }],
      ["set_layout", { orientation: "horizontal" }],
      ["set_layout", { orientation: "vertical" }],
      ["configure_axes", { axes: [{ axis: "primaryRange", min: "low" }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", min: 100, max: 10 }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", min: 5, max: 5 }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", tickInterval: 7 }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", tickInterval: null }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", title: "Amount", titleVisible: true }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", titleVisible: false }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", gridlines: true }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", labelsVisible: false }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", labelsVisible: true }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", visible: false }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", visible: true }] }],
      ["configure_axes", { axes: [{ axis: "primaryRange", moveTo: "right" }] }],
      ["configure_axes", { axes: [{ axis: "domain", labelPosition: "top" }] }],
      ["configure_axes", { axes: [{ axis: "domain", labelPosition: "auto" }] }],
      ["configure_axes", { axes: [{ axis: "domain", dateFormat: "MMM yy" }] }],
      ["format_numbers", { target: "all", scale: "K", decimals: 2, postfix: "K" }],
      ["format_numbers", { target: "all", format: "0%" }],
      ["set_chart_furniture", { dataLabels: true, dataLabelParts: ["percentage"] }],
      ["set_chart_furniture", { dataLabelParts: ["absolute"] }],
      ["set_chart_furniture", { totals: true }],
      ["set_chart_furniture", { totals: false }],
      ["setup_chart_type", { pie: { labelPosition: "inside" } }],
      ["setup_chart_type", { pie: { labelPosition: "outside" } }],
      ["edit_chart", { categories: [...first.categories, "Extra"] }],
      ["edit_chart", { categories: first.categories.slice(0, 2) }],
      ["edit_chart", { categories: first.categories }],
      ["style_series", { series: [{ index: names.length - 1, rename: "Renamed" }] }],
      ["style_series", { series: [{ index: 0, categoryColors: [{ categoryIndex: 0, color: "#00A040" }] }] }],
      ["edit_chart", { type: "nonsense" }],
    ];
    for (const [tool, args, check] of steps) {
      const step = await tour(name, ref, id, tool, args, check);
      wrong.push(...step.wrong);
      if (step.refused) refused.push(`${name}: ${tool} ${JSON.stringify(args).slice(0, 80)}: ${step.refused.slice(0, 160)}`);
    }
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  if (process.env.PLV_TOUR_LOG) fs.writeFileSync(process.env.PLV_TOUR_LOG, [...wrong, "--- refused", ...refused].join("\n"));
  assert.deepEqual(wrong, []);
}));

// A legend an agent puts on the slide stands where it was put, on every
// sample chart that draws one: the write that said "outside the chart" and
// gave a place was answered as done while the legend stayed docked. A write
// with nowhere to put it is refused and changes nothing, and a legend docked
// again after standing outside goes back out when given a place alone.
test("a legend written outside the chart stands at its place on the slide, as the agent reads it", { skip }, () => withSamples(async () => {
  const wrong = [];
  const set = (ref, writes) => call("apply_chart_ops", { chart_ref: ref, ops: writes.map(([p, value]) => ({ tool: "set_property", args: { path: p, value } })) });
  const legendAt = (id) => {
    const parts = chartShapes(folder, id).filter((one) => /^legend(Text|Icon|Line|Marker)-/.test(one.name));
    return parts.length ? { x: Math.min(...parts.map((one) => one.x)), y: Math.min(...parts.map((one) => one.y)) } : null;
  };
  for (const [i, name] of SAMPLES.entries()) {
    const ref = `pptcom:t${i}`;
    const id = `t${i}`;
    const original = await documentOf(ref);
    if ((await stateOf(ref)).legend.entries.length === 0) {
      await ok("set_chart_data", { chart_ref: ref, chart_data: { ...original, legend: { ...original.legend, visible: true }, directLabels: { ...original.directLabels, visible: false } } });
    }
    if ((await stateOf(ref)).legend.entries.length === 0) continue;
    assert.equal((await set(ref, [["legend.position", "top"]])).error, false, name);
    const placed = [];
    const put = async (what, writes, [left, top]) => {
      const step = await tour(name, ref, id, "apply_chart_ops", { ops: writes.map(([p, value]) => ({ tool: "set_property", args: { path: p, value } })) });
      wrong.push(...step.wrong);
      if (step.refused) return wrong.push(`${name} ${what}: refused: ${step.refused}`);
      if (step.state.legend.position !== "free") wrong.push(`${name} ${what}: the legend reads ${step.state.legend.position}`);
      const at = legendAt(id);
      if (!at || Math.abs(at.x - left) > 4 || Math.abs(at.y - top) > 4) wrong.push(`${name} ${what}: the legend is drawn at ${JSON.stringify(at)}, written at ${left}, ${top}`);
      placed.push(at);
    };
    await put("outside with its place", [["legend.outsideChart", true], ["legend.slideLeft", 12], ["legend.slideTop", 14]], [12, 14]);
    // Docked again, then given a place alone.
    assert.equal((await set(ref, [["legend.position", "bottom"]])).error, false, name);
    if ((await stateOf(ref)).legend.position !== "bottom") wrong.push(`${name}: the legend docked at the bottom reads ${(await stateOf(ref)).legend.position}`);
    await put("a place alone after docking", [["legend.slideLeft", 30], ["legend.slideTop", 16]], [30, 16]);
    // Outside with nowhere to stand, on a docked legend without a place.
    await ok("set_chart_data", { chart_ref: ref, chart_data: { ...(await documentOf(ref)), legend: { ...(await documentOf(ref)).legend, position: "top", outsideChart: false, slideLeft: undefined, slideTop: undefined } } });
    const nowhere = await tour(name, ref, id, "apply_chart_ops", { ops: [{ tool: "set_property", args: { path: "legend.outsideChart", value: true } }] });
    wrong.push(...nowhere.wrong);
    if (!/^invalid_args: legend\.outsideChart true places the legend on the slide: give legend\.slideLeft and legend\.slideTop/.test(nowhere.refused ?? "")) {
      wrong.push(`${name}: outsideChart alone on a docked legend answered ${nowhere.refused ?? "ok"}`);
    }
    await ok("set_chart_data", { chart_ref: ref, chart_data: original });
  }
  assert.deepEqual(wrong, []);
}));
