// The server driven by the MCP SDK's own stdio client.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { SERVER, fakeHelper, scratchHome, serverEnv, textOf } from "./helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

async function connect(home, tmp) {
  const transport = new StdioClientTransport({ command: SERVER, args: [], env: serverEnv(home, tmp), stderr: "pipe" });
  let stderr = "";
  const client = new Client({ name: "plv-peer-test", version: "1.0.0" });
  await client.connect(transport);
  transport.stderr?.on("data", (d) => (stderr += d));
  return { client, stderr: () => stderr };
}

test("tools/list equals the golden list and describes 56 tools", async () => {
  const s = scratchHome();
  const { client, stderr } = await connect(s.home, s.tmp);
  try {
    const info = client.getServerVersion();
    assert.equal(info.name, "plotvane-powerpoint");
    assert.equal(info.version, "1.9.23");
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });
    assert.match(client.getInstructions(), /^Controls desktop PowerPoint/);
    const { tools } = await client.listTools();
    assert.equal(tools.length, 56);
    const golden = JSON.parse(fs.readFileSync(path.join(here, "golden-tools.json"), "utf8"));
    assert.deepEqual(tools, golden);
    assert.equal(stderr(), "", "the server writes nothing to standard error");
  } finally {
    await client.close();
    s.done();
  }
});

test("without a helper: ping tells to open PowerPoint; embedded tools answer", async () => {
  const s = scratchHome();
  const { client } = await connect(s.home, s.tmp);
  try {
    const ping = await client.callTool({ name: "ping", arguments: {} });
    assert.equal(ping.isError, true);
    assert.match(textOf(ping), /^powerpoint_unavailable: .*\); open PowerPoint with the add-in$/);
    const types = await client.callTool({ name: "describe_chart_types", arguments: {} });
    assert.equal(types.isError, false);
    assert.equal(JSON.parse(textOf(types)).chart_types.length, 14);
    const recipe = await client.callTool({ name: "get_recipe", arguments: { query: "profit walk" } });
    assert.equal(recipe.isError, false);
    assert.equal(textOf(recipe).split("\n")[0], "recipe: pl-bridge: P&L bridge (finance, type waterfall)");
    const cmds = await client.callTool({ name: "list_commands", arguments: { query: "ALIGN" } });
    assert.equal(JSON.parse(textOf(cmds)).commands.length, 6);
    const unknown = await client.callTool({ name: "no_such_tool", arguments: {} });
    assert.equal(unknown.isError, true);
  } finally {
    await client.close();
    s.done();
  }
});

test("with a fake helper: operations, renders and refusals", async () => {
  const s = scratchHome();
  const png = fs.readFileSync(path.join(here, "fixture.png"));
  const helper = await fakeHelper(s.home, (op, args) => {
    if (op === "Ping") return { op: "Ping", log: [], protocol: 1, version: "1.9.23", pid: 42 };
    if (op === "AddSlide") return { op: "AddSlide", slide_id: 257, log: [] };
    if (op === "RenderSlide") {
      const file = path.join(helper.folder, "render-1.png");
      fs.writeFileSync(file, png);
      return { path: file, width: args.width, height: 720 };
    }
    if (op === "DeleteSlide") return "E\tnot_found\tno slide 9\n";
    if (op === "GetChartDocument") return "J\t{\"ok\":false,\"error\":{\"code\":\"not_found\",\"message\":\"chart pptcom:1 is not open\"}}\n";
    return { echo: op };
  });
  const { client } = await connect(s.home, s.tmp);
  try {
    const ping = await client.callTool({ name: "ping", arguments: {} });
    assert.equal(ping.isError, false);
    assert.deepEqual(JSON.parse(textOf(ping)), {
      pid: 42, protocol: 1, version: "1.9.23", server: { name: "plv-pptx-mac-mcp", version: "1.9.23" },
    });
    const slide = await client.callTool({ name: "add_slide", arguments: { title: "Hello" } });
    assert.deepEqual(JSON.parse(textOf(slide)), { slide_id: 257 });
    const render = await client.callTool({ name: "render_slide", arguments: { index: 1 } });
    assert.equal(render.isError, false);
    assert.equal(render.content[0].type, "image");
    assert.equal(render.content[0].mimeType, "image/png");
    assert.deepEqual(Buffer.from(render.content[0].data, "base64"), png);
    assert.deepEqual(JSON.parse(render.content[1].text), { height: 720, width: 1280 });
    assert.deepEqual(fs.readdirSync(helper.folder).filter((f) => f.endsWith(".png")), []);
    assert.deepEqual(fs.readdirSync(path.join(s.tmp, "plv-pptx-mcp")), [], "no file stays");
    const del = await client.callTool({ name: "delete_slide", arguments: { slide_id: 9 } });
    assert.equal(del.isError, true);
    assert.match(textOf(del), /^not_found: no slide 9 Call list_presentations/);
    const ops = await client.callTool({
      name: "apply_chart_ops",
      arguments: { chart_ref: "pptcom:1", ops: [{ tool: "format_numbers" }, { tool: "set_layout", args: { orientation: "sideways" } }] },
    });
    assert.equal(ops.isError, true);
    assert.match(textOf(ops), /^invalid_args: ops\[1\] \(set_layout\): orientation must be one of/);
    assert.deepEqual(helper.requests.map((r) => r.op), ["Ping", "AddSlide", "RenderSlide", "DeleteSlide"]);
    assert.equal(helper.requests[2].args.width, 1280);
  } finally {
    await client.close();
    await helper.close();
    s.done();
  }
});
