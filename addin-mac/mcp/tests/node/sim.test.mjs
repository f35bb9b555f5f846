// An agent's view of what the user selected: the SDK client asks this
// server for the selection while the simulated PowerPoint, with the real
// bridge library and helper, shows a chart whose bar the user clicked. Runs
// when PLV_SIM names the simulator and PLV_HELPER the helper.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const EXAMPLE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../examples/stacked-bar-revenue.json");

// Runs a simulator script; resolves once its output holds `ready`.
function runSim(home, script, ready) {
  const file = path.join(home, "script.txt");
  fs.writeFileSync(file, script);
  const child = spawn(SIM, ["run", "--home", home, file], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  const seen = new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => {
      out += d;
      if (out.includes(ready)) resolve();
    });
    exited.then((code) => reject(new Error(`the simulator ended (${code}) before "${ready}":\n${out}`)));
  });
  return { seen, exited, output: () => out, kill: () => child.kill() };
}

// A scratch home whose add-in folder starts the helper, with tracing on.
function simHome() {
  const s = scratchHome();
  const folder = addinFolder(s.home);
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "trace"), "");
  fs.writeFileSync(path.join(folder, "start-helper"), path.resolve(HELPER) + "\n");
  return s;
}

// A script's start: the add-in attached and the sample chart on the slide.
const withChart = [
  "cb on",
  "attach 960",
  'wait-log 20000 "ev":"push_open"',
  `place c1 100 80 ${EXAMPLE}`,
  'select-until 30000 -- "ev":"load","chart":"c1"',
];

// Ends a test's run: the files the script waits for are written, so that it
// goes on to its end, and the simulator is stopped when it is not done in time.
async function finish(sim, s, files) {
  for (const f of files) fs.writeFileSync(f, "");
  const code = await Promise.race([sim.exited, new Promise((r) => setTimeout(() => r("late"), 20000))]);
  if (code === "late") sim.kill();
  s.done();
}

test("get_selection reports the bar the user clicked in the overlay", { skip: !(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set" }, async () => {
  const s = simHome();
  const done = path.join(s.home, "done");
  const sim = runSim(
    s.home,
    [
      ...withChart,
      "click c1 segment-0-0",
      "cat chart.txt",
      `wait-file 120000 ${done}`,
      "detach",
      "",
    ].join("\n"),
    "cat chart.txt end",
  );
  const transport = new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) });
  const client = new Client({ name: "plv-sim", version: "1.0.0" });
  try {
    await sim.seen;
    assert.match(sim.output(), /cat chart\.txt c1\n/);
    await client.connect(transport);
    const result = await client.callTool({ name: "get_selection", arguments: {} });
    assert.equal(result.isError, false, textOf(result) + "\n" + sim.output());
    const selection = JSON.parse(textOf(result));
    // PowerPoint itself dropped the chart when the overlay took it; the
    // overlay's selection says which chart and which bar.
    assert.deepEqual(selection.chart_refs, []);
    assert.equal(selection.overlay.chart_ref, "pptcom:c1");
    assert.deepEqual(selection.overlay.chart_refs, ["pptcom:c1"]);
    assert.deepEqual(selection.overlay.parts, ["segment-0-0"]);
  } finally {
    await client.close();
    await finish(sim, s, [done]);
  }
});

