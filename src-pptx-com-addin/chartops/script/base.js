// Shared helpers of the chart-operations script: copies, merges, refusals,
// identifiers and rich text. The script uses no clock, no randomness and no
// host function, so every engine gives the same answer for the same call.

// A refusal: the operation does not fit; its message reaches the caller.
class Refusal extends Error {}

function refuse(message) {
  throw new Refusal(message);
}

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function isNumber(v) {
  return typeof v === 'number' && Number.isFinite(v);
}

// A deep copy of a JSON value.
function copy(v) {
  return v === undefined ? undefined : JSON.parse(JSON.stringify(v));
}

// Merges `patch` into `target`: objects member by member, a null member
// deletes that member, any other value replaces.
function mergeInto(target, patch) {
  for (const key of Object.keys(patch)) {
    const value = patch[key];
    if (value === null) {
      delete target[key];
    } else if (isObject(value) && isObject(target[key])) {
      mergeInto(target[key], value);
    } else {
      target[key] = copy(value);
    }
  }
  return target;
}

// The object at `key` of `owner`, made (or replacing a non-object) when needed.
function objectAt(owner, key) {
  if (!isObject(owner[key])) owner[key] = {};
  return owner[key];
}

// Identifiers: a small generator whose start is fixed by the call's seed, so
// the same call always gives the same identifiers.
const ids = {
  state: 0,
  reset(seed) {
    const text = typeof seed === 'string' && seed.length > 0 ? seed : 'plotvane';
    let h = 2166136261;
    for (let i = 0; i < text.length; i++) {
      h ^= text.charCodeAt(i);
      h = Math.imul(h, 16777619) >>> 0;
    }
    this.state = h;
  },
  next(prefix) {
    // mulberry32
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    const n = (t ^ (t >>> 14)) >>> 0;
    return prefix + '-' + n.toString(16).padStart(8, '0');
  },
  // The next identifier that `taken` does not refuse: every call starts the
  // generator at the same point, so a second add to one chart would
  // otherwise draw the identifier of the first.
  fresh(prefix, taken) {
    let id = this.next(prefix);
    while (taken(id)) id = this.next(prefix);
    return id;
  },
};

function escapeHtml(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// "#RRGGBB" (or "RRGGBB") as "rgb(r, g, b)"; other colour texts stay as they are.
function cssRgb(colour) {
  const m = /^#?([0-9a-fA-F]{6})$/.exec(String(colour));
  if (!m) return String(colour);
  const n = parseInt(m[1], 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
}

// A colour a caller gives, as "#RRGGBB". Anything else (a name such as red,
// a short or rgba form) is refused: the drawing paints no such text, so the
// bars, lines or texts would vanish from the slide behind an answer that
// says the colour was applied.
function hexColour(colour) {
  const m = /^#?([0-9a-fA-F]{6})$/.exec(String(colour));
  if (!m) refuse(`${JSON.stringify(String(colour))} is not a colour; give colours as #RRGGBB, such as #1F4E79.`);
  return '#' + m[1].toUpperCase();
}

// The colours of a "colors" argument: each a colour, empty texts passed over.
function givenColours(colours) {
  return Array.isArray(colours) ? colours.filter((c) => typeof c !== 'string' || c.length > 0).map(hexColour) : colours;
}

// Rich text of a text element: the font element the editors write.
function richText(text, fontFamily, fontColor) {
  const face = escapeHtml(fontFamily || 'Arial').replace(/"/g, '&quot;');
  const lines = String(text).split('\n').map(escapeHtml);
  return `<font face="${face}" style="color: ${cssRgb(fontColor || '#000000')};">${lines.join('<br>')}</font>`;
}

// The plain text of a rich text (tags dropped, entities read).
function plainText(rich) {
  return String(rich)
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<[^>]*>/g, '')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, '&');
}

// Sets a text element's text and shows it; an empty text hides it.
function setElementText(element, text) {
  if (text === '') {
    element.visible = false;
    return;
  }
  element.text = richText(text, element.fontFamily, element.fontColor === 'black' ? '#000000' : element.fontColor);
  element.visible = true;
}

// Changes the face and colour written inside an element's rich text.
function restyleRich(element, fontFamily, fontColor) {
  if (typeof element.text !== 'string') return;
  if (fontFamily !== undefined) {
    const face = escapeHtml(fontFamily).replace(/"/g, '&quot;');
    element.text = element.text.replace(/face="[^"]*"/g, `face="${face}"`);
  }
  if (fontColor !== undefined) {
    element.text = element.text.replace(/color: ?[^;"]*;/g, `color: ${cssRgb(fontColor)};`);
  }
}

// Colours `list` repeated until it holds at least `count` entries.
function cycled(list, count) {
  const out = list.slice();
  for (let i = out.length; i < count && list.length > 0; i++) out.push(list[i % list.length]);
  return out;
}

// The series palette new charts get beyond the colours they are given.
const HOUSE_PALETTE = [
  '#1F4E79', '#2E75B6', '#9DC3E6', '#C55A11', '#F4B183', '#548235',
  '#A9D18E', '#7F7F7F', '#BF9000', '#FFD966', '#7030A0', '#C9A3E6',
];

// The five annotation families every answered document carries.
const ANNOTATION_FAMILIES = ['cagrs', 'levelArrows', 'differenceArrows', 'levelLines', 'horizontalLevelLines'];

function withAnnotations(doc) {
  const annotations = objectAt(doc, 'annotations');
  for (const family of ANNOTATION_FAMILIES) objectAt(annotations, family);
  return doc;
}

function quoted(text) {
  return JSON.stringify(String(text));
}
