// Shared pieces of the peer tests: a scratch home folder, the server's
// environment, and a fake helper on the real Unix socket the server uses.
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

export const SERVER = process.env.PLV_MCP_SERVER;
if (!SERVER) throw new Error("PLV_MCP_SERVER must name the plv-pptx-mac-mcp executable");

// A short home folder: the socket path under it must fit a socket address.
export function scratchHome() {
  const home = fs.mkdtempSync("/tmp/plvn-");
  const tmp = path.join(home, "tmp");
  fs.mkdirSync(tmp);
  return { home, tmp, done: () => fs.rmSync(home, { recursive: true, force: true }) };
}

export function addinFolder(home) {
  return path.join(home, "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane");
}

export function serverEnv(home, tmp) {
  return { HOME: home, TMPDIR: tmp, PATH: process.env.PATH ?? "/usr/bin:/bin" };
}

// Answers each "op" line with what `answer(op, args)` returns: an object
// (sent as a "J" line with ok true unless it has ok) or a string (sent as the
// raw body). Records every request.
export async function fakeHelper(home, answer) {
  const folder = addinFolder(home);
  fs.mkdirSync(folder, { recursive: true });
  const sock = path.join(folder, "helper.sock");
  const requests = [];
  const server = net.createServer((c) => {
    let buf = "";
    c.on("data", (d) => {
      buf += d.toString("utf8");
      const nl = buf.indexOf("\n");
      if (nl < 0) return;
      const line = buf.slice(0, nl);
      const [verb, op, json] = line.split("\t");
      const args = JSON.parse(json);
      requests.push({ verb, op, args });
      let body = answer(op, args);
      if (typeof body !== "string") {
        body = "J\t" + JSON.stringify({ ok: true, ...body }) + "\nT\t1\n";
      }
      const bytes = Buffer.from(body, "utf8");
      c.end(Buffer.concat([Buffer.from(bytes.length + "\n"), bytes]));
    });
    c.on("error", () => {});
  });
  await new Promise((resolve) => server.listen(sock, resolve));
  return { requests, folder, close: () => new Promise((r) => server.close(r)) };
}

export function textOf(result) {
  return result.content.filter((c) => c.type === "text").map((c) => c.text).join("\n");
}