// The user clicks the open plot of a chart, one with values and one whose
// series hold none yet: the plot area is selected, and the agent is told
// so, not shown a selection of nothing.
test("get_selection reports the plot area the user clicked, with or without values", { skip: !(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set" }, async () => {
  for (const [what, blank, at] of [["with values", false, "300 130"], ["without values", true, "400 250"]]) {
    const s = simHome();
    const done = path.join(s.home, "done");
    const chart = JSON.parse(fs.readFileSync(EXAMPLE, "utf8"));
    if (blank) chart.seriesData = chart.seriesData.map((row, r) => (r === 0 ? row : row.map((cell, c) => (c === 0 ? cell : null))));
    const file = path.join(s.home, "chart.json");
    fs.writeFileSync(file, JSON.stringify(chart));
    const sim = runSim(
      s.home,
      [...withChart.slice(0, 3), `place c1 100 80 ${file}`, withChart[4], "shapes c1",
        `down ${at}`, `up ${at}`, "wait 300", `down ${at}`, `up ${at}`, "wait 300", "cat chart.txt", `wait-file 120000 ${done}`, "detach", ""].join("\n"),
      "cat chart.txt end",
    );
    const client = new Client({ name: "plv-sim", version: "1.0.0" });
    try {
      await sim.seen;
      assert.match(sim.output(), /cat chart\.txt c1\n/, what);
      // Bars stand on the slide only where the chart has values.
      assert.equal(/^shape c1 segments?-/m.test(sim.output()), !blank, `${what}\n${sim.output()}`);
      await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
      const result = await client.callTool({ name: "get_selection", arguments: {} });
      assert.equal(result.isError, false, textOf(result));
      assert.deepEqual(JSON.parse(textOf(result)).overlay, { chart_ref: "pptcom:c1", chart_refs: ["pptcom:c1"], parts: ["plotArea"] }, what);
    } finally {
      await client.close();
      await finish(sim, s, [done]);
    }
  }
});

// The user has a chart selected in the overlay; an agent adds a text box
// and selects it. PowerPoint's selection is the text box alone, and the
// overlay lets go of the chart: neither the agent nor the user is shown a
// chart still selected.
test("select of a text box takes the selection from the overlay's chart", { skip: !(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set" }, async () => {
  const s = simHome();
  const [picked, done] = ["picked", "done"].map((n) => path.join(s.home, n));
  const sim = runSim(
    s.home,
    [
      ...withChart,
      "click c1 center",
      "cat chart.txt",
      `wait-file 120000 ${picked}`,
      "wait 300",
      "cat chart.txt",
      `wait-file 120000 ${done}`,
      "detach",
      "",
    ].join("\n"),
    "cat chart.txt end",
  );
  const client = new Client({ name: "plv-sim", version: "1.0.0" });
  const ok = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${name}: ${textOf(result)}\n${sim.output()}`);
    return JSON.parse(textOf(result));
  };
  try {
    await sim.seen;
    assert.match(sim.output(), /cat chart\.txt c1\n/);
    await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
    assert.deepEqual((await ok("get_selection")).overlay.chart_refs, ["pptcom:c1"]);
    const box = await ok("add_text_box", { index: 1, x: 720, y: 440, w: 120, text: "Note" });
    await ok("select", { index: 1, shape_ids: [box.shape_id] });
    const selection = await ok("get_selection");
    assert.deepEqual(selection.chart_refs, []);
    assert.deepEqual(selection.shape_ids, [box.shape_id]);
    assert.deepEqual(selection.overlay.chart_refs, []);
    fs.writeFileSync(picked, "");
    // The simulator's second look at the overlay's selected chart finds none.
    const looks = () => sim.output().split("cat chart.txt end\n");
    for (let i = 0; i < 500 && looks().length < 3; i++) await new Promise((r) => setTimeout(r, 20));
    assert.equal(looks().length, 3, sim.output());
    assert.doesNotMatch(looks()[1], /cat chart\.txt c1/, sim.output());
  } finally {
    await client.close();
    await finish(sim, s, [picked, done]);
  }
});

// PowerPoint's add-in lets go of the helper (as when PowerPoint quits) and
// comes back: meanwhile every tool that needs PowerPoint says so at once,
// and none reports a chart made that no slide holds.
test("with PowerPoint gone the tools say so, and work again once it is back", { skip: !(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set" }, async () => {
  const s = simHome();
  const [gone, back, done] = ["gone", "back", "done"].map((n) => path.join(s.home, n));
  const sim = runSim(
    s.home,
    ["cb on", "attach 960", 'wait-log 20000 "ev":"push_open"', `wait-file 120000 ${gone}`, "detach",
      `wait-file 120000 ${back}`, "attach 960", 'wait-log 20000 "ev":"push_open"', "cat trace", `wait-file 120000 ${done}`, "detach", ""].join("\n"),
    "cat trace end",
  );
  const client = new Client({ name: "plv-sim", version: "1.0.0" });
  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    return { error: result.isError, text: textOf(result) };
  };
  // The helper learns of the closed channel from its reader: asked until it has.
  const until = async (name, error) => {
    let r;
    for (let i = 0; i < 100; i++) {
      r = await call(name);
      if (r.error === error) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return r;
  };
  try {
    await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
    assert.equal((await until("ping", false)).error, false, sim.output());
    fs.writeFileSync(gone, "");
    assert.deepEqual(await until("ping", true), {
      error: true, text: "powerpoint_unavailable: the Plotvane add-in is not listening; open PowerPoint with the add-in",
    });
    const away = { error: true, text: "powerpoint_unavailable: the add-in is not listening; select a chart once" };
    assert.deepEqual(await call("list_presentations"), away);
    // Not queued for nobody until the relay's deadline: refused as the rest.
    assert.deepEqual(await call("list_charts"), away);
    assert.deepEqual(await call("create_chart", { type: "clusteredBar", categories: ["A", "B"], series: [{ name: "S", values: [1, 2] }] }), away);
    assert.deepEqual(await call("set_chart_data", { chart_ref: "pptcom:c1", chart_data: {} }), away);
    fs.writeFileSync(back, "");
    await sim.seen;
    assert.equal((await until("ping", false)).error, false, sim.output());
    const open = await call("list_presentations");
    assert.equal(open.error, false, open.text);
    assert.equal(JSON.parse(open.text).presentations.length, 1);
  } finally {
    await client.close();
    await finish(sim, s, [gone, back, done]);
  }
});
