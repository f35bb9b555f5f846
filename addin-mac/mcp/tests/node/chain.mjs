// Pieces the tests through the whole chain share: the stand-in account
// service the helper signs in at, PNG pixels, the simulated PowerPoint run
// as a child process with its output watched, a signed-in session of it
// with the SDK client connected, and the shapes its deck holds.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv } from "./helpers.mjs";

export const TOKEN = "tok-chain-1";

// The account service: sign-in with the S256 proof checked, token checks,
// boot settings with an organisation palette and empty template spaces.
export async function fakeAccount() {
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
export function decodePng(bytes) {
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
export function countNear(img, box, [r, g, b], tolerance = 40) {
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
export function sameShare(a, b, tolerance = 60) {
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
export function helperLog(home) {
  try {
    return fs.readFileSync(path.join(addinFolder(home), "helper-started.log"), "utf8").slice(-4000);
  } catch {
    return "(no helper log)";
  }
}

export function runSim(sim, home, script, env) {
  const file = path.join(home, "script.txt");
  fs.writeFileSync(file, script);
  const child = spawn(sim, ["run", "--home", home, file], { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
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
  // Lets the script's last wait-file step pass by writing `done`, and gives the
  // simulator 20 s to end on its own before it is killed.
  const end = async (done) => {
    fs.writeFileSync(done, "");
    let late;
    const code = await Promise.race([exited, new Promise((r) => (late = setTimeout(() => r("late"), 20000)))]);
    clearTimeout(late);
    if (code === "late") child.kill();
  };
  return { until, exited, end, output: () => out, kill: () => child.kill() };
}


// The simulated PowerPoint with tracing on and the helper to start, signed
// in at the stand-in account service; it plays the lines `steps(s)` gives
// for the scratch home `s`, then waits for `done` before it detaches. Once
// it has played the line "cat chart.txt" among them, the SDK client `name`
// is connected to this server. `close` ends it all; the simulator detaches
// by itself `lasts` ms after the steps.
export async function signedInChain(sim, helper, name, steps, lasts = 300000) {
  const s = scratchHome();
  const folder = addinFolder(s.home);
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "trace"), "");
  fs.writeFileSync(path.join(folder, "start-helper"), path.resolve(helper) + "\n");
  // The chart tools work for a signed-in user only.
  const account = await fakeAccount();
  fs.writeFileSync(path.join(folder, "pptx-mac-addin.json"), JSON.stringify({ backend: `http://localhost:${account.port}` }));
  const browser = path.join(s.home, "browser.sh");
  fs.writeFileSync(browser, `#!/bin/sh\nurl=$(printf '%s' "$1" | sed 's|^https://|http://|')\nexec /usr/bin/curl -s -o /dev/null "$url"\n`, { mode: 0o700 });
  const done = path.join(s.home, "done");
  const script = ["cb on", "attach 960", 'wait-log 20000 "ev":"push_open"', "sign-in", "wait-signed-in 30000 1", ...steps(s), `wait-file ${lasts} ${done}`, "detach", ""];
  const run = runSim(sim, s.home, script.join("\n"), { PLV_TEST_BROWSER: browser });
  await run.until("cat chart.txt end");
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) }));
  const close = async () => {
    await client.close();
    await run.end(done);
    await account.close();
    s.done();
  };
  return { s, folder, sim: run, client, close };
}

// A shape line's text field as PowerPoint holds the text: the line writes a
// backslash, TAB, line feed and every character outside ASCII escaped.
export function unescaped(field) {
  return field.replace(/\\(u[0-9A-Fa-f]{4}|[\\tn])/g, (_, e) =>
    e === "n" ? "\n" : e === "t" ? "\t" : e === "\\" ? "\\" : String.fromCharCode(parseInt(e.slice(1), 16)),
  );
}
