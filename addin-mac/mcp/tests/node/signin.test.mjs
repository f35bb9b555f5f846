// Sign-in across the whole chain: the SDK client, this server, the real
// helper started by the real bridge library inside the simulated PowerPoint,
// the real curl tool and a stand-in account service on the loopback
// interface. An agent is refused until the user signs in through the
// (stand-in) browser; then its chart lands on the slide and shows in the
// rendered picture, and the ribbon's insert button makes a chart in the
// organisation's palette. Runs when PLV_SIM names the simulator and
// PLV_HELPER the helper.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";

const SIM = process.env.PLV_SIM;
const HELPER = process.env.PLV_HELPER;
const TOKEN = "tok-chain-1";

// The account service: sign-in with the S256 proof checked, token checks,
// boot settings with an organisation palette and empty template spaces.
async function fakeAccount() {
  const seen = [];
  const state = { challenge: "", tx: "", approved: false, proofFailed: false };
  const handler = (req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      const url = new URL(req.url, "http://localhost");
      seen.push({ method: req.method, path: url.pathname, brand: req.headers["x-plotvane-brand"], client: req.headers["x-plotvane-client"] });
      const json = (status, value) => {
        res.writeHead(status, { "Content-Type": "application/json" });
        res.end(value === undefined ? "" : JSON.stringify(value));
      };
      const bearer = req.headers.authorization === "Bearer " + TOKEN;
      const key = req.method + " " + url.pathname;
      if (key === "POST /api/pptx/auth/start") {
        state.challenge = JSON.parse(body).code_challenge;
        state.tx = "tx-" + (seen.length + 1);
        state.approved = false;
        const port = server4.address().port;
        return json(201, { auth_url: `https://localhost:${port}/authorize?tx=${state.tx}`, expires_in: 300, transaction_id: state.tx, user_code: "QRST-2345" });
      }
      if (key === "GET /authorize") {
        if (url.searchParams.get("tx") === state.tx) state.approved = true;
        res.writeHead(200, { "Content-Type": "text/plain" });
        return res.end("approved");
      }
      if (key === "POST /api/pptx/auth/exchange") {
        const sent = JSON.parse(body);
        if (sent.transaction_id !== state.tx) return json(400, { message: "invalid_transaction" });
        const proof = crypto.createHash("sha256").update(String(sent.code_verifier)).digest("base64url");
        if (proof !== state.challenge) {
          state.proofFailed = true;
          return json(400, { message: "bad_proof" });
        }
        if (!state.approved) return json(202, {});
        return json(200, { token: TOKEN, user: { email: "ann@example.com", name: "Ann Example" } });
      }
      if (key === "GET /api/validate-token") return json(bearer ? 200 : 401);
      if (key === "GET /api/user") return bearer ? json(200, { email: "ann@example.com", name: "Ann Example" }) : json(401);
      if (key === "GET /api/user/boot-settings") {
        if (!bearer) return json(401);
        return json(200, { organizationSettings: { colorScheme: ["#C00000", "#00A040"] }, chartDefaultSets: [] });
      }
      if (key === "GET /api/chart-templates/spaces" || key === "GET /api/plotvane-default-templates") return json(200, { data: [] });
      return json(404, { message: "no such path" });
    });
  };
  // "localhost" may be either loopback address: answer on both, one port.
  const server4 = http.createServer(handler);
  await new Promise((resolve) => server4.listen(0, "127.0.0.1", resolve));
  const port = server4.address().port;
  const server6 = http.createServer(handler);
  await new Promise((resolve) => {
    server6.once("error", () => resolve());
    server6.listen(port, "::1", resolve);
  });
  const close = () => Promise.all([server4, server6].map((s) => new Promise((r) => (s.listening ? s.close(r) : r()))));
  return { port, seen, state, close };
}

// The pixels of an 8-bit RGB or RGBA PNG without interlacing, as RGBA.
function decodePng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], "a PNG signature");
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const len = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, "8 bits a sample");
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, "colour type " + data[9]);
      assert.equal(data[12], 0, "not interlaced");
    } else if (type === "IDAT") {
      idat.push(data);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

// How many pixels of the box (in picture pixels) are near the colour.
function countNear(img, box, [r, g, b], tolerance = 40) {
  let n = 0;
  for (let y = Math.max(0, box.y); y < Math.min(img.height, box.y + box.h); y++) {
    for (let x = Math.max(0, box.x); x < Math.min(img.width, box.x + box.w); x++) {
      const i = (y * img.width + x) * 4;
      if (Math.abs(img.rgba[i] - r) + Math.abs(img.rgba[i + 1] - g) + Math.abs(img.rgba[i + 2] - b) <= tolerance) n++;
    }
  }
  return n;
}

// The share of pixels of two pictures of one size whose colours are near.
function sameShare(a, b, tolerance = 60) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let same = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    const d = Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
    if (d <= tolerance) same++;
  }
  return same / (a.width * a.height);
}

// The helper's own log, for a failure's message.
function helperLog(home) {
  try {
    return fs.readFileSync(path.join(addinFolder(home), "helper-started.log"), "utf8").slice(-4000);
  } catch {
    return "(no helper log)";
  }
}

function runSim(home, script, env) {
  const file = path.join(home, "script.txt");
  fs.writeFileSync(file, script);
  const child = spawn(SIM, ["run", "--home", home, file], { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
  let out = "";
  let err = "";
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  child.stdout.on("data", (d) => (out += d));
  child.stderr.on("data", (d) => (err += d));
  const until = (text, ms = 60000) =>
    new Promise((resolve, reject) => {
      let timer, limit;
      const stop = () => {
        clearInterval(timer);
        clearTimeout(limit);
      };
      timer = setInterval(() => {
        if (out.includes(text)) {
          stop();
          resolve();
        }
      }, 20);
      limit = setTimeout(() => {
        stop();
        reject(new Error(`no "${text}" from the simulator:\n${out}\n${err.slice(-4000)}\n${helperLog(home)}`));
      }, ms);
      exited.then((code) => {
        stop();
        if (out.includes(text)) resolve();
        else reject(new Error(`the simulator ended (${code}) before "${text}":\n${out}\n${err.slice(-4000)}`));
      });
    });
  return { until, exited, output: () => out, kill: () => child.kill() };
}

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
    fs.writeFileSync(done, "");
    let late;
    const code = await Promise.race([sim.exited, new Promise((r) => (late = setTimeout(() => r("late"), 20000)))]);
    clearTimeout(late);
    if (code === "late") sim.kill();
    await account.close();
    s.done();
  }
});
