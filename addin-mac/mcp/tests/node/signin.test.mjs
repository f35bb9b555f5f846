// Sign-in across the whole chain: the SDK client, this server, the real
// helper started by the real bridge library inside the simulated PowerPoint,
// the real curl tool and a stand-in account service on the loopback
// interface. An agent is refused until the user signs in through the
// (stand-in) browser; then its chart lands on the slide and shows in the
// rendered picture, and the ribbon's insert button makes a chart in the
// organisation's palette. Runs when PLV_SIM names the simulator and
// PLV_HELPER the helper.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";
import { TOKEN, countNear, decodePng, fakeAccount, runSim, sameShare } from "./chain.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;

// PLV_KEEP_PNG names a folder where the pictures stay, to look at.
async function render(client, name) {
  const result = await client.callTool({ name: "render_slide", arguments: { index: 1, width: 960 } });
  assert.equal(result.isError, false, textOf(result));
  assert.equal(result.content[0].mimeType, "image/png");
  const bytes = Buffer.from(result.content[0].data, "base64");
  if (process.env.PLV_KEEP_PNG) fs.writeFileSync(path.join(process.env.PLV_KEEP_PNG, name + ".png"), bytes);
  return decodePng(bytes);
}

// The stand-in account service is on the loopback interface, which only test
// builds accept (the build says which in PLV_LOOPBACK_ACCOUNT_SERVICE).
const LOOPBACK = process.env.PLV_LOOPBACK_ACCOUNT_SERVICE !== "0";

