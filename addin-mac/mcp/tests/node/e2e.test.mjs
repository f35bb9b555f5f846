// End to end: the SDK client, this server, the real helper process, and a
// client playing the add-in's VBA on the helper's push connection, answering
// relayed PowerPoint operations through "vbadone". Runs when PLV_HELPER names
// the helper executable.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, addinFolder, scratchHome, serverEnv, textOf } from "./helpers.mjs";

const HELPER = process.env.PLV_HELPER;

async function startHelper(home) {
  fs.mkdirSync(addinFolder(home), { recursive: true });
  const child = spawn(HELPER, ["--no-fonts"], { env: { HOME: home, PATH: process.env.PATH }, stdio: ["ignore", "pipe", "pipe"] });
  let err = "";
  await new Promise((resolve, reject) => {
    child.stderr.on("data", (d) => {
      err += d;
      if (err.includes("listening on")) resolve();
    });
    child.on("exit", (code) => reject(new Error(`helper ended with ${code}: ${err}`)));
  });
  return child;
}

// The VBA side: "listen", then one answer per relayed operation.
function fakeVba(home, answer) {
  const seen = [];
  const sock = net.createConnection(path.join(addinFolder(home), "helper.sock"));
  let buf = Buffer.alloc(0);
  sock.on("data", (d) => {
    buf = Buffer.concat([buf, d]);
    for (;;) {
      const nl = buf.indexOf(10);
      if (nl < 0) return;
      const len = Number(buf.subarray(0, nl).toString());
      if (buf.length < nl + 1 + len) return;
      const body = buf.subarray(nl + 1, nl + 1 + len).toString("utf8");
      buf = buf.subarray(nl + 1 + len);
      if (!body.startsWith("Q\t")) continue;  // "ok" after a vbadone, handshakes
      const [head, ...fields] = body.trimEnd().split("\n");
      const op = head.slice(2);
      seen.push({ op, fields });
      sock.write("vbadone\t" + JSON.stringify(answer(op, fields)) + "\n");
    }
  });
  sock.write("listen\n");
  return { seen, close: () => sock.destroy() };
}

test("SDK client, server, helper and a VBA stand-in", { skip: !HELPER && "PLV_HELPER is not set" }, async () => {
  const s = scratchHome();
  const helper = await startHelper(s.home);
  const vba = fakeVba(s.home, (op) => (op === "AddSlide" ? { ok: true, slide_id: 257 } : { ok: false, error: { code: "not_found", message: "no such slide" } }));
  const transport = new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(s.home, s.tmp) });
  const client = new Client({ name: "plv-e2e", version: "1.0.0" });
  await client.connect(transport);
  try {
    // Give the push connection a moment to be registered by the helper.
    let ping;
    for (let i = 0; i < 50; i++) {
      ping = await client.callTool({ name: "ping", arguments: {} });
      if (!ping.isError) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(ping.isError, false, textOf(ping));
    const pong = JSON.parse(textOf(ping));
    assert.equal(pong.platform, "mac");
    assert.deepEqual(pong.server, { name: "plv-pptx-mac-mcp", version: "1.9.23" });
    const slide = await client.callTool({ name: "add_slide", arguments: { title: "Hello", index: 2 } });
    assert.equal(slide.isError, false, textOf(slide));
    assert.deepEqual(JSON.parse(textOf(slide)), { slide_id: 257 });
    const del = await client.callTool({ name: "delete_slide", arguments: { slide_id: 9 } });
    assert.equal(del.isError, true);
    assert.match(textOf(del), /^not_found: no such slide/);
    assert.deepEqual(vba.seen.map((q) => q.op), ["AddSlide", "DeleteSlide"]);
    assert.ok(vba.seen[0].fields.includes("title\tHello"), JSON.stringify(vba.seen[0]));
  } finally {
    await client.close();
    vba.close();
    helper.kill();
    s.done();
  }
});
