// What an agent reads of a chart held to what PowerPoint holds on its
// slide: the chart's shapes from the simulated PowerPoint's deck, and every
// element of get_chart_state compared with them, the differences as text.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { unescaped } from "./chain.mjs";

// The sample charts of the repository, by name.
export const EXAMPLES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../examples");
export const SAMPLES = fs.readdirSync(EXAMPLES).filter((n) => n.endsWith(".json")).map((n) => n.slice(0, -5)).sort();

// PowerPoint's colour number (blue, green, red from the high byte down) as
// "#RRGGBB"; null for none.
function hex(field) {
  const n = Number(field);
  if (!(n >= 0)) return null;
  return "#" + [n & 255, (n >> 8) & 255, (n >> 16) & 255].map((c) => c.toString(16).padStart(2, "0")).join("").toUpperCase();
}

// The chart's shapes on the slide, as PowerPoint holds them: name (without
// the merge suffix), kind, box, fill and line colours and text.
export function chartShapes(folder, id) {
  const deck = JSON.parse(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"));
  const chart = deck.slides.flatMap((sl) => sl.charts).find((c) => c.id === id);
  assert.ok(chart, `no chart ${id} on the slides`);
  return chart.lines
    .map((l) => l.split("\t"))
    .filter((f) => f[0] === "S")
    .map((f) => ({
      name: f[1].split("#")[0],
      kind: f[2],
      x: Number(f[3]),
      y: Number(f[4]),
      w: Number(f[5]),
      h: Number(f[6]),
      fill: hex(f[7]),
      line: hex(f[8]),
      text: f[2] === "text" ? unescaped(f[12]) : null,
    }));
}

// Texts in the order they stand: down a column, or along a row.
export function standingOrder(shapes) {
  const column = shapes.every((one) => Math.abs(one.x - shapes[0].x) < 0.5);
  return [...shapes].sort((a, b) => (column ? a.y - b.y : Math.abs(a.y - b.y) < 0.5 ? a.x - b.x : a.y - b.y));
}

// The value a tick label stands for: a number with an optional "$" before it
// and "%" or a K, M or B scale after it; NaN for any other text.
function tickValue(text) {
  const m = /^([$]?)(-?[\d,]*\.?\d+)(%|K|M|B)?$/.exec(text);
  if (!m) return NaN;
  return Number(m[2].replace(/,/g, "")) * ({ K: 1e3, M: 1e6, B: 1e9 }[m[3]] ?? 1);
}

// Every element of the state held to the slide; the differences, as text.
export function mismatches(what, state, shapes) {
  const wrong = [];
  const expect = (label, got, want) => {
    if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push(`${what} ${label}: read ${JSON.stringify(got)}, drawn ${JSON.stringify(want)}`);
  };
  const byName = new Map(shapes.map((one) => [one.name, one]));
  const texts = (re) => shapes.filter((one) => one.kind === "text" && re.test(one.name));
  const sorted = (xs) => [...xs].sort();
  for (const key of ["title", "subtitle", "footnote"]) expect(key, state[key], byName.get(key)?.text ?? null);
  // The legend: each text where it stands, with the colour of its mark (a
  // line's over the swatch under it) and the series it names.
  const legend = standingOrder(texts(/^legendText-/));
  expect("legend visible", state.legend.visible, legend.length > 0);
  expect("legend texts", state.legend.entries.map((e) => e.text), legend.map((one) => one.text));
  expect(
    "legend colours",
    state.legend.entries.map((e) => e.color),
    legend.map((one) => {
      const s = one.name.slice("legendText-".length);
      const line = byName.get(`legendLine-${s}`);
      const icon = byName.get(`legendIcon-${s}`);
      return line?.line ?? icon?.fill ?? icon?.line ?? byName.get(`legendMarker-${s}`)?.fill ?? null;
    }),
  );
  // Each entry names its series (a scatter chart's, the group its rows name).
  const named = state.series.map((one) => one.name);
  const groups = state.chartType === "scatter" ? state.series.map((one) => one.values.at(-1)) : named;
  for (const e of state.legend.entries) {
    if (!groups.includes(e.series) || e.series !== e.text) wrong.push(`${what} legend entry ${JSON.stringify(e)} names no series it shows`);
  }
  // Each entry stands for a series the chart draws a mark of: a bar Mekko's
  // width row sets its columns' widths and draws nothing of its own.
  for (const e of state.chartType === "scatter" ? [] : state.legend.entries) {
    const s = named.indexOf(e.series);
    const mark = new RegExp(`^(segments-${s}-\\d+|segment-\\d+-${s}|(line|area|slice)-${s}|areaLine-${s}-\\d+)$`);
    if (!shapes.some((one) => mark.test(one.name))) wrong.push(`${what} legend entry ${JSON.stringify(e)} names a series drawn nowhere`);
  }
  // Each axis by its side: tick labels in the order they stand, title, gridlines.
  const sides = [...new Set(shapes.map((one) => one.name).filter((n) => /^(axisLabel|axisTitle|axisLine|gridline)-/.test(n)).map((n) => n.split("-")[1]))];
  expect("axis sides", sorted(state.axes.map((a) => a.side)), sorted(sides));
  for (const a of state.axes) {
    // By their centres: a long label centred on its tick starts left of a
    // short one on the tick before it.
    const along = ["bottom", "top"].includes(a.side) ? (one) => one.x + one.w / 2 : (one) => -(one.y + one.h / 2);
    const ticks = texts(new RegExp(`^axisLabel-${a.side}-`)).sort((p, q) => along(p) - along(q));
    expect(`${a.side} axis labels`, a.labels, ticks.map((one) => one.text));
    expect(`${a.side} axis title`, a.title, byName.get(`axisTitle-${a.side}`)?.text ?? null);
    expect(`${a.side} gridlines`, a.gridlines, shapes.some((one) => one.name.startsWith(`gridline-${a.side}-`)));
    // A value axis's ends: the values its axis line's ends stand at, from
    // where its evenly stepped tick labels stand (an axis break jumps).
    const line = byName.get(`axisLine-${a.side}`);
    const vertical = ["left", "right"].includes(a.side);
    const at = (one) => (vertical ? one.y + one.h / 2 : one.x + one.w / 2);
    const stops = ticks.map((one) => ({ v: tickValue(one.text), at: at(one) }));
    if (a.min === null || !line || stops.length < 2 || stops.some((t) => Number.isNaN(t.v))) continue;
    const [lo, hi] = [stops[0], stops.at(-1)];
    // Labels that all read alike (values finer than their format) tell no scale.
    if (hi.v === lo.v) continue;
    const per = (hi.at - lo.at) / (hi.v - lo.v);
    if (stops.some((t) => Math.abs(lo.at + (t.v - lo.v) * per - t.at) > 1)) continue;
    const value = (pos) => lo.v + (pos - lo.at) / per;
    const ends = (vertical ? [line.y + line.h, line.y] : [line.x, line.x + line.w]).map(value);
    const near = (x, y) => Math.abs(x - y) <= 0.01 * Math.abs(hi.v - lo.v);
    if (!near(ends[0], a.min) || !near(ends[1], a.max)) wrong.push(`${what} ${a.side} axis: read ${a.min} to ${a.max}, drawn ${ends[0]} to ${ends[1]}`);
  }
  // Each bar in the colour the state gives it: a colour of its own under its
  // series' point colours, else its series' colour; a merged run of bars in
  // one of those. A slice, line or area edge stands in its series' colour.
  const pointColours = (s) => state.series[s]?.pointColors ?? [];
  const ownColour = (s, p) => pointColours(s).find((c) => c.category === state.categories[p])?.color;
  const seriesColour = (s) => state.series[s]?.color ?? null;
  const colourOf = (one) => one.fill ?? one.line;
  for (const one of state.chartType === "scatter" ? [] : shapes) {
    const single = /^segment-(\d+)-(\d+)$/.exec(one.name);
    const merged = /^(?:segments|line|slice)-(\d+)(?:-\d+)?$/.exec(one.name);
    const edge = /^areaLine-(\d+)-\d+$/.exec(one.name);
    if (single) expect(`${one.name} colour`, colourOf(one), ownColour(+single[2], +single[1]) ?? seriesColour(+single[2]));
    if (merged && ![seriesColour(+merged[1]), ...pointColours(+merged[1]).map((c) => c.color)].includes(colourOf(one))) {
      wrong.push(`${what} ${one.name} is drawn in ${colourOf(one)}, read ${seriesColour(+merged[1])} and ${JSON.stringify(pointColours(+merged[1]))}`);
    }
    if (edge) expect(`${one.name} colour`, colourOf(one), seriesColour(+edge[1]));
  }
  for (const [s, one] of state.series.entries()) {
    for (const c of one.pointColors ?? []) {
      const p = state.categories.indexOf(c.category);
      const drawn = shapes.some((x) => (x.name === `segment-${p}-${s}` || x.name.startsWith(`segments-${s}-`)) && x.fill === c.color);
      if (!drawn) wrong.push(`${what} ${one.name} at ${c.category} reads ${c.color}, which no bar of it is drawn in`);
    }
  }
  // What each series is drawn as, by its marks on the slide (none for a
  // hidden series or a bar Mekko's width row); a scatter chart's rows are
  // its points, each in its marker's colour.
  const marks = {
    bar: (s) => new RegExp(`^(segment-\\d+-${s}|segments-${s}-\\d+)$`),
    line: (s) => new RegExp(`^line-${s}$`),
    area: (s) => new RegExp(`^(area-${s}|areaLine-${s}-\\d+)$`),
    slice: (s) => new RegExp(`^slice-${s}$`),
  };
  for (const [s, one] of state.series.entries()) {
    if (state.chartType === "scatter") {
      // Points are numbered among the rows that have an x and a y: a row
      // without them draws nothing and the rows after it come one sooner.
      const placed = (row) => typeof row.values[0] === "number" && typeof row.values[1] === "number";
      const index = state.series.slice(0, s).filter(placed).length;
      const point = placed(one) ? shapes.find((x) => new RegExp(`^point-${index}-\\d+$`).test(x.name)) : undefined;
      expect(`${one.name} drawn as`, one.drawnAs, point ? "point" : null);
      expect(`${one.name} point colour`, one.color ?? null, point ? point.fill ?? point.line : null);
      continue;
    }
    const drawn = Object.keys(marks).filter((k) => shapes.some((x) => marks[k](s).test(x.name)));
    expect(`${one.name} drawn as`, one.drawnAs, drawn.length ? drawn.join(" and ") : null);
    if (drawn.length && state.chartType !== "pie" && state.chartType !== "donut" && !["left", "right", "bottom", "top"].includes(one.axis)) {
      wrong.push(`${what} ${one.name} reads no value axis: ${JSON.stringify(one.axis)}`);
    }
  }
  // A line stands against the value axis it reads: its highest and lowest
  // values at the heights that axis's tick labels give them.
  for (const [s, one] of state.series.entries()) {
    const line = byName.get(`line-${s}`);
    if (one.drawnAs !== "line" || !line || !["left", "right"].includes(one.axis)) continue;
    const stops = texts(new RegExp(`^axisLabel-${one.axis}-`)).map((x) => ({ v: tickValue(x.text), at: x.y + x.h / 2 }));
    if (stops.length < 2 || stops.some((t) => Number.isNaN(t.v))) continue;
    const [lo, hi] = [stops.reduce((a, b) => (a.v < b.v ? a : b)), stops.reduce((a, b) => (a.v > b.v ? a : b))];
    const y = (v) => lo.at + ((v - lo.v) * (hi.at - lo.at)) / (hi.v - lo.v);
    // Only against an evenly stepped axis: an axis break jumps.
    if (stops.some((t) => Math.abs(y(t.v) - t.at) > 1)) continue;
    const values = one.values.filter((v) => typeof v === "number");
    const [top, bottom] = [y(Math.max(...values)), y(Math.min(...values))];
    if (Math.abs(top - line.y) > 8 || Math.abs(bottom - (line.y + line.h)) > 8) {
      wrong.push(`${what} ${one.name} reads the ${one.axis} axis, where its line spans ${top} to ${bottom}; it is drawn from ${line.y} to ${line.y + line.h}`);
    }
  }
  // A waterfall's total column stands in the colour its total reads: its
  // own shape, or a run of total columns of one colour merged into one shape
  // that spans the column's category label.
  for (const t of state.chartType === "waterfall" ? state.totals : []) {
    // The categories stand along the bottom, or down the left of a horizontal chart.
    const across = state.orientation === "horizontal";
    const tick = byName.get(`axisLabel-${across ? "left" : "bottom"}-${t.index}`);
    const centre = tick && (across ? tick.y + tick.h / 2 : tick.x + tick.w / 2);
    const run = shapes.find((x) => /^segments-total-\d+$/.test(x.name) && (across ? x.y <= centre && centre <= x.y + x.h : x.x <= centre && centre <= x.x + x.w));
    expect(`total column ${t.index} colour`, t.color, (byName.get(`segment-${t.index}-total`) ?? run)?.fill ?? null);
  }
  // A total's label is its column's (a clustered chart's, its bar's); the
  // labels of a waterfall's floating columns are data labels.
  for (const t of state.totals) {
    const shape = `totalLabel-${t.index}` + (t.series === undefined ? "" : `-${named.indexOf(t.series)}`);
    expect(`total ${shape}`, t.label, byName.get(shape)?.text ?? null);
  }
  expect(
    "data labels and totals",
    sorted([...state.dataLabels.map((l) => l.label), ...state.totals.map((t) => t.label).filter((l) => l !== null)]),
    sorted(texts(/^(dataLabel|seriesLabel|totalLabel)-/).map((one) => one.text)),
  );
  // A data label names the category it stands at; a pie's slices are its
  // series and stand at none (its grid's one column has a header no slice shows).
  for (const l of state.dataLabels) {
    if (l.category !== null && (state.chartType === "pie" || !state.categories.includes(l.category))) wrong.push(`${what} data label ${JSON.stringify(l)} names a category the chart does not show`);
  }
  // A bubble chart's size key: its title and its circles' labels in order.
  const keyTitle = byName.get("sizeKeyTitle")?.text ?? null;
  const keyLabels = texts(/^sizeKeyLabel-\d+$/).sort((p, q) => p.name.slice(13) - q.name.slice(13)).map((one) => one.text);
  expect("size key", state.sizeKey, keyTitle === null && keyLabels.length === 0 ? null : { labels: keyLabels, title: keyTitle });
  expect("text boxes", state.textBoxes, texts(/^textBox-/).map((one) => ({ id: one.name.slice(8), text: one.text })));
  expect("direct labels", sorted(state.directLabels.map((l) => l.label)), sorted(texts(/^directLabel-/).map((one) => one.text)));
  for (const l of state.directLabels) if (!named.includes(l.series)) wrong.push(`${what} direct label ${JSON.stringify(l)} names no series`);
  // An annotation's label is the text of its shapes; one drawn without a
  // text reads null.
  const labelShapes = (a) =>
    ({ horizontalLine: `annotation-hll-label-${a.id}-`, shadedRegion: `shaded-region-${a.id}-label` })[a.kind] ?? `annotation-${a.id}-text-`;
  for (const a of state.annotations) {
    const drawn = shapes.filter((one) => one.kind === "text" && one.name.startsWith(labelShapes(a))).map((one) => one.text);
    expect(`annotation ${a.id}`, a.label, drawn.length ? drawn.join(" ") : null);
  }
  // One break read back for each break marked on the slide, its coverage
  // as its marks stand: one mark across the plot, or one per bar it cuts.
  const marked = [...new Set(shapes.map((one) => /^axisBreak-(\d+)(?:-|$)/.exec(one.name)?.[1]).filter((k) => k !== undefined))].sort((a, b) => a - b);
  expect("axis breaks", state.axisBreaks.length, marked.length);
  for (const [k, b] of state.axisBreaks.entries()) {
    const across = shapes.some((one) => one.name === `axisBreak-${marked[k]}-mask`);
    expect(`axis break ${b.id} coverage`, b.coverageMode, across ? "fullWidth" : "local");
  }
  // Nothing drawn goes unread: every text on the slide is one of the above.
  const read = [
    ...["title", "subtitle", "footnote"].map((k) => state[k]),
    ...state.legend.entries.map((e) => e.text),
    ...state.axes.flatMap((a) => [...a.labels, a.title]),
    ...state.dataLabels.map((l) => l.label),
    ...state.totals.map((t) => t.label),
    ...state.textBoxes.map((t) => t.text),
    ...state.directLabels.map((l) => l.label),
    ...(state.sizeKey ? [state.sizeKey.title, ...state.sizeKey.labels] : []),
    // An arrow's label joins its own text and its value, each a shape.
    ...state.annotations.flatMap((a) => (a.label === null ? [] : [a.label, ...a.label.split(" ")])),
  ].filter((t) => t !== null);
  const unread = shapes.filter((one) => one.kind === "text" && !read.includes(one.text));
  for (const one of unread) wrong.push(`${what}: ${one.name} "${one.text}" is drawn and not read back`);
  return wrong;
}