test("an agent's chart is refused until the user signs in, then lands on the slide", {
  skip: (!(SIM && HELPER) && "PLV_SIM or PLV_HELPER is not set") ||
    (!LOOPBACK && "needs the loopback account service, which only test builds accept"),
}, async () => {
  const s = scratchHome();
  const account = await fakeAccount();
  const folder = addinFolder(s.home);
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "trace"), "");
  fs.writeFileSync(path.join(folder, "start-helper"), path.resolve(HELPER) + "\n");
  // The bridge gives the helper the add-in's folder as its state folder.
  fs.writeFileSync(path.join(folder, "pptx-mac-addin.json"), JSON.stringify({ backend: `http://localhost:${account.port}` }));
  // The stand-in browser approves the sign-in it is shown, over plain HTTP.
  const opened = path.join(s.home, "opened.txt");
  const browser = path.join(s.home, "browser.sh");
  fs.writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\nurl=$(printf '%s' "$1" | sed 's|^https://|http://|')\nexec /usr/bin/curl -s -o /dev/null "$url"\n`, { mode: 0o700 });
  const go = path.join(s.home, "go-sign-in"), insert = path.join(s.home, "go-insert"), done = path.join(s.home, "done");
  const gallery = path.join(s.home, "go-gallery");
  const sim = runSim(
    SIM,
    s.home,
    [
      "cb on",
      "attach 960",
      'wait-log 20000 "ev":"push_open"',
      "signed-in",
      `wait-file 120000 ${go}`,
      "sign-in",
      "wait-signed-in 30000 1",
      "ribbon",
      `wait-file 120000 ${insert}`,
      "insert",
      "charts",
      // The gallery: the page (played by the script, this PowerPoint has no
      // web engine) says hello, asks the account for the user through the
      // helper, and picks a pie.
      `wait-file 120000 ${gallery}`,
      "insert-from",
      'wp-post {"t":"hello"}',
      'wp-post {"id":5,"method":"GET","path":"/api/user","t":"fetch"}',
      "wait 1500",
      'wp-post {"set":"none","t":"insert","type":"pie"}',
      "wait 300",
      "wp-page",
      `wait-file 120000 ${done}`,
      "detach",
      "",
    ].join("\n"),
    { PLV_TEST_BROWSER: browser },
  );
  const transport = new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) });
  const client = new Client({ name: "plv-signin", version: "1.0.0" });
  const chart = {
    type: "clusteredBar", title: "Revenue by region", categories: ["North", "South", "West"],
    series: [{ name: "2025", values: [10, 14, 8] }], index: 1,
  };
  try {
    await sim.until("signed-in ");
    assert.match(sim.output(), /signed-in 0\n/);
    await client.connect(transport);

    const refused = await client.callTool({ name: "create_chart", arguments: chart });
    assert.equal(refused.isError, true, textOf(refused));
    assert.match(textOf(refused), /^signed_out: /);
    const blank = await render(client, "blank");
    const whole = { x: 0, y: 0, w: blank.width, h: blank.height };
    const white = countNear(blank, whole, [255, 255, 255]);
    assert.equal(white, blank.width * blank.height, "an empty slide is white");

    fs.writeFileSync(go, "");
    await sim.until("wait-signed-in seen");
    await sim.until("ribbon ");
    assert.match(sim.output(), /ribbon 1 /);
    assert.ok(fs.readFileSync(opened, "utf8").startsWith(`https://localhost:${account.port}/authorize?tx=`));
    assert.equal(account.state.proofFailed, false);
    for (const r of account.seen.filter((r) => r.path.startsWith("/api/"))) {
      assert.equal(r.brand, "plotvane", r.path);
      assert.equal(r.client, "pptx-native", r.path);
    }
    // The token never reaches the files of the add-in's folders in the clear.
    for (const f of fs.readdirSync(folder, { recursive: true })) {
      const p = path.join(folder, f);
      if (fs.statSync(p).isFile()) assert.ok(!fs.readFileSync(p, "latin1").includes(TOKEN), p);
    }

    const made = await client.callTool({ name: "create_chart", arguments: chart });
    assert.equal(made.isError, false, textOf(made) + "\n" + sim.output());
    const answer = JSON.parse(textOf(made));
    assert.match(answer.chart_ref, /./);
    const drawn = await render(client, "agent-chart");
    const dark = drawn.width * drawn.height - countNear(drawn, whole, [255, 255, 255], 60);
    assert.ok(dark > 2000, `the chart shows in the picture (${dark} pixels not white)`);
    assert.equal(countNear(drawn, whole, [0xc0, 0, 0]), 0, "the agent's chart keeps its own colours");
    // The picture as it was looked at when this test was written.
    const stored = decodePng(fs.readFileSync(new URL("./agent-chart.png", import.meta.url)));
    const share = sameShare(drawn, stored);
    assert.ok(share > 0.995, `the slide looks as stored (${(share * 100).toFixed(2)}% of the pixels alike)`);

    // The ribbon's insert button: a new chart in the organisation's palette.
    fs.writeFileSync(insert, "");
    await sim.until("charts");
    assert.match(sim.output(), /insert 1\n/);
    const inserted = await render(client, "inserted");
    const red = countNear(inserted, whole, [0xc0, 0, 0]);
    const green = countNear(inserted, whole, [0, 0xa0, 0x40]);
    assert.ok(red > 500 && green > 500, `the inserted chart takes the organisation's colours (${red} red, ${green} green pixels)`);

    // The gallery's account request goes through the helper and curl to the
    // account service with the session's token; its pie lands on the slide.
    const before = account.seen.filter((r) => r.path === "/api/user").length;
    fs.writeFileSync(gallery, "");
    await sim.until("wp-page ");
    const out = sim.output();
    assert.match(out, /insert-from 1\n/);
    assert.match(out, /wp-file plvpicker:\/\/picker\/index\.html 200 /);
    assert.equal(account.seen.filter((r) => r.path === "/api/user").length, before + 1);
    const reply = out.split("\n").find((l) => l.startsWith("wp-script ") && l.includes('"id":5'));
    assert.ok(reply, out);
    assert.match(reply, /"status":200/);
    assert.match(reply, /Ann Example/);
    assert.match(out, /wp-page hidden/);
    const picked = await render(client, "picked");
    assert.ok(sameShare(picked, inserted) < 0.99, "the pie changed the slide");
  } finally {
    await client.close();
    await sim.end(done);
    await account.close();
    s.done();
  }
});
