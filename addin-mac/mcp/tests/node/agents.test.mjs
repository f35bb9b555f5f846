// Two AI agents at once: two official SDK clients, each with a server of its
// own, work on one presentation through the one helper and the simulated
// PowerPoint (the real bridge library and VBA stand-in), 30 calls each, side
// by side. PowerPoint takes one relayed operation at a time, so a call that
// needs PowerPoint may be told "busy" while the other agent's is running;
// a call the helper answers from what it holds never is, and a refused call
// changes nothing. Runs when PLV_SIM names the simulator and PLV_HELPER the
// helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";
import { fakeAccount, runSim } from "./chain.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const skip = (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
  (process.env.PLV_LOOPBACK_ACCOUNT_SERVICE === "0" && "needs the loopback account service, which only test builds accept");

let s, account, sim, folder, done;
const agents = [];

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
    ["cb on", "attach 960", 'wait-log 20000 "ev":"push_open"', "sign-in", "wait-signed-in 30000 1", `wait-file 600000 ${done}`, "detach", ""].join("\n"),
    { PLV_TEST_BROWSER: browser },
  );
  await sim.until("wait-signed-in ");
  for (const name of ["agent-a", "agent-b"]) {
    const client = new Client({ name, version: "1.0.0" });
    await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
    agents.push(client);
  }
});

after(async () => {
  if (skip) return;
  for (const c of agents) await c.close();
  await sim.end(done);
  await account.close();
  s.done();
});

async function call(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  return { name, args, error: result.isError === true, text: textOf(result) };
}

// The simulated PowerPoint's own account of the presentation.
function deck() {
  return JSON.parse(fs.readFileSync(path.join(folder, "deck.txt"), "utf8"));
}

const bars = (title, values) => ({
  type: "clusteredBar", title, categories: ["North", "South", "West"], series: [{ name: "2025", values }],
});

test("two agents at once: no call that needs no relayed operation is refused as busy", { skip }, async () => {
  const [a, b] = agents;
  // Each agent's chart, made one after the other.
  const made = [];
  for (const [client, title, x] of [[a, "A's chart", 40], [b, "B's chart", 500]]) {
    const r = await call(client, "create_chart", { ...bars(title, [10, 14, 8]), index: 1, x, y: 150, w: 400, h: 300 });
    assert.equal(r.error, false, r.text);
    made.push(JSON.parse(r.text).chart_ref);
  }
  // One agent's job: reads of its chart, edits of it, the catalogue, and
  // what PowerPoint alone knows.
  const job = (ref, who) => {
    const steps = [];
    for (let i = 0; i < 5; i++) {
      steps.push(
        ["ping", {}],
        ["get_chart_state", { chart_ref: ref }],
        ["describe_chart_types", {}],
        ["get_chart_data", { chart_ref: ref }],
        ["edit_chart", { chart_ref: ref, title: `${who} ${i}` }],
        ["list_charts", {}],
      );
    }
    return steps;
  };
  const run = async (client, steps) => {
    const out = [];
    for (const [name, args] of steps) out.push(await call(client, name, args));
    return out;
  };
  const jobs = [job(made[0], "A"), job(made[1], "B")];
  assert.equal(jobs[0].length, 30);
  const answers = await Promise.all([run(a, jobs[0]), run(b, jobs[1])]);
  const busy = "busy: another operation is running in PowerPoint";
  const refused = answers.flat().filter((r) => r.error && r.text === busy);
  // The two agents did meet: some call waited on the other's operation.
  assert.ok(refused.length > 0, "no call of one agent met an operation of the other");
  // Needs PowerPoint: the list of the presentation's charts, and an edit
  // (PowerPoint first says whether the chart may be changed).
  const relayed = new Set(["list_charts", "edit_chart"]);
  for (const [k, agent] of answers.entries()) {
    const who = k === 0 ? "A" : "B";
    let title = `${who}'s chart`;
    for (const r of agent) {
      const what = `${who}: ${r.name} ${JSON.stringify(r.args)}: ${r.text.slice(0, 300)}`;
      if (!relayed.has(r.name)) {
        assert.equal(r.error, false, what);
      } else if (r.error) {
        assert.equal(r.text, busy, what);
      }
      // Each agent alone edits its chart, one call after the other: a read
      // gives the last edit that was made, and a refused edit made nothing.
      if (r.name === "edit_chart" && !r.error) title = r.args.title;
      if (r.name === "get_chart_state") {
        const state = JSON.parse(r.text);
        assert.equal(state.title, title, what);
        assert.deepEqual(state.series, [{ axis: "left", color: "#1F4E79", drawnAs: "bar", name: "2025", values: [10, 14, 8] }], what);
      }
      if (r.name === "get_chart_data") assert.match(JSON.stringify(JSON.parse(r.text).chart_data.title), new RegExp(title.replace(/'/g, ".")), what);
    }
    // PowerPoint holds the last edit that was answered, no refused one (a
    // chart write reaches the VBA just after the tool has answered).
    const storedTitle = () => {
      const stored = deck().slides[0].charts.find((c) => "pptcom:" + c.id === made[k]);
      return stored ? JSON.parse(stored.document).title.text.replace(/<[^>]*>/g, "") : undefined;
    };
    for (let i = 0; i < 250 && storedTitle() !== title; i++) await new Promise((r) => setTimeout(r, 20));
    assert.equal(storedTitle(), title, who);
  }
});
