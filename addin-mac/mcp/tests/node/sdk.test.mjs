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
    assert.match(textOf(del), /^not_found: no slide 9\. Call list_presentations/);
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

test("with a fake helper: create_chart from data and from a recipe builds the document first", async () => {
  const s = scratchHome();
  const helper = await fakeHelper(s.home, (op, args) => {
    if (op === "CreateChart") return { op, log: [], chart_ref: "pptcom:11", slide_id: 256, slide_index: 1, shape_id: 9, shapes: 12 };
    return "E\tunexpected\t" + op + "\n";
  });
  const { client } = await connect(s.home, s.tmp);
  try {
    const made = await client.callTool({
      name: "create_chart",
      arguments: {
        type: "clusteredBar", title: "Revenue by region", categories: ["North", "South", "West"],
        series: [{ name: "2024", values: [10, 12, 9] }, { name: "2025", values: [11, 14, 8] }], index: 2,
      },
    });
    assert.equal(made.isError, false, textOf(made));
    const answer = JSON.parse(textOf(made));
    assert.equal(answer.chart_ref, "pptcom:11");
    assert.equal(answer.ready, true);
    assert.equal(answer.box, null);
    const sent = helper.requests[0];
    assert.equal(sent.op, "CreateChart");
    assert.equal(sent.args.index, 2);
    assert.equal(sent.args.slide_id, undefined);
    assert.equal(sent.args.document.chartType, "clusteredBar");
    assert.ok(sent.args.document.canvas.width > 0);

    const recipe = await client.callTool({ name: "create_chart", arguments: { recipe: "pl-bridge" } });
    assert.equal(recipe.isError, false, textOf(recipe));
    const steps = JSON.parse(textOf(recipe)).steps;
    assert.equal(steps[0].step, "create");
    assert.equal(steps[0].result.recipe, "pl-bridge");
    assert.equal(helper.requests[1].args.document.chartType, "waterfall");

    const refused = await client.callTool({ name: "create_chart", arguments: { type: "line", categories: ["a"] } });
    assert.equal(refused.isError, true);
    assert.equal(textOf(refused), "invalid_args: create_chart needs type, categories and series, or a recipe");
    assert.equal(helper.requests.length, 2, "a refused create sends nothing");
  } finally {
    await client.close();
    await helper.close();
    s.done();
  }
});

test("with a fake helper: a batch whose second step fails writes nothing", async () => {
  const s = scratchHome();
  let document = null;
  const helper = await fakeHelper(s.home, (op, args) => {
    if (op === "GetChartDocument") return { document };
    return { chart_ref: args.chart_ref, shapes: 3 };
  });
  const { client } = await connect(s.home, s.tmp);
  try {
    // A real document: the one create_chart would build.
    const types = await client.callTool({ name: "describe_chart_types", arguments: {} });
    assert.equal(types.isError, false);
    const first = await client.callTool({
      name: "apply_chart_ops",
      arguments: { chart_ref: "pptcom:3", ops: [{ tool: "format_numbers", args: { decimals: 1 } }] },
    });
    // Without a document the script refuses; with one it applies.
    assert.equal(first.isError, true);
    document = JSON.parse(fs.readFileSync(path.join(here, "../../../../src-pptx-com-addin/engine/data/template-line.json"), "utf8"));
    const batch = await client.callTool({
      name: "apply_chart_ops",
      arguments: {
        chart_ref: "pptcom:3",
        ops: [{ tool: "format_numbers", args: { decimals: 1 } }, { tool: "manage_axis_breaks", args: { action: "remove", id: "nope" } }],
      },
    });
    assert.equal(batch.isError, true, textOf(batch));
    assert.match(textOf(batch), /^chart_op_refused: 1:manage_axis_breaks: /);
    const ok = await client.callTool({
      name: "apply_chart_ops",
      arguments: { chart_ref: "pptcom:3", ops: [{ tool: "format_numbers", args: { decimals: 1 } }] },
    });
    assert.equal(ok.isError, false, textOf(ok));
    assert.equal(JSON.parse(textOf(ok)).status, "applied");
    assert.deepEqual(helper.requests.map((r) => r.op),
      ["GetChartDocument", "GetChartDocument", "GetChartDocument", "SetChartDocument"]);
  } finally {
    await client.close();
    await helper.close();
    s.done();
  }
});
