// The server driven by the MCP Inspector's command line.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { SERVER, scratchHome } from "./helpers.mjs";

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const inspector = path.join(here, "node_modules/.bin/mcp-inspector");

async function cli(s, ...args) {
  const env = { ...process.env, HOME: s.home, TMPDIR: s.tmp, MCP_CATALOG_PATH: path.join(s.tmp, "catalog.json") };
  try {
    const { stdout } = await run(inspector, ["--cli", "-e", `HOME=${s.home}`, "-e", `TMPDIR=${s.tmp}`, SERVER, ...args],
                                 { env, timeout: 60000 });
    return JSON.parse(stdout);
  } catch (e) {
    // A tool result with isError ends the inspector with status 5; its
    // standard output still holds the result.
    if (e.code === 5 && e.stdout) return JSON.parse(e.stdout);
    throw e;
  }
}

test("inspector lists the tools and calls a few", async () => {
  const s = scratchHome();
  try {
    const list = await cli(s, "--method", "tools/list");
    assert.equal(list.tools.length, 56);
    assert.equal(list.tools[0].name, "ping");
    const types = await cli(s, "--method", "tools/call", "--tool-name", "describe_chart_types");
    assert.equal(types.isError, false);
    const recipe = await cli(s, "--method", "tools/call", "--tool-name", "get_recipe", "--tool-arg", "query=EBITDA bridge");
    assert.match(recipe.content[0].text, /^recipe: pl-bridge: P&L bridge/);
    const ping = await cli(s, "--method", "tools/call", "--tool-name", "ping");
    assert.equal(ping.isError, true);
    assert.match(ping.content[0].text, /open PowerPoint with the add-in$/);
  } finally {
    s.done();
  }
});
