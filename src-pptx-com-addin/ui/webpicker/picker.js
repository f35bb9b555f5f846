// The "Insert chart" gallery. It opens no connection of its own: every
// account request goes to the add-in as a "fetch" message, and every choice
// is a message the add-in acts on.
const TYPES = [
  ["Bar Charts", "stackedBar", "Stacked Bar"], ["Bar Charts", "stackedBar100", "100% Stacked Bar"],
  ["Bar Charts", "clusteredBar", "Clustered Bar"], ["Bar Charts", "combo", "Combo"],
  ["Bar Charts", "waterfall", "Waterfall"], ["Bar Charts", "barMekko", "Bar Mekko"],
  ["Bar Charts", "mekko", "Marimekko"], ["Line Charts", "line", "Line"],
  ["Line Charts", "stackedArea", "Stacked Area"], ["Line Charts", "stackedArea100", "100% Stacked Area"],
  ["Other", "pie", "Pie"], ["Other", "donut", "Donut"], ["Other", "scatter", "Scatter Plot"],
  ["Other", "bubble", "Bubble"],
];

const state = { base: "", chosen: undefined, sets: [], spaces: [], nextId: 1, waiting: new Map() };

function post(message) {
  window.webkit.messageHandlers.plv.postMessage(message);
}

function request(method, path) {
  const id = state.nextId++;
  return new Promise((resolve) => {
    state.waiting.set(id, resolve);
    post({ t: "fetch", id, method, path });
  });
}

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (k === "onclick") e.addEventListener("click", v);
    else if (k === "style") e.style.cssText = v;
    else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

const BUTTON = "display:block;width:176px;height:30px;margin:0 8px 8px 0;border:1px solid #d0d0d0;" +
  "border-radius:6px;background:#fff;color:#333;font:500 12.5px -apple-system,sans-serif;cursor:pointer;";
const HEADING = "font:600 11px -apple-system,sans-serif;color:#666;margin:12px 0 6px;";

function setMember() {
  if (state.chosen === undefined) return {};
  return { set: state.chosen };
}

function render() {
  const root = document.getElementById("gallery") || el("div", { id: "gallery" });
  root.replaceChildren();
  root.style.cssText = "display:flex;height:100%;font-family:-apple-system,sans-serif;color:#333;";
  const side = el("div", { style: "width:220px;padding:16px;border-right:1px solid #ececec;overflow:auto;" },
    el("div", { style: "font:600 16px -apple-system,sans-serif;margin-bottom:12px;" }, "Insert chart"));
  const rows = state.sets.map((s) => [s.name || "Untitled", String(s.id)]);
  rows.push(["Plain chart", "none"]);
  for (const [name, id] of rows) {
    const chosen = state.chosen === id || (state.chosen === undefined && id === rows[0][1]);
    side.append(el("button", {
      style: BUTTON + (chosen ? "background:#d4e8f8;font-weight:600;" : ""),
      "data-set": id,
      onclick: () => { state.chosen = id; post({ t: "remember", set: id }); render(); },
    }, name));
  }
  const main = el("div", { style: "flex:1;padding:16px;overflow:auto;" });
  let group = null, box = null;
  for (const [g, type, label] of TYPES) {
    if (g !== group) {
      group = g;
      main.append(el("div", { style: HEADING }, g));
      box = el("div", { style: "display:flex;flex-wrap:wrap;" });
      main.append(box);
    }
    box.append(el("button", {
      style: BUTTON, "data-type": type,
      onclick: () => post(Object.assign({ t: "insert", type }, setMember())),
    }, label));
  }
  for (const space of state.spaces) {
    const list = Array.isArray(space.templates) ? space.templates : [];
    if (!list.length) continue;
    main.append(el("div", { style: HEADING }, space.name || "Templates"));
    const tbox = el("div", { style: "display:flex;flex-wrap:wrap;" });
    for (const t of list) {
      tbox.append(el("button", {
        style: BUTTON, "data-template": String(t.id),
        onclick: () => post(Object.assign({ t: "template", id: String(t.id) }, setMember())),
      }, t.name || "Untitled"));
    }
    main.append(tbox);
  }
  main.append(el("button", { style: BUTTON + "margin-top:16px;", onclick: () => post({ t: "close" }) }, "Close"));
  root.append(side, main);
  if (!root.parentNode) document.body.append(root);
}

async function loadAccount() {
  const answer = await request("GET", "/api/user/boot-settings");
  if (answer.status !== 200) return;
  try {
    const boot = JSON.parse(answer.body);
    state.sets = Array.isArray(boot.chartDefaultSets) ? boot.chartDefaultSets.filter((s) => s && s.id !== undefined) : [];
    state.spaces = boot.templates && Array.isArray(boot.templates.spaces) ? boot.templates.spaces : [];
  } catch (e) {
    return;
  }
  render();
}

window.plvReceive = (message) => {
  if (!message || typeof message !== "object") return;
  if (message.t === "init") {
    state.base = message.base;
    if (typeof message.remembered === "string") state.chosen = message.remembered;
    render();
    post({ t: "shown" });
    loadAccount();
  } else if (message.t === "reply") {
    const resolve = state.waiting.get(message.id);
    if (resolve) {
      state.waiting.delete(message.id);
      resolve(message);
    }
  } else if (message.t === "show") {
    post({ t: "shown" });
  }
};

document.addEventListener("keydown", (e) => {
  if (e.key === "Escape") post({ t: "close" });
});

post({ t: "hello" });
