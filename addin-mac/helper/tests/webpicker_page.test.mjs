// The web picker's own page script against the real helper: picker.js runs
// in a VM context over a small stand-in of the DOM (no browser here), its
// messages go to the helper as "wp msg" lines over the helper's socket, and
// the helper's action lines come back to it as the bridge would apply them.
// Checks the page's side of the protocol: hello, the init it renders from,
// "shown", the account request it relays, and an insert from a click.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { test } from "node:test";
import vm from "node:vm";

const HELPER = process.env.PLV_HELPER;
const PAGE = process.env.PLV_PICKER_JS;

// Elements as far as the page uses them: children, attributes, style text,
// click listeners and text.
class Element {
  constructor(tag) {
    this.tag = tag;
    this.children = [];
    this.attributes = {};
    this.listeners = {};
    this.style = { cssText: "" };
    this.parentNode = null;
  }
  setAttribute(k, v) {
    this.attributes[k] = String(v);
  }
  addEventListener(kind, fn) {
    (this.listeners[kind] ??= []).push(fn);
  }
  append(...nodes) {
    for (const n of nodes) {
      if (n instanceof Element) n.parentNode = this;
      this.children.push(n);
    }
  }
  replaceChildren() {
    this.children = [];
  }
  get textContent() {
    return this.children.map((c) => (c instanceof Element ? c.textContent : String(c))).join("");
  }
  click() {
    for (const fn of this.listeners.click ?? []) fn({ type: "click" });
  }
  *all() {
    yield this;
    for (const c of this.children) if (c instanceof Element) yield* c.all();
  }
}

function documentStandIn() {
  const body = new Element("body");
  const listeners = {};
  return {
    body,
    createElement: (tag) => new Element(tag),
    getElementById: (id) => [...body.all()].find((e) => e.attributes.id === id) ?? null,
    addEventListener: (kind, fn) => (listeners[kind] ??= []).push(fn),
    key: (key) => (listeners.keydown ?? []).forEach((fn) => fn({ key })),
  };
}

// One connection to the helper: a request line, one framed answer.
function helperLink(sock) {
  const conn = net.createConnection(sock);
  let buf = Buffer.alloc(0);
  const waiting = [];
  conn.on("data", (d) => {
    buf = Buffer.concat([buf, d]);
    while (waiting.length) {
      const nl = buf.indexOf(10);
      if (nl < 0) return;
      const len = Number(buf.subarray(0, nl).toString());
      if (buf.length < nl + 1 + len) return;
      const body = buf.subarray(nl + 1, nl + 1 + len).toString("utf8");
      buf = buf.subarray(nl + 1 + len);
      waiting.shift()(body);
    }
  });
  const ready = new Promise((resolve, reject) => {
    conn.once("connect", resolve);
    conn.once("error", reject);
  });
  return {
    ready,
    ask: (line) => new Promise((resolve) => {
      waiting.push(resolve);
      conn.write(line + "\n");
    }),
    close: () => conn.end(),
  };
}

test("the page's script says hello, renders the init, relays its request and inserts a pie", { skip: !(HELPER && PAGE) && "PLV_HELPER or PLV_PICKER_JS is not set" }, async () => {
  const home = fs.mkdtempSync("/tmp/plvp-");
  const folder = path.join(home, "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane");
  fs.mkdirSync(folder, { recursive: true });
  const sock = path.join(folder, "helper.sock");
  const helper = spawn(HELPER, ["--no-fonts", sock], {
    env: { HOME: home, PATH: process.env.PATH, PLV_STATE_DIR: folder, PLV_CACHE_DIR: folder },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let errors = "";
  helper.stderr.on("data", (d) => (errors += d));
  try {
    for (let i = 0; i < 400 && !fs.existsSync(sock); i++) await new Promise((r) => setTimeout(r, 25));
    const link = helperLink(sock);
    await link.ready;

    const posted = [];
    const actions = [];
    const document = documentStandIn();
    const window = {};
    const context = vm.createContext({ window, document, console, Promise, Map, Object, Array, String, JSON });
    const page = [];
    // The bridge's part: each message to the helper, each answer line acted on.
    const apply = (answer) => {
      for (const line of answer.split("\n")) {
        if (line.startsWith("P\t")) page.push(JSON.parse(line.slice(2)));
        else if (/^(I\t|O\t)/.test(line) || line === "S" || line === "C" || line === "D") actions.push(line);
      }
    };
    let chain = Promise.resolve();
    window.webkit = {
      messageHandlers: {
        plv: {
          postMessage: (m) => {
            const json = JSON.stringify(m);
            posted.push(JSON.parse(json));
            chain = chain.then(() => link.ask("wp\tmsg\t" + json)).then(apply);
          },
        },
      },
    };
    vm.runInContext(fs.readFileSync(PAGE, "utf8"), context, { filename: "picker.js" });
    // The page's messages reach the helper in order; what comes back goes
    // into the page until nothing more is waiting.
    const settle = async () => {
      for (let i = 0; i < 50; i++) {
        await chain;
        if (!page.length) return;
        window.plvReceive(page.shift());
        await new Promise((r) => setImmediate(r));
      }
    };
    await settle();

    assert.deepEqual(posted[0], { t: "hello" });
    assert.ok(posted.some((m) => m.t === "shown"), JSON.stringify(posted));
    assert.ok(actions.includes("S"), "the helper answers shown with S");
    // Signed out, the boot settings request comes back 401 and the page
    // keeps the plain chart only.
    const fetch = posted.find((m) => m.t === "fetch");
    assert.deepEqual(fetch && { method: fetch.method, path: fetch.path }, { method: "GET", path: "/api/user/boot-settings" });
    const buttons = [...document.body.all()].filter((e) => e.tag === "button");
    const sets = buttons.filter((b) => b.attributes["data-set"] !== undefined).map((b) => b.textContent);
    assert.deepEqual(sets, ["Plain chart"]);
    const types = buttons.filter((b) => b.attributes["data-type"]).map((b) => b.attributes["data-type"]);
    assert.equal(types.length, 14);

    buttons.find((b) => b.attributes["data-type"] === "pie").click();
    await settle();
    assert.deepEqual(posted.at(-1), { t: "insert", type: "pie" });
    assert.ok(actions.includes("I\tpie"), actions.join("|"));

    // Choosing the plain chart is remembered; Escape closes.
    buttons.find((b) => b.attributes["data-set"] === "none").click();
    await settle();
    assert.deepEqual(posted.at(-1), { t: "remember", set: "none" });
    document.key("Escape");
    await settle();
    assert.equal(actions.at(-1), "C");
    assert.equal(errors.includes("wp msg: not a message"), false, errors);
    link.close();
  } finally {
    helper.kill();
    await new Promise((r) => helper.once("exit", r));
    fs.rmSync(home, { recursive: true, force: true });
  }
});
