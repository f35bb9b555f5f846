// The general chart operations: each takes the current document and the
// operation's arguments and answers the changed document (or a change set to
// merge into it) and a report.

// --- Finding things in a document -------------------------------------------

const SIDES = ['left', 'bottom', 'right', 'top'];

function axesOf(doc) {
  return objectAt(doc, 'axes');
}

function sideWithRole(doc, role) {
  const axes = axesOf(doc);
  const horizontal = doc.orientation === 'horizontal';
  const order = role === 'domain' ? (horizontal ? ['left', 'bottom', 'top', 'right'] : ['bottom', 'left', 'top', 'right'])
    : role === 'primaryRange' ? (horizontal ? ['bottom', 'left', 'top', 'right'] : ['left', 'bottom', 'top', 'right'])
      : ['right', 'top', 'left', 'bottom'];
  for (const side of order) if (isObject(axes[side]) && axes[side].id === role) return side;
  return null;
}

// The sides a chart's axes stand on for an orientation, by axis id: the
// engine reads the categories and the value scale of a turned chart from
// these sides, and the chart's own orientation switch moves them so.
const AXIS_SIDES = {
  horizontal: { domain: 'left', primaryRange: 'bottom', secondaryRange: 'top' },
  vertical: { domain: 'bottom', primaryRange: 'left', secondaryRange: 'right' },
};

// An axis put on a side: its position, its title's id and turn, and a
// category axis's labels follow the side.
function placedAxis(axis, side) {
  const out = isObject(axis) ? copy(axis) : {};
  out.position = side;
  const title = out.axisTitle;
  if (isObject(title)) {
    if (title.id !== undefined && title.id !== null && title.id !== '') {
      const parts = String(title.id).split('-');
      if (parts.length >= 2) {
        parts[parts.length - 2] = side;
        title.id = parts.join('-');
      }
    }
    title.rotation = side === 'left' ? -90 : side === 'right' ? 90 : 0;
  }
  if (out.id === 'domain' && isObject(out.labels)) out.labels.position = side;
  return out;
}

// The four axes of a chart turned to an orientation: the category axis and
// the two value axes on the sides that orientation draws them on, any other
// axis (or an unused one) on the sides left over.
function remapAxes(axes, orientation) {
  const sides = AXIS_SIDES[orientation === 'horizontal' ? 'horizontal' : 'vertical'];
  const known = {};
  let spare = null;
  for (const side of ['left', 'right', 'top', 'bottom']) {
    const axis = isObject(axes) ? axes[side] : undefined;
    if (!isObject(axis)) continue;
    if (Object.prototype.hasOwnProperty.call(sides, axis.id)) known[axis.id] = axis;
    else spare = axis;
  }
  const out = {};
  for (const id of ['domain', 'primaryRange', 'secondaryRange']) {
    if (known[id]) out[sides[id]] = placedAxis(known[id], sides[id]);
  }
  for (const side of ['left', 'right', 'top', 'bottom']) {
    if (out[side]) continue;
    const unused = {
      id: 'unused', enabled: false, visible: false, scaleType: 'band', labels: { visible: false },
      axisTitle: { id: `multiline-${side}-title`, text: '', visible: false },
    };
    out[side] = placedAxis(spare || unused, side);
  }
  return out;
}

// A chart turned to an orientation, its axes moved with it.
function turned(doc, orientation) {
  const now = typeof doc.orientation === 'string' && doc.orientation !== '' ? doc.orientation : 'vertical';
  if (now !== orientation && isObject(doc.axes)) doc.axes = remapAxes(doc.axes, orientation);
  doc.orientation = orientation;
  return doc;
}

const AXIS_ROLE = {
  domain: 'domain', category: 'domain', x: 'domain',
  primaryRange: 'primaryRange', value: 'primaryRange', y: 'primaryRange',
  secondaryRange: 'secondaryRange',
};

// The side of an axis named by role or side.
function resolveAxis(doc, name) {
  if (SIDES.includes(name)) {
    // A side the templates fill with a placeholder ("unused") draws nothing,
    // so a setting there would change the document and not the slide.
    const axis = axesOf(doc)[name];
    if (!isObject(axis)) refuse(`The chart has no ${name} axis.`);
    if (axis.id === 'unused') {
      const held = SIDES.filter((s) => isObject(axesOf(doc)[s]) && typeof axesOf(doc)[s].id === 'string' && axesOf(doc)[s].id !== 'unused');
      refuse(`The chart has no ${name} axis; its axes: ${held.map((s) => `${s} (${axesOf(doc)[s].id})`).join(', ')}.`);
    }
    return name;
  }
  const role = AXIS_ROLE[name];
  const side = role ? sideWithRole(doc, role) : null;
  if (side === null) refuse(`The chart has no ${name} axis.`);
  return side;
}

// A number out of range as an index may be a name that reads as a number
// (a year): the refusal says to give it as text.
function namedAs(names, index, kind) {
  return names.includes(String(index)) ? ` To name the ${kind} ${quoted(index)}, give its name as text.` : '';
}

// The slices of a pie (and the categories of any chart) are categories, not
// series, though a reading of the chart's rows lists each slice as a row of
// its own: the refusal says where such a name goes.
function categoryNotSeries(doc, name) {
  if (!dataOf(doc).categories.includes(name)) return '';
  return isPie(kindOf(doc))
    ? ` ${quoted(name)} is a slice of this ${kindOf(doc)} chart, which is one of its categories: name it as a category (style_series colours a slice through categoryColors of the series ${quoted(dataOf(doc).series[0].name)}).`
    : ` ${quoted(name)} is one of the chart's categories: name it as a category.`;
}

// The index of a series named by name or index.
function seriesIndex(doc, name, index, what) {
  const series = dataOf(doc).series;
  if (Number.isInteger(index)) {
    if (index < 0 || index >= series.length) refuse(`${what}: series index ${index} is out of range (the chart has ${series.length}).${namedAs(series.map((s) => s.name), index, 'series')}`);
    return index;
  }
  if (typeof name === 'string') {
    const i = series.findIndex((s) => s.name === name);
    if (i < 0) refuse(`${what}: no series named ${quoted(name)}. Series: ${series.map((s) => s.name).join(', ')}.${categoryNotSeries(doc, name)}`);
    return i;
  }
  if (isNumber(name) && Number.isInteger(name)) return seriesIndex(doc, undefined, name, what);
  refuse(`${what}: name or index the series.`);
}

// The index of a category named by name or index.
function categoryIndex(doc, category, index, what) {
  const categories = dataOf(doc).categories;
  if (Number.isInteger(index)) {
    if (index < 0 || index >= categories.length) refuse(`${what}: category index ${index} is out of range (the chart has ${categories.length}).${namedAs(categories, index, 'category')}`);
    return index;
  }
  if (typeof category === 'string') {
    const i = categories.indexOf(category);
    if (i >= 0) return i;
    refuse(`${what}: no category named ${quoted(category)}.`);
  }
  if (Number.isInteger(category)) return categoryIndex(doc, undefined, category, what);
  refuse(`${what}: name or index the category.`);
}

const DASH = { solid: '', dashed: '5,5', dotted: '1,3' };

// Every text surface of a document, with what holds its font.
function textSurfaces(doc) {
  const out = [];
  for (const key of ['title', 'subtitle', 'footnote']) if (isObject(doc[key])) out.push({ kind: key, block: doc[key], rich: true });
  const axes = isObject(doc.axes) ? doc.axes : {};
  for (const side of SIDES) {
    const axis = axes[side];
    if (!isObject(axis)) continue;
    if (isObject(axis.labels)) out.push({ kind: 'axisLabels', block: axis.labels });
    if (isObject(axis.axisTitle)) out.push({ kind: 'axisTitle', block: axis.axisTitle, rich: true });
  }
  if (isObject(doc.legend)) out.push({ kind: 'legend', block: objectAt(doc.legend, 'text') });
  const annotations = isObject(doc.annotations) ? doc.annotations : {};
  if (isObject(annotations.dataLabels)) out.push({ kind: 'dataLabels', block: annotations.dataLabels });
  if (isObject(annotations.totals)) out.push({ kind: 'totals', block: annotations.totals });
  if (isObject(doc.seriesLabels)) out.push({ kind: 'seriesLabels', block: doc.seriesLabels });
  if (Array.isArray(doc.multilines)) for (const box of doc.multilines) if (isObject(box)) out.push({ kind: 'textBox', block: box, rich: true });
  return out;
}

function setFont(surface, fontFamily, fontSize, fontColor) {
  const b = surface.block;
  if (fontFamily !== undefined) b.fontFamily = fontFamily;
  if (fontSize !== undefined) b.fontSize = fontSize;
  if (fontColor !== undefined) b.fontColor = hexColour(fontColor);
  if (surface.rich) restyleRich(b, fontFamily, fontColor === undefined ? undefined : hexColour(fontColor));
}

// --- edit -------------------------------------------------------------------

const ASPECTS = { '16:9': 9 / 16, '4:3': 3 / 4, square: 1, slide: 9 / 16, wide: 9 / 21 };

function aspectHeight(width, ratio) {
  return Math.round(width * ratio);
}

function opEdit(doc, args) {
  const report = {};
  const kind = args.type !== undefined ? args.type : kindOf(doc);
  if (args.type !== undefined && args.type !== kindOf(doc)) {
    const data = dataOf(doc);
    const fresh = templateFor(args.type);
    // Data, furniture, formats and annotations stay; the new kind brings its own bag defaults.
    const kept = copy(doc);
    kept.chartType = fresh.chartType;
    // The widths series a bar Mekko left out of its legend is an ordinary
    // series of the new kind, which the legend lists again.
    if (doc.chartType === 'barMekko' && isObject(kept.legend) && isObject(kept.legend.itemVisibility)) delete kept.legend.itemVisibility['0'];
    if (isPie(fresh.chartType)) kept.pie = mergeInto(copy(isObject(doc.pie) ? doc.pie : {}), { innerRadiusRatio: fresh.pie.innerRadiusRatio });
    if (isScatter(fresh.chartType)) kept.scatter = mergeInto(copy(isObject(doc.scatter) ? doc.scatter : {}), { diameter: fresh.scatter.diameter });
    if (isPie(args.type) !== isPie(doc.chartType) || isScatter(args.type) !== isScatter(doc.chartType)) {
      // The new kind's axes stand as its own orientation places them: a
      // horizontal bar chart made a scatter chart stands upright.
      kept.axes = fresh.axes;
      if (fresh.orientation === undefined) delete kept.orientation;
      else kept.orientation = fresh.orientation;
    }
    if (fresh.chartType !== doc.chartType) resetForNewType(kept, fresh.chartType);
    // A waterfall's total column stands as high as the running sum: its
    // cell is a placeholder, not a value. A pie made of it draws the total
    // as no slice and, its cell emptied and its entry off, no legend entry
    // either (the first column is the start, a value of its own).
    const totals = doc.chartType === 'waterfall' && isPie(args.type) ? waterfallTotals(doc, data.categories.length) : [];
    // The grid is rewritten in the new kind's layout unless the call gives
    // the whole data, so that categories given alone relabel these series.
    if (args.categories === undefined || args.series === undefined) {
      const fitted = fittedSeries(args.type, data.series.map((one) => Object.assign({}, one, { values: one.values.map((v, i) => (totals.includes(i) ? null : v)) })), data.categories.length);
      kept.seriesData = gridOf(args.type, readData(args.type, data.cells, fitted.series, true));
      if (totals.length > 0) {
        const shown = objectAt(objectAt(kept, 'legend'), 'itemVisibility');
        for (const i of totals) shown[String(i)] = false;
      }
      const groups = pointGroups(doc);
      if (isScatter(args.type)) keepPointGroups(kept.seriesData, groups);
      // Series given with the type are the ones asked for; otherwise the
      // answer names those the new kind has no room for and what it draws
      // of the values kept.
      if (args.series === undefined) {
        const labels = Array.isArray(args.categories) ? args.categories.map(String) : data.categories;
        Object.assign(report, fittingNote(args.type, fitted, labels, isScatter(args.type) ? [] : lostGroups(doc, groups), totals));
      }
    }
    // The arrows join columns of the old type's own geometry: a type change
    // removes every CAGR, difference and level arrow, as the chart type menu
    // does, and says which went.
    if (!isObject(kept.annotations)) kept.annotations = {};
    const arrows = ['cagrs', 'differenceArrows', 'levelArrows'].flatMap((family) => (isObject(kept.annotations[family]) ? Object.keys(kept.annotations[family]) : []));
    kept.annotations.cagrs = {};
    kept.annotations.differenceArrows = {};
    if (kept.annotations.levelArrows) kept.annotations.levelArrows = {};
    if (arrows.length > 0) {
      const removed = `a type change removes the arrows; ${namesText(arrows)} ${arrows.length === 1 ? 'was' : 'were'} removed. Add them anew with manage_annotations.`;
      report.note = report.note === undefined ? removed : `${report.note} ${removed}`;
    }
    Object.keys(doc).forEach((k) => delete doc[k]);
    Object.assign(doc, kept);
    fitToData(doc);
    colourSeries(doc, ownColours(doc), null);
    report.type = args.type;
  }
  if (args.categories !== undefined || args.series !== undefined) {
    const current = dataOf(doc);
    const categories = args.categories !== undefined ? args.categories : current.cells;
    const series = args.series !== undefined ? args.series : current.series;
    const data = readData(kind, categories, series, args.series === undefined);
    doc.seriesData = gridOf(kind, data);
    fitToData(doc);
    colourSeries(doc, Array.isArray(args.colors) ? givenColours(args.colors) : ownColours(doc), data);
    report.categories = data.categories.length;
    report.series = data.series.length;
  } else if (Array.isArray(args.colors)) {
    colourSeries(doc, givenColours(args.colors), null);
  }
  setTitles(doc, args);
  if (isObject(args.dimensions)) {
    const canvas = objectAt(doc, 'canvas');
    if (args.dimensions.width !== undefined) canvas.width = Math.round(args.dimensions.width);
    if (args.dimensions.height !== undefined) canvas.height = Math.round(args.dimensions.height);
  }
  if (args.aspect_ratio !== undefined) {
    const canvas = objectAt(doc, 'canvas');
    let ratio = null;
    if (isNumber(args.aspect_ratio) && args.aspect_ratio > 0) ratio = 1 / args.aspect_ratio;
    if (typeof args.aspect_ratio === 'string') {
      const m = /^\s*(\d+(?:\.\d+)?)\s*[:x/]\s*(\d+(?:\.\d+)?)\s*$/.exec(args.aspect_ratio);
      if (m && Number(m[1]) > 0 && Number(m[2]) > 0) ratio = Number(m[2]) / Number(m[1]);
      else if (ASPECTS[args.aspect_ratio] !== undefined) ratio = ASPECTS[args.aspect_ratio];
    }
    if (ratio === null) refuse(`edit: aspect_ratio ${quoted(args.aspect_ratio)} is not a ratio such as "16:9".`);
    const width = isNumber(canvas.width) && canvas.width > 0 ? canvas.width : 800;
    canvas.width = width;
    canvas.height = aspectHeight(width, ratio);
  }
  return { chartData: doc, result: report };
}

// A type change asked here gives the chart the add-in's chart type menu
// gives it: the combination settings start afresh, a secondary value axis
// is switched off on a kind that draws none, and every axis's gridlines are
// hidden in their default style. A combination chart keeps its settings and
// its secondary axis, which it draws its lines against.
function resetForNewType(doc, type) {
  const axes = isObject(doc.axes) ? doc.axes : {};
  if (type !== 'combo') {
    doc.combo = { seriesTypes: {}, baseChartType: null, barLayout: 'stacked' };
    if (!['line', 'stackedArea', 'stackedArea100'].includes(type)) {
      const side = ['left', 'right', 'bottom', 'top'].find((s) => isObject(axes[s]) && axes[s].id === 'secondaryRange');
      if (side !== undefined) Object.assign(axes[side], { boundSeries: [], enabled: false, visible: false });
    }
  }
  for (const side of ['bottom', 'top', 'left', 'right']) {
    const axis = axes[side];
    if (!isObject(axis)) continue;
    const right = side === 'right';
    axis.gridlines = { visible: false, color: right ? '#cccccc' : '#aaaaaa', width: 0.5, dashArray: '5,5', opacity: right ? 0.5 : 0.8, overrides: {} };
  }
}

// The series a kind can take from another kind's series, the names of those
// it has no room for, and the names of those made up to fill the kind's least.
function fittedSeries(type, series, count) {
  const [least, most] = seriesBounds(type);
  let out = series.slice(0, most);
  const leftOut = series.slice(most).map((s) => s.name);
  const madeUp = [];
  while (out.length < least) {
    madeUp.push(`Series ${out.length + 1}`);
    out.push({ name: `Series ${out.length + 1}`, values: Array.from({ length: count }, (_, i) => (out[0] ? Math.abs(out[0].values[i] || 0) : 1)) });
  }
  return { series: out, leftOut, madeUp, had: series.length };
}

const SERIES_ROOM = {
  pie: 'one series',
  donut: 'one series',
  scatter: 'two series (as x and y)',
  bubble: 'three series (as x, y and size)',
  combo: 'two series or more',
  barMekko: 'two series or more',
};

// "a", "a and b", "a, b and c", each name quoted.
function namesText(names) {
  const q = names.map(quoted);
  return q.length < 2 ? q.join('') : `${q.slice(0, -1).join(', ')} and ${q[q.length - 1]}`;
}

// The group cells of a scatter chart's points, by row; none for other kinds.
function pointGroups(doc) {
  if (!isScatter(kindOf(doc)) || !Array.isArray(doc.seriesData)) return [];
  return doc.seriesData.filter((r) => Array.isArray(r)).slice(1).map((r) => r[4]);
}

// A scatter chart made a bubble chart, or back, keeps each point's group.
function keepPointGroups(grid, groups) {
  groups.forEach((group, i) => {
    if (group !== undefined && Array.isArray(grid[i + 1])) grid[i + 1][4] = group;
  });
}

// The point groups a kind without groups drops: every named group, unless the
// points all carry the one a scatter chart made anew gives them again.
function lostGroups(doc, groups) {
  const names = [...new Set(groups.filter((g) => g !== undefined && g !== null && String(g).trim() !== '').map(String))];
  const again = Array.isArray(doc.seriesData) && Array.isArray(doc.seriesData[0]) ? String(doc.seriesData[0][2]) : '';
  return names.length === 1 && names[0] === again ? [] : names;
}

// What a bar Mekko or a scatter chart draws of the values kept for it.
function drawnNotes(type, series, categories, totals = []) {
  const at = (ok) => categories.filter((_, i) => !ok(i));
  const they = (names) => (names.length === 1 ? 'its width' : 'their widths');
  if (type === 'barMekko' && series.length > 1) {
    const widths = series[0].values;
    if (!widths.some((v) => isNumber(v) && v > 0)) {
      return [`no width in ${quoted(series[0].name)} is above 0, so a barMekko chart draws every column at one width.`];
    }
    const none = at((i) => isNumber(widths[i]) && widths[i] >= 0);
    if (none.length > 0) return [`a barMekko chart draws no column for ${namesText(none)}: ${they(none)} in ${quoted(series[0].name)} ${none.length === 1 ? 'is' : 'are'} below 0 or empty, and ${none.length === 1 ? 'is' : 'are'} kept so.`];
  }
  if (isPie(type) && series.length > 0) {
    const none = at((i) => totals.includes(i) || (isNumber(series[0].values[i]) && series[0].values[i] > 0));
    const sums = totals.map((i) => categories[i]);
    const left = sums.length > 0 ? [`a ${type} chart draws no slice and no legend entry for the waterfall's ${sums.length === 1 ? 'total' : 'totals'} ${namesText(sums)}: a total has no value of its own.`] : [];
    if (none.length > 0) return [...left, `a ${type} chart draws no slice for ${namesText(none)}: ${none.length === 1 ? 'its value' : 'their values'} in ${quoted(series[0].name)} ${none.length === 1 ? 'is' : 'are'} not above 0, and ${none.length === 1 ? 'is' : 'are'} kept so.`];
    return left;
  }
  if (isScatter(type) && series.length > 1) {
    const none = at((i) => isNumber(series[0].values[i]) && isNumber(series[1].values[i]));
    if (none.length > 0) return [`a ${type} chart draws no point for ${namesText(none)}: ${none.length === 1 ? 'it has' : 'they have'} no value in ${quoted(series[0].name)} or ${quoted(series[1].name)}, which ${none.length === 1 ? 'is' : 'are'} kept empty.`];
  }
  return [];
}

// The columns of a waterfall after its first that stand as totals.
function waterfallTotals(doc, count) {
  const columns = isObject(doc.waterfall) && isObject(doc.waterfall.columns) ? doc.waterfall.columns : {};
  const out = [];
  for (let i = 1; i < count; i++) if (isObject(columns[String(i)]) && columns[String(i)].isTotal === true) out.push(i);
  return out;
}

// What the answer of a type change says about the series the chart shows.
function fittingNote(type, fitted, categories, groups, totals = []) {
  const shown = fitted.series.map((s) => s.name);
  const room = SERIES_ROOM[type] || `${shown.length} series`;
  const out = {};
  const notes = [];
  const are = (names) => (names.length === 1 ? 'is' : 'are');
  if (fitted.leftOut.length > 0) {
    out.left_out = fitted.leftOut;
    notes.push(`a ${type} chart draws ${room}, so it shows ${namesText(shown)}; ${namesText(fitted.leftOut)} ${are(fitted.leftOut)} left out. Give series with the type to choose the ones it shows.`);
  }
  if (fitted.madeUp.length > 0 && fitted.had > 0) {
    notes.push(`a ${type} chart draws ${room}: the chart had ${fitted.had}, so ${namesText(fitted.madeUp)} ${are(fitted.madeUp)} made from the values of ${quoted(shown[0])}. Give series with the type to set them.`);
  }
  if (type === 'barMekko' && shown.length > 1) {
    notes.push(`a barMekko chart takes its first series, ${quoted(shown[0])}, as the column widths and stacks ${namesText(shown.slice(1))}.`);
  }
  notes.push(...drawnNotes(type, fitted.series, categories, totals));
  if (groups.length > 0) notes.push(`a ${type} chart has no point groups, so the ${groups.length === 1 ? 'group' : 'groups'} ${namesText(groups)} of the points ${are(groups)} not kept.`);
  if (notes.length > 0) out.note = notes.join(' ');
  return out;
}

// --- format_numbers ---------------------------------------------------------

const SCALE_DOWN = { none: 0, K: 3, M: 6, B: 9 };

// A number-format pattern such as "$#,##0.0K" read into the custom format.
// The pattern says all of it: a "." before the decimals and no scaling, so a
// separator or a scale set before does not stay under the new pattern.
function readPattern(pattern) {
  const m = /^([^#0.,]*)([#0,]*)(?:\.(0+|#+))?([^#0]*)$/.exec(pattern);
  if (!m || m[2].replace(/,/g, '').length === 0) refuse(`format_numbers: ${quoted(pattern)} is not a number format such as "#,##0.0".`);
  return {
    prefix: m[1],
    thousandSeparator: m[2].includes(',') ? ',' : '',
    decimalSeparator: '.',
    decimalPlaces: m[3] ? m[3].length : 0,
    scaleDown: 0,
    postfix: m[4],
  };
}

// Line, pie, donut, scatter and bubble charts draw no totals.
const KINDS_WITHOUT_TOTALS = ['line', 'pie', 'donut', 'scatter', 'bubble'];

function numberFormatTargets(doc, target) {
  const annotations = objectAt(doc, 'annotations');
  const out = [];
  const want = (t) => target === t || target === 'all';
  // A pie or donut keeps its template's value axis but draws none.
  if (target === 'yAxis' && isPie(doc.chartType)) refuse(`format_numbers: a ${kindOf(doc)} chart has no value axis.`);
  if (want('yAxis') && !isPie(doc.chartType)) {
    const side = sideWithRole(doc, 'primaryRange');
    if (side !== null) out.push(objectAt(objectAt(doc.axes[side], 'labels'), 'numberFormat'));
    else if (target === 'yAxis') refuse('format_numbers: the chart has no value axis.');
  }
  if (want('dataLabels')) out.push(objectAt(objectAt(annotations, 'dataLabels'), 'numberFormat'));
  if (want('totals')) out.push(objectAt(objectAt(annotations, 'totals'), 'numberFormat'));
  if (target === 'sizeKey') {
    const key = objectAt(doc, 'sizeKey');
    if (!isObject(key.numberFormat)) key.numberFormat = {};
    out.push(key.numberFormat);
  }
  return out;
}

const LINK_SOURCE = { primaryRangeAxis: 'primaryRangeAxis', dataLabels: 'dataLabels', totalLabels: 'totals' };

function opFormatNumbers(doc, args) {
  const target = args.target || 'all';
  let custom = {};
  if (typeof args.format === 'string') {
    custom = readPattern(args.format);
  } else {
    if (args.prefix !== undefined) custom.prefix = args.prefix;
    if (args.postfix !== undefined) custom.postfix = args.postfix;
    if (args.decimals !== undefined) custom.decimalPlaces = args.decimals;
    if (args.thousandSeparator !== undefined) custom.thousandSeparator = args.thousandSeparator;
    if (args.decimalSeparator !== undefined) custom.decimalSeparator = args.decimalSeparator;
    if (args.scale !== undefined) custom.scaleDown = SCALE_DOWN[args.scale];
  }
  if (args.link === undefined && Object.keys(custom).length === 0) refuse('format_numbers: give a format, a link or at least one of prefix, postfix, decimals, separators and scale.');
  const formats = numberFormatTargets(doc, target);
  for (const format of formats) {
    if (args.link !== undefined) {
      for (const k of Object.keys(format)) delete format[k];
      format.mode = 'linked';
      format.source = LINK_SOURCE[args.link];
      continue;
    }
    format.mode = 'custom';
    delete format.source;
    mergeInto(objectAt(format, 'customFormat'), custom);
  }
  const result = { target, formats: formats.length };
  if (target === 'totals' && KINDS_WITHOUT_TOTALS.includes(kindOf(doc))) result.note = `a ${kindOf(doc)} chart draws no totals; the format is kept but not drawn.`;
  return { chartData: doc, result };
}

// --- set_chart_furniture ----------------------------------------------------

const LEGEND_SHORT = { bottom: 'bottomCenter', left: 'leftCenter', right: 'rightCenter', top: 'topCenter' };

function legendPosition(value) {
  return LEGEND_SHORT[value] || value;
}

function opFurniture(doc, args) {
  const annotations = objectAt(doc, 'annotations');
  const legend = objectAt(doc, 'legend');
  // A section lists itself as changed only when the document it leaves
  // differs, so the answer never names a change the slide does not show
  // (the legend switched on when it is on already).
  const changed = [];
  let given = 0;
  let before = JSON.stringify(doc);
  const mark = (name) => {
    given += 1;
    const after = JSON.stringify(doc);
    if (after !== before) changed.push(name);
    before = after;
  };
  if (args.dataLabels !== undefined) {
    const labels = objectAt(annotations, 'dataLabels');
    labels.visible = Array.from({ length: Math.max(labelFlagCount(doc), 1) }, () => args.dataLabels);
    mark('dataLabels');
  }
  // Line, pie, donut, scatter and bubble charts draw no totals: the setting is
  // kept, and the answer says the slide shows nothing for it.
  let note;
  if (args.totals !== undefined) {
    objectAt(annotations, 'totals').visible = args.totals;
    mark('totals');
    if (KINDS_WITHOUT_TOTALS.includes(kindOf(doc))) note = `a ${kindOf(doc)} chart draws no totals; the setting is kept but not drawn.`;
  }
  if (args.legend !== undefined) {
    legend.visible = args.legend;
    mark('legend');
  }
  if (args.legendReverseOrder !== undefined) {
    legend.reverseOrder = args.legendReverseOrder;
    mark('legendReverseOrder');
  }
  if (args.legendPosition !== undefined) {
    legend.position = legendPosition(args.legendPosition);
    if (args.legend === undefined) legend.visible = true;
    mark('legendPosition');
  }
  if (isObject(args.legendStyle)) {
    const s = args.legendStyle;
    const text = objectAt(legend, 'text');
    if (s.bold !== undefined) text.fontWeight = s.bold ? 'bold' : 'normal';
    if (s.italic !== undefined) text.fontStyle = s.italic ? 'italic' : 'normal';
    if (s.colorBySeries !== undefined) text.colorBySeries = s.colorBySeries;
    for (const gap of ['entryGap', 'markerGap']) {
      if (s[gap] === null) delete legend[gap];
      else if (s[gap] !== undefined) legend[gap] = s[gap];
    }
    if (s.frame === null) legend.frame = null;
    else if (isObject(s.frame)) {
      const frame = isObject(legend.frame) ? legend.frame : {};
      if (s.frame.fill !== undefined) frame.fill = s.frame.fill;
      if (s.frame.stroke !== undefined) frame.stroke = s.frame.stroke;
      if (s.frame.strokeWidth !== undefined) frame.strokeWidth = s.frame.strokeWidth;
      legend.frame = frame;
    }
    mark('legendStyle');
  }
  if (Array.isArray(args.dataLabelParts)) {
    const labels = objectAt(annotations, 'dataLabels');
    labels.labelParts = args.dataLabelParts.slice();
    const abs = args.dataLabelParts.includes('absolute');
    const pct = args.dataLabelParts.includes('percentage');
    labels.displayType = abs && pct ? 'absoluteWithPercentage' : pct ? 'percentage' : 'absolute';
    mark('dataLabelParts');
  }
  if (Array.isArray(args.dataLabelTexts)) {
    for (const [k, entry] of args.dataLabelTexts.entries()) {
      const what = `set_chart_furniture: dataLabelTexts[${k}]`;
      const c = categoryIndex(doc, entry.category, entry.categoryIndex, what);
      const s = entry.series === undefined && entry.seriesIndex === undefined ? 0 : seriesIndex(doc, entry.series, entry.seriesIndex, what);
      let holder;
      if (doc.chartType === 'waterfall') {
        holder = objectAt(objectAt(doc, 'waterfall'), 'overrides');
      } else if (['clusteredBar', 'stackedBar', 'stackedBar100', 'combo'].includes(doc.chartType)) {
        const bar = objectAt(doc, 'bar');
        if (!Array.isArray(bar.series)) bar.series = [];
        while (bar.series.length <= s) bar.series.push({});
        if (!isObject(bar.series[s])) bar.series[s] = {};
        holder = objectAt(bar.series[s], 'overrides');
      } else {
        refuse(`${what}: own label texts need a bar, combination or waterfall chart.`);
      }
      const cell = objectAt(holder, String(c));
      const label = objectAt(cell, 'dataLabel');
      label.textLabel = entry.text;
      label.visible = true;
    }
    // A label shows its cell's text only when the parts it names hold
    // "text"; as the toolbar does when a text is typed, the text part goes
    // in front of the parts the labels already name.
    if (args.dataLabelTexts.some((entry) => typeof entry.text === 'string' && entry.text.trim() !== '')) {
      const labels = objectAt(annotations, 'dataLabels');
      const named = Array.isArray(labels.labelParts)
        ? labels.labelParts.filter((p, i, all) => ['text', 'absolute', 'percentage'].includes(p) && all.indexOf(p) === i)
        : [];
      if (named.length > 0 && !named.includes('text')) labels.labelParts = ['text', ...named];
    }
    mark('dataLabelTexts');
  }
  if (Array.isArray(args.labelContent)) {
    if (!isScatter(doc.chartType)) refuse('set_chart_furniture: labelContent needs a scatter or bubble chart.');
    const order = ['name', 'x', 'y', 'size'];
    objectAt(doc, 'scatter').labelContent = order.filter((p) => args.labelContent.includes(p));
    mark('labelContent');
  }
  if (isObject(args.sizeKey)) {
    if (!isScatter(doc.chartType)) refuse('set_chart_furniture: the size key needs a scatter or bubble chart.');
    const key = objectAt(doc, 'sizeKey');
    for (const [name, value] of Object.entries(args.sizeKey)) {
      if (name === 'labelStyle' || name === 'titleStyle') {
        const block = objectAt(key, name === 'labelStyle' ? 'labelText' : 'titleText');
        if (value.fontFamily !== undefined) block.fontFamily = value.fontFamily;
        if (value.fontSize !== undefined) block.fontSize = value.fontSize;
        if (value.fontColor !== undefined) block.fontColor = hexColour(value.fontColor);
        if (value.bold !== undefined) block.fontWeight = value.bold ? 'bold' : 'normal';
        if (value.italic !== undefined) block.fontStyle = value.italic ? 'italic' : 'normal';
      } else if (name === 'position') {
        key.position = legendPosition(value);
      } else {
        key[name] = copy(value);
      }
    }
    mark('sizeKey');
  }
  if (given === 0) refuse('set_chart_furniture: nothing to change.');
  const result = note === undefined ? { changed } : { changed, note };
  if (changed.length === 0) return { chartData: null, result };
  return { chartData: doc, result };
}

// --- configure_axes ---------------------------------------------------------

const AXIS_FIELDS = ['title', 'titleVisible', 'visible', 'labelsVisible', 'labelPosition', 'overflowStrategy', 'dateFormat',
  'min', 'max', 'tickInterval', 'gridlines', 'gridlineStyle', 'tickMarks', 'axisLineColor', 'axisLineWidth',
  'labelFontColor', 'labelFontFamily', 'labelFontSize', 'moveTo', 'numberFormat'];

function axisRequests(args) {
  if (Array.isArray(args.axes)) return args.axes;
  const single = {};
  for (const f of ['axis', 'target'].concat(AXIS_FIELDS)) if (args[f] !== undefined) single[f] = args[f];
  const out = Object.keys(single).length > 0 ? [single] : [];
  const domain = {};
  const value = {};
  if (args.xAxisTitle !== undefined) domain.title = args.xAxisTitle;
  if (args.yAxisTitle !== undefined) value.title = args.yAxisTitle;
  if (args.yAxisMin !== undefined) value.min = args.yAxisMin;
  if (args.yAxisMax !== undefined) value.max = args.yAxisMax;
  if (args.yAxisTickInterval !== undefined) value.tickInterval = args.yAxisTickInterval;
  if (args.yAxisGridlines !== undefined) value.gridlines = args.yAxisGridlines;
  if (Object.keys(domain).length > 0) out.push(Object.assign({ axis: 'domain' }, domain));
  if (Object.keys(value).length > 0) out.push(Object.assign({ axis: 'primaryRange' }, value));
  return out;
}

// Whether the layout draws the secondaryRange axis: only a line or combo
// chart has one, and only while a series bound to it is drawn as a line.
function drawsSecondary(doc) {
  const type = doc.chartType;
  if (type !== 'line' && type !== 'combo') return false;
  const axes = axesOf(doc);
  let bound = [];
  if (isObject(axes.right) && Array.isArray(axes.right.boundSeries)) bound = axes.right.boundSeries;
  else {
    const side = ['left', 'top', 'bottom'].find((s) => isObject(axes[s]) && axes[s].id === 'secondaryRange');
    if (side !== undefined && Array.isArray(axes[side].boundSeries)) bound = axes[side].boundSeries;
  }
  const count = seriesCount(doc);
  return bound.some((i) => Number.isInteger(i) && i >= 0 && i < count && drawnAsLine(doc, i));
}

// Whether series i of a line or combo chart is drawn as a line: a combo
// series by its own type, else by the chart's base type, else when it is
// the first series.
function drawnAsLine(doc, i) {
  if (doc.chartType === 'line') return true;
  if (doc.chartType !== 'combo') return false;
  const combo = isObject(doc.combo) ? doc.combo : {};
  const types = isObject(combo.seriesTypes) || Array.isArray(combo.seriesTypes) ? combo.seriesTypes : {};
  const own = types[String(i)];
  if (typeof own === 'string') return own === 'line';
  if (typeof combo.baseChartType === 'string') return combo.baseChartType === 'line';
  return i === 0;
}

// Chart kinds whose category axis shows the category cells as written, with
// no scale of its own to bound, step or format.
const CATEGORY_AXIS_KINDS = ['clusteredBar', 'stackedBar', 'stackedBar100', 'line', 'stackedArea', 'stackedArea100', 'waterfall', 'combo'];
const PERCENT_KINDS = ['stackedBar100', 'stackedArea100', 'mekko'];
const TICK_STEPS = [1, 2, 2.5, 4, 5, 8, 10];

// The round interval nearest to a tick interval; the layout steps a value
// axis only by 1, 2, 2.5, 4, 5 or 8 times a power of ten and puts its own
// choice in the place of any other interval.
function roundTickInterval(v) {
  const power = Math.pow(10, Math.floor(Math.log10(v)));
  let best = power;
  for (const m of TICK_STEPS) if (Math.abs(m * power - v) < Math.abs(best - v)) best = m * power;
  return Number(best.toPrecision(12));
}

// Settings the layout would not draw on this axis, refused with what to do.
function refuseUndrawn(doc, request, name, axis) {
  const type = doc.chartType;
  const scaleFields = ['min', 'max', 'tickInterval', 'numberFormat'].filter((f) => request[f] !== undefined && request[f] !== null);
  if (axis.id === 'domain' && CATEGORY_AXIS_KINDS.includes(type) && scaleFields.length > 0) {
    refuse(`configure_axes: the ${name} axis of a ${type} chart shows the categories as written and has no scale, so ${scaleFields.join(', ')} would not be drawn; set them on the primaryRange axis.`);
  }
  if (axis.id === 'primaryRange' && PERCENT_KINDS.includes(type) && (isNumber(request.min) || isNumber(request.max))) {
    refuse(`configure_axes: a ${type} chart's value axis always runs from 0 to 100%, so min and max would not be drawn.`);
  }
  const step = request.tickInterval;
  if (isNumber(step) && step > 0 && roundTickInterval(step) !== step) {
    refuse(`configure_axes: an axis steps by 1, 2, 2.5, 4, 5 or 8 times a power of ten, so the tickInterval ${step} would not be drawn; give ${roundTickInterval(step)} instead.`);
  }
}

function configureOne(doc, request, index) {
  const name = request.axis !== undefined ? request.axis : request.target;
  if (name === undefined) refuse(`configure_axes: axes[${index}] names no axis (axis or target).`);
  let side = null;
  if (name === 'secondaryRange' && sideWithRole(doc, 'secondaryRange') === null) refuse('configure_axes: the chart has no secondaryRange axis.');
  side = resolveAxis(doc, name);
  const axis = doc.axes[side];
  refuseUndrawn(doc, request, name, axis);
  // The layout skips a secondaryRange axis no line series stands on, so a
  // setting there would change the document and not the slide.
  if (axis.id === 'secondaryRange' && !drawsSecondary(doc)) {
    const type = doc.chartType;
    refuse(type === 'combo' ? 'configure_axes: no line series stands on the secondaryRange axis, so the chart draws none; put one there first with setup_chart_type combo.rightAxisSeries.'
      : type === 'line' ? 'configure_axes: no series stands on the secondaryRange axis of this line chart, so it draws none; set the primaryRange axis instead.'
        : `configure_axes: a ${type} chart draws no secondaryRange axis (a combo chart draws one for its line series); set the primaryRange axis instead.`);
  }
  const labels = objectAt(axis, 'labels');
  if (request.title !== undefined) setElementText(objectAt(axis, 'axisTitle'), request.title);
  if (request.titleVisible !== undefined) objectAt(axis, 'axisTitle').visible = request.titleVisible;
  if (request.visible !== undefined) {
    axis.visible = request.visible;
    if (request.visible) axis.enabled = true;
  }
  if (request.labelsVisible !== undefined) labels.visible = request.labelsVisible;
  if (request.labelPosition !== undefined) labels.position = request.labelPosition;
  if (request.overflowStrategy !== undefined) labels.fitMechanism = request.overflowStrategy;
  if (request.dateFormat !== undefined) {
    const df = objectAt(labels, 'dateFormat');
    if (request.dateFormat === null) df.treatAsDate = false;
    else {
      df.treatAsDate = true;
      df.format = request.dateFormat;
    }
  }
  if (request.min !== undefined) labels.customMin = request.min;
  if (request.max !== undefined) labels.customMax = request.max;
  if (isNumber(labels.customMin) && isNumber(labels.customMax) && labels.customMin >= labels.customMax) {
    refuse(`configure_axes: the ${name} axis minimum ${labels.customMin} must lie below its maximum ${labels.customMax}.`);
  }
  if (request.tickInterval !== undefined) labels.customTickInterval = request.tickInterval;
  if (request.gridlines !== undefined) objectAt(axis, 'gridlines').visible = request.gridlines;
  if (isObject(request.gridlineStyle)) {
    const g = objectAt(axis, 'gridlines');
    if (request.gridlineStyle.color !== undefined) g.color = hexColour(request.gridlineStyle.color);
    if (request.gridlineStyle.width !== undefined) g.width = request.gridlineStyle.width;
    if (request.gridlineStyle.dashStyle !== undefined) g.dashArray = DASH[request.gridlineStyle.dashStyle];
  }
  if (request.tickMarks !== undefined) objectAt(axis, 'tickMarks').visible = request.tickMarks;
  if (request.axisLineColor !== undefined) axis.axisColor = hexColour(request.axisLineColor);
  if (request.axisLineWidth !== undefined) axis.axisWidth = request.axisLineWidth;
  if (request.labelFontColor !== undefined) labels.fontColor = hexColour(request.labelFontColor);
  if (request.labelFontFamily !== undefined) labels.fontFamily = request.labelFontFamily;
  if (request.labelFontSize !== undefined) labels.fontSize = request.labelFontSize;
  if (isObject(request.numberFormat)) {
    const nf = objectAt(labels, 'numberFormat');
    nf.mode = 'custom';
    delete nf.source;
    const custom = objectAt(nf, 'customFormat');
    const f = request.numberFormat;
    if (f.prefix !== undefined) custom.prefix = f.prefix;
    if (f.postfix !== undefined) custom.postfix = f.postfix;
    if (f.decimals !== undefined) custom.decimalPlaces = f.decimals;
    if (f.thousandSeparator !== undefined) custom.thousandSeparator = f.thousandSeparator;
    if (f.decimalSeparator !== undefined) custom.decimalSeparator = f.decimalSeparator;
    if (f.scale !== undefined) custom.scaleDown = SCALE_DOWN[f.scale];
  }
  if (request.moveTo !== undefined && request.moveTo !== side) {
    const axes = doc.axes;
    const other = axes[request.moveTo];
    axes[request.moveTo] = axis;
    axis.position = request.moveTo;
    if (isObject(other)) {
      other.position = side;
      axes[side] = other;
    } else {
      delete axes[side];
    }
  }
}

function opConfigureAxes(doc, args) {
  // A pie or donut keeps the axes of its template but draws none of them.
  if (isPie(doc.chartType)) refuse(`configure_axes: a ${kindOf(doc)} chart draws no axes.`);
  const before = JSON.stringify(doc.axes);
  const requests = axisRequests(args);
  requests.forEach((r, i) => configureOne(doc, r, i));
  if (JSON.stringify(doc.axes) === before) refuse('configure_axes produced no changes: the axes already look so.');
  return { chartData: doc, result: { axes: requests.length } };
}

// --- apply_house_style ------------------------------------------------------

const SURFACE_OF = {
  title: ['title'], subtitle: ['subtitle'], footnote: ['footnote'], axisLabels: ['axisLabels'],
  legend: ['legend'], dataLabels: ['dataLabels'], totals: ['totals'],
};

// A house style (also the "style" of a chart-default set) applied in place.
function applyHouseStyle(doc, style) {
  const applied = [];
  if (typeof style.fontFamily === 'string') {
    for (const s of textSurfaces(doc)) setFont(s, style.fontFamily, undefined, undefined);
    applied.push('fontFamily');
  }
  for (const name of Object.keys(SURFACE_OF)) {
    const spec = style[name];
    if (!isObject(spec)) continue;
    for (const s of textSurfaces(doc)) {
      if (!SURFACE_OF[name].includes(s.kind)) continue;
      setFont(s, spec.fontFamily, spec.fontSize, spec.fontColor);
      if (spec.visible !== undefined && s.rich) s.block.visible = spec.visible;
    }
    applied.push(name);
  }
  if (Array.isArray(style.palette)) {
    const palette = style.palette.filter((c) => typeof c === 'string' && c.length > 0).map(hexColour);
    if (palette.length > 0) {
      objectAt(doc, 'legend').colors = cycled(palette, colourCount(doc));
      applied.push('palette');
    }
  }
  return applied;
}

function opHouseStyle(doc, args) {
  const applied = applyHouseStyle(doc, args);
  if (applied.length === 0) refuse('apply_house_style: give a fontFamily, a text surface or a palette.');
  return { chartData: doc, result: { applied } };
}

// --- style_series -----------------------------------------------------------

// The chart leaves out the series whose seriesVisibility override is false,
// and its legend entry with it; a shown series has no override, and with
// none left the section goes, as the chart's own menu leaves it.
function setSeriesVisible(doc, i, visible) {
  const overrides = objectAt(objectAt(doc, 'seriesVisibility'), 'overrides');
  if (visible) delete overrides[String(i)];
  else overrides[String(i)] = false;
  if (Object.keys(overrides).length === 0) delete doc.seriesVisibility;
}

// Line, bar, area and scatter settings show only where the series is drawn
// so; on another kind they would change the document and not the slide.
const LOOK_KINDS = {
  bar: ['clusteredBar', 'stackedBar', 'stackedBar100', 'waterfall', 'barMekko', 'combo'],
  area: ['stackedArea', 'stackedArea100'],
  scatter: ['scatter', 'bubble'],
};

function refuseUnseenLook(doc, entry, i, what) {
  const kind = kindOf(doc);
  if (isObject(entry.line) && !drawnAsLine(doc, i)) {
    refuse(doc.chartType === 'combo' ? `${what}: series ${i} is drawn as a bar; line settings need a line series (setup_chart_type combo.seriesTypes).`
      : `${what}: a ${kind} chart draws no lines; line settings need a line chart or a combo chart's line series.`);
  }
  for (const look of Object.keys(LOOK_KINDS)) {
    if (isObject(entry[look]) && !LOOK_KINDS[look].includes(kind)) {
      refuse(`${what}: a ${kind} chart draws no ${look === 'area' ? 'areas' : look === 'bar' ? 'bars' : 'scatter points'}; ${look} settings need a ${LOOK_KINDS[look].join(', ')} chart.`);
    }
  }
}

function opStyleSeries(doc, args) {
  const type = doc.chartType;
  const legend = objectAt(doc, 'legend');
  const styled = [];
  for (const [k, entry] of args.series.entries()) {
    const what = `style_series: series[${k}]`;
    const i = seriesIndex(doc, entry.name, entry.index, what);
    if (entry.color !== undefined) {
      if (isPie(type)) refuse(`${what}: a pie's colours are its slices'; use categoryColors.`);
      const colours = cycled(Array.isArray(legend.colors) ? legend.colors : HOUSE_PALETTE, i + 1);
      colours[i] = hexColour(entry.color);
      legend.colors = colours;
    }
    if (Array.isArray(entry.categoryColors)) {
      for (const [j, cc] of entry.categoryColors.entries()) {
        const c = categoryIndex(doc, cc.category, cc.categoryIndex, `${what}.categoryColors[${j}]`);
        const colour = hexColour(cc.color);
        if (isPie(type)) {
          const colours = cycled(Array.isArray(legend.colors) ? legend.colors : HOUSE_PALETTE, c + 1);
          colours[c] = colour;
          legend.colors = colours;
        } else if (type === 'waterfall' || type === 'mekko' || type === 'barMekko') {
          const bag = objectAt(doc, type);
          objectAt(objectAt(objectAt(bag, 'overrides'), String(c)), String(i)).color = colour;
        } else if (['clusteredBar', 'stackedBar', 'stackedBar100', 'combo'].includes(type)) {
          const bar = objectAt(doc, 'bar');
          if (!Array.isArray(bar.series)) bar.series = [];
          while (bar.series.length <= i) bar.series.push({});
          objectAt(objectAt(bar.series[i], 'overrides'), String(c)).color = colour;
        } else {
          refuse(`${what}: single category colours need a bar, waterfall, mekko or pie chart.`);
        }
      }
    }
    if (entry.visible !== undefined) setSeriesVisible(doc, i, entry.visible);
    if (typeof entry.rename === 'string') renameSeries(doc, i, entry.rename);
    refuseUnseenLook(doc, entry, i, what);
    if (isObject(entry.line)) {
      const patch = objectAt(objectAt(objectAt(doc, 'line'), 'overrides'), String(i));
      if (entry.line.dashStyle !== undefined) patch.strokeDashArray = DASH[entry.line.dashStyle];
      if (entry.line.drawPoints !== undefined) patch.drawPoints = entry.line.drawPoints;
      if (entry.line.width !== undefined) patch.width = entry.line.width;
    }
    if (isObject(entry.bar)) {
      const bar = objectAt(doc, 'bar');
      if (entry.bar.cornerRadius !== undefined) bar.cornerRadius = entry.bar.cornerRadius;
      if (entry.bar.padding !== undefined) bar.padding = entry.bar.padding;
    }
    if (isObject(entry.area)) {
      const area = objectAt(doc, 'area');
      if (entry.area.drawPoints !== undefined) area.drawPoints = entry.area.drawPoints;
      if (entry.area.fillOpacity !== undefined) area.fillOpacity = entry.area.fillOpacity;
    }
    if (isObject(entry.scatter)) {
      const scatter = objectAt(doc, 'scatter');
      if (entry.scatter.diameter !== undefined) scatter.diameter = entry.scatter.diameter;
      if (entry.scatter.shape !== undefined) scatter.shape = entry.scatter.shape;
    }
    styled.push(i);
  }
  return { chartData: doc, result: { series: styled } };
}

function renameSeries(doc, i, name) {
  const grid = doc.seriesData;
  if (isPie(doc.chartType)) grid[0][1] = name;
  else if (isScatter(doc.chartType)) {
    grid[0][i + 1] = name;
    if (i === 1) for (let r = 1; r < grid.length; r++) if (Array.isArray(grid[r])) grid[r][4] = name;
  } else grid[i + 1][0] = name;
}

// --- setup_chart_type -------------------------------------------------------

function opSetupChartType(doc, args) {
  const type = doc.chartType;
  const done = [];
  let note;
  if (isObject(args.waterfall)) {
    if (type !== 'waterfall') refuse(`setup_chart_type: waterfall settings need a waterfall chart (this one is ${type}).`);
    const wf = objectAt(doc, 'waterfall');
    const w = args.waterfall;
    const data = dataOf(doc);
    if (isObject(w.colors)) {
      if (w.colors.total !== undefined) wf.totalBarColor = hexColour(w.colors.total);
      const columns = isObject(wf.columns) ? wf.columns : {};
      const values = data.series[0] ? data.series[0].values : [];
      values.forEach((v, c) => {
        if (c === 0 || (isObject(columns[String(c)]) && columns[String(c)].isTotal)) return;
        const colour = isNumber(v) && v < 0 ? w.colors.decrease : w.colors.increase;
        if (colour !== undefined) objectAt(objectAt(objectAt(wf, 'overrides'), String(c)), '0').color = hexColour(colour);
      });
    }
    if (w.connectors !== undefined) {
      const overrides = {};
      if (!w.connectors) for (let c = 0; c < data.categories.length; c++) overrides[String(c)] = { connectorWidth: 0 };
      wf.connectorOverrides = overrides;
    }
    if (Array.isArray(w.totals)) {
      const columns = objectAt(wf, 'columns');
      for (const t of w.totals) {
        if (t.columnIndex >= data.categories.length) refuse(`setup_chart_type: waterfall column ${t.columnIndex} is out of range (the chart has ${data.categories.length}).`);
        const entry = { isTotal: t.isTotal };
        if (t.showSegments !== undefined) entry.showSegments = t.showSegments;
        if (t.startBar !== undefined) entry.startBar = t.startBar;
        columns[String(t.columnIndex)] = entry;
      }
    }
    done.push('waterfall');
  }
  if (isObject(args.combo)) {
    if (type !== 'combo') refuse(`setup_chart_type: combination settings need a combo chart (this one is ${type}).`);
    const combo = objectAt(doc, 'combo');
    const c = args.combo;
    if (c.barLayout !== undefined) combo.barLayout = c.barLayout;
    if (Array.isArray(c.seriesTypes)) {
      const types = objectAt(combo, 'seriesTypes');
      c.seriesTypes.forEach((st, k) => {
        types[String(seriesIndex(doc, st.name, st.index, `setup_chart_type: combo.seriesTypes[${k}]`))] = st.type;
      });
    }
    if (Array.isArray(c.rightAxisSeries)) bindRight(doc, c.rightAxisSeries.map((s, k) => seriesIndex(doc, s, undefined, `setup_chart_type: combo.rightAxisSeries[${k}]`)));
    done.push('combo');
  }
  if (isObject(args.pie)) {
    if (!isPie(type)) refuse(`setup_chart_type: pie settings need a pie or donut chart (this one is ${type}).`);
    const pie = objectAt(doc, 'pie');
    const p = args.pie;
    const size = p.scaleFactor !== undefined ? p.scaleFactor : p.size;
    if (size !== undefined) pie.scaleFactor = size;
    const hole = p.innerRadiusRatio !== undefined ? p.innerRadiusRatio : p.holeSize;
    if (hole !== undefined) pie.innerRadiusRatio = hole;
    if (Array.isArray(p.explode)) {
      const n = dataOf(doc).categories.length;
      const explode = Array.from({ length: n }, () => 0);
      p.explode.forEach((e, k) => {
        explode[categoryIndex(doc, typeof e === 'string' ? e : undefined, Number.isInteger(e) ? e : undefined, `setup_chart_type: pie.explode[${k}]`)] = 1;
      });
      pie.explode = explode;
    }
    // Kept with the chart, but the labels stand where the layout puts each
    // of them, so the answer says the position is not drawn.
    if (p.labelPosition !== undefined) {
      pie.labelPosition = p.labelPosition;
      note = `pie labels stand where the layout fits each of them; the labelPosition ${quoted(p.labelPosition)} is kept but not drawn.`;
    }
    done.push('pie');
  }
  if (done.length === 0) refuse('setup_chart_type: give waterfall, combo or pie settings.');
  return { chartData: doc, result: note === undefined ? { configured: done } : { configured: done, note } };
}

// Puts series on the right (secondary) value axis.
function bindRight(doc, indices) {
  const axes = axesOf(doc);
  const right = objectAt(axes, 'right');
  right.id = 'secondaryRange';
  right.position = 'right';
  right.enabled = indices.length > 0;
  right.visible = indices.length > 0;
  right.boundSeries = indices.slice();
}

// --- manage_annotations -----------------------------------------------------

const FAMILY_OF_KIND = {
  cagr: 'cagrs', levelArrow: 'levelArrows', differenceArrow: 'differenceArrows',
  horizontalLine: 'levelLines', shadedRegion: 'shadedRegions',
};
const KIND_OF_FAMILY = Object.fromEntries(Object.entries(FAMILY_OF_KIND).map(([k, f]) => [f, k]));

// An arrow's line and its own label text, as the arrows are drawn: the text
// is a plain string put before the arrow's value, as the toolbar's text
// field writes it.
function arrowLook(e, args) {
  if (args.color !== undefined) e.lineColor = hexColour(args.color);
  if (args.width !== undefined) e.lineWidth = args.width;
  if (args.dashStyle !== undefined) e.lineStyle = args.dashStyle;
  if (args.label !== undefined) e.label = args.label;
}

// Whether the chart draws its bars side by side in each category.
function clusteredBars(doc) {
  return doc.chartType === 'clusteredBar' || (doc.chartType === 'combo' && isObject(doc.combo) && doc.combo.barLayout === 'clustered');
}

// The first series drawn as bars (0 when none is).
function firstBarSeries(doc) {
  const count = seriesCount(doc);
  for (let i = 0; i < count; i++) if (!drawnAsLine(doc, i)) return i;
  return 0;
}

function annotationEntry(doc, args, existing) {
  const kind = args.kind;
  const e = existing ? existing : {};
  const what = `manage_annotations`;
  const hasStart = args.startCategory !== undefined;
  const hasEnd = args.endCategory !== undefined;
  const cat = (v) => categoryIndex(doc, typeof v === 'string' ? v : undefined, Number.isInteger(v) ? v : undefined, what);
  const series = (name, index) => (name === undefined && index === undefined ? undefined : seriesIndex(doc, name, index, what));
  if (kind === 'cagr' || kind === 'differenceArrow') {
    if (hasStart) e.start = cat(args.startCategory);
    if (hasEnd) e.end = cat(args.endCategory);
    if (!existing && (e.start === undefined || e.end === undefined)) refuse(`${what}: a ${kind} needs startCategory and endCategory.`);
    const s = series(args.seriesName, args.seriesIndex);
    const s0 = series(args.startSeriesName, args.startSeriesIndex);
    const s1 = series(args.endSeriesName, args.endSeriesIndex);
    if (s0 !== undefined || s !== undefined) e.startSeries = s0 !== undefined ? s0 : s;
    if (s1 !== undefined || s !== undefined) e.endSeries = s1 !== undefined ? s1 : s;
    // On clustered bars an end without a series would stand on the whole
    // column, as high as all its bars stacked, and the plot would shrink to
    // make room; as the add-in's menu does, an end takes the other end's
    // series, else the first series drawn as bars.
    if (!existing && clusteredBars(doc)) {
      const first = e.startSeries !== undefined ? e.startSeries : e.endSeries !== undefined ? e.endSeries : firstBarSeries(doc);
      if (e.startSeries === undefined) e.startSeries = first;
      if (e.endSeries === undefined) e.endSeries = first;
    }
    // A difference arrow may join two bars of one category (two series of a
    // clustered chart); only a CAGR needs a span of categories.
    if (e.start === e.end && (kind === 'cagr' || e.startSeries === e.endSeries)) {
      refuse(kind === 'cagr' ? `${what}: a cagr needs two different categories.` : `${what}: a differenceArrow needs two different bars: another category or another series.`);
    }
    arrowLook(e, args);
    if (!existing) e.labelShape = 'pill';
  } else if (kind === 'levelArrow') {
    if (hasStart || hasEnd || !existing) {
      if (!hasStart || !hasEnd) refuse(`${what}: a levelArrow needs startCategory and endCategory.`);
      const s0 = series(args.startSeriesName, args.startSeriesIndex);
      const s1 = series(args.endSeriesName, args.endSeriesIndex);
      const s = series(args.seriesName, args.seriesIndex);
      e.anchorPoints = [
        { columnIndex: cat(args.startCategory), seriesIndex: s0 !== undefined ? s0 : s !== undefined ? s : 0 },
        { columnIndex: cat(args.endCategory), seriesIndex: s1 !== undefined ? s1 : s !== undefined ? s : 0 },
      ];
    }
    if (!existing) e.labelShape = 'pill';
    arrowLook(e, args);
  } else if (kind === 'horizontalLine') {
    if (args.value !== undefined) e.value = args.value;
    if (!isNumber(e.value)) refuse(`${what}: a horizontalLine needs a value.`);
    const axis = args.rangeAxis || e.rangeAxis || 'primaryRange';
    const side = sideWithRole(doc, axis);
    if (side === null) refuse(`${what}: the chart has no ${axis} axis.`);
    e.rangeAxis = axis;
    e.axisPosition = side;
    if (e.visible === undefined) e.visible = true;
    if (args.color !== undefined) e.color = hexColour(args.color);
    else if (e.color === undefined) e.color = '#666666';
    if (args.width !== undefined) e.width = args.width;
    else if (e.width === undefined) e.width = 1;
    if (args.dashStyle !== undefined) e.dashArray = DASH[args.dashStyle];
    else if (e.dashArray === undefined) e.dashArray = DASH.dashed;
    if (args.labelVisible !== undefined) e.labelVisible = args.labelVisible;
    else if (e.labelVisible === undefined) e.labelVisible = args.label !== undefined;
  } else if (kind === 'shadedRegion') {
    const edge = (v, at) => {
      if (isNumber(v) && isScatter(doc.chartType)) return { value: v };
      if (v === 'axisStart') return { end: 'start' };
      if (v === 'axisEnd') return { end: 'end' };
      return { category: cat(v), at };
    };
    if (hasStart || args.xFrom !== undefined || hasEnd || args.xTo !== undefined) {
      const x = objectAt(e, 'x');
      if (hasStart) x.from = edge(args.startCategory, 'before');
      else if (args.xFrom !== undefined) x.from = edge(args.xFrom, 'before');
      if (hasEnd) x.to = edge(args.endCategory, 'after');
      else if (args.xTo !== undefined) x.to = edge(args.xTo, 'after');
    }
    const yEdge = (v) => (isNumber(v) ? v : v === 'axisStart' ? { end: 'start' } : v === 'axisEnd' ? { end: 'end' } : { levelLine: String(v) });
    if (args.valueFrom !== undefined || args.valueTo !== undefined || args.rangeAxis !== undefined) {
      const y = objectAt(e, 'y');
      if (args.valueFrom !== undefined) y.from = yEdge(args.valueFrom);
      if (args.valueTo !== undefined) y.to = yEdge(args.valueTo);
      if (args.rangeAxis !== undefined) y.rangeAxis = args.rangeAxis;
    }
    if (args.label !== undefined || args.labelVisible !== undefined) {
      const label = objectAt(e, 'label');
      if (args.label !== undefined) label.text = args.label;
      label.visible = args.labelVisible !== undefined ? args.labelVisible : true;
    }
    const fill = objectAt(e, 'fill');
    if (args.color !== undefined) fill.color = hexColour(args.color);
    else if (fill.color === undefined) fill.color = '#9DC3E6';
    if (args.opacity !== undefined) fill.opacity = args.opacity;
    else if (fill.opacity === undefined) fill.opacity = 0.25;
    if (args.borderColor !== undefined || args.width !== undefined || args.dashStyle !== undefined) {
      const border = objectAt(e, 'border');
      if (args.borderColor !== undefined) border.color = hexColour(args.borderColor);
      if (args.width !== undefined) border.width = args.width;
      if (args.dashStyle !== undefined) border.dashArray = DASH[args.dashStyle];
    }
  }
  return e;
}

// A level line's label is its value in the axis's number format: the line
// has no text of its own to draw, so a text given for one shows the label
// and the answer says the text is not drawn, rather than answering as if it
// stood on the slide.
function withLineNote(result, args) {
  if (result.kind === 'horizontalLine' && args.label !== undefined) {
    result.note = `a horizontalLine's label shows its value; the text ${quoted(args.label)} is not drawn.`;
  }
  return result;
}

function findAnnotation(annotations, id) {
  for (const family of Object.values(FAMILY_OF_KIND)) {
    if (isObject(annotations[family]) && Object.prototype.hasOwnProperty.call(annotations[family], id)) return family;
  }
  return null;
}

function opAnnotations(doc, args) {
  const annotations = objectAt(doc, 'annotations');
  const action = args.action;
  if (action === 'list') {
    const list = [];
    for (const family of Object.values(FAMILY_OF_KIND)) {
      if (!isObject(annotations[family])) continue;
      for (const id of Object.keys(annotations[family])) list.push({ id, kind: KIND_OF_FAMILY[family], entry: copy(annotations[family][id]) });
    }
    return { chartData: null, result: { annotations: list } };
  }
  if (action === 'clear') {
    const families = args.kind !== undefined ? [FAMILY_OF_KIND[args.kind]] : Object.values(FAMILY_OF_KIND);
    let removed = 0;
    for (const family of families) {
      if (isObject(annotations[family])) removed += Object.keys(annotations[family]).length;
      annotations[family] = {};
    }
    return { chartData: doc, result: { removed } };
  }
  if (action === 'add') {
    if (args.kind === undefined) refuse('manage_annotations: add needs a kind.');
    if (isPie(doc.chartType)) refuse(`manage_annotations: a ${doc.chartType} chart takes no annotations.`);
    const family = FAMILY_OF_KIND[args.kind];
    const id = args.id !== undefined ? args.id : ids.fresh(args.kind, (x) => findAnnotation(annotations, x) !== null);
    if (findAnnotation(annotations, id) !== null) refuse(`manage_annotations: an annotation ${quoted(id)} exists already.`);
    objectAt(annotations, family)[id] = annotationEntry(doc, args, null);
    return { chartData: doc, result: withLineNote({ id, kind: args.kind }, args) };
  }
  if (args.id === undefined) refuse(`manage_annotations: ${action} needs the annotation's id.`);
  const family = findAnnotation(annotations, args.id);
  if (family === null) refuse(`manage_annotations: no annotation ${quoted(args.id)}.`);
  if (action === 'remove') {
    delete annotations[family][args.id];
    return { chartData: doc, result: { id: args.id, removed: true } };
  }
  const kind = KIND_OF_FAMILY[family];
  if (args.kind !== undefined && args.kind !== kind) refuse(`manage_annotations: ${quoted(args.id)} is a ${kind}, not a ${args.kind}.`);
  const updated = annotationEntry(doc, Object.assign({}, args, { kind }), copy(annotations[family][args.id]));
  annotations[family][args.id] = updated;
  return { chartData: doc, result: withLineNote({ id: args.id, kind }, args) };
}

// --- manage_axis_breaks -----------------------------------------------------

// The span of values a break can cut on this chart: from the lowest to the
// highest end of its bars (clusters, lines and points by their single
// values; stacks summed, single values too, so that no line of a combo is
// missed; a waterfall's columns climb on one another, so its sums run on
// across the categories). The layout drops a break that lies beyond the
// axis and keeps none on a 100% or Mekko chart, whose axis always runs 0 to
// 100%: a break answered as added must stand on the slide.
function breakableSpan(doc) {
  if (['stackedBar100', 'stackedArea100', 'mekko'].includes(doc.chartType)) return null;
  const { series } = dataOf(doc);
  let lo = 0;
  let hi = 0;
  const n = series.reduce((m, s) => Math.max(m, s.values.length), 0);
  const stacks = !['clusteredBar', 'line', 'scatter', 'bubble'].includes(kindOf(doc));
  const runOn = doc.chartType === 'waterfall';
  let up = 0;
  let down = 0;
  for (let c = 0; c < n; c++) {
    if (!runOn) {
      up = 0;
      down = 0;
    }
    for (const s of series) {
      const v = s.values[c];
      if (!isNumber(v)) continue;
      if (v >= 0) up += v;
      else down += v;
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
    if (!stacks) continue;
    lo = Math.min(lo, down);
    hi = Math.max(hi, up);
  }
  return { lo, hi };
}

function opAxisBreaks(doc, args) {
  // A pie or donut keeps its template's value axis but draws none.
  if (isPie(doc.chartType)) refuse(`manage_axis_breaks: a ${kindOf(doc)} chart has no value axis.`);
  const side = sideWithRole(doc, 'primaryRange');
  if (side === null) refuse('manage_axis_breaks: the chart has no value axis.');
  const axis = doc.axes[side];
  if (!Array.isArray(axis.breaks)) axis.breaks = [];
  const breaks = axis.breaks;
  const check = (b) => {
    if (!isNumber(b.domainStart) || !isNumber(b.domainEnd)) refuse('manage_axis_breaks: a break needs domainStart and domainEnd.');
    if (b.domainStart >= b.domainEnd) refuse(`manage_axis_breaks: domainStart ${b.domainStart} must lie below domainEnd ${b.domainEnd}.`);
    const span = breakableSpan(doc);
    if (span === null) refuse(`manage_axis_breaks: a ${doc.chartType} chart's value axis always runs from 0 to 100% and takes no breaks.`);
    if (b.domainStart >= span.hi || b.domainEnd <= span.lo) {
      refuse(`manage_axis_breaks: a break from ${b.domainStart} to ${b.domainEnd} cuts none of the chart's values, which run from ${span.lo} to ${span.hi}; give a domainStart and domainEnd between those.`);
    }
  };
  const fields = ['domainStart', 'domainEnd', 'gapPixels', 'style', 'coverageMode'];
  if (args.action === 'clear') {
    const removed = breaks.length;
    axis.breaks = [];
    return { chartData: doc, result: { removed } };
  }
  if (args.action === 'add') {
    const b = { id: args.id !== undefined ? args.id : ids.fresh('break', (x) => breaks.some((o) => o.id === x)), gapPixels: 4, style: 'wave', coverageMode: 'local' };
    for (const f of fields) if (args[f] !== undefined) b[f] = args[f];
    check(b);
    if (breaks.some((o) => o.id === b.id)) refuse(`manage_axis_breaks: a break ${quoted(b.id)} exists already.`);
    breaks.push(b);
    return { chartData: doc, result: { id: b.id } };
  }
  if (args.id === undefined) refuse(`manage_axis_breaks: ${args.action} needs the break's id.`);
  const i = breaks.findIndex((o) => isObject(o) && o.id === args.id);
  if (i < 0) refuse(`manage_axis_breaks: no break ${quoted(args.id)}.`);
  if (args.action === 'remove') {
    breaks.splice(i, 1);
    return { chartData: doc, result: { id: args.id, removed: true } };
  }
  const b = copy(breaks[i]);
  for (const f of fields) if (args[f] !== undefined) b[f] = args[f];
  check(b);
  breaks[i] = b;
  return { chartData: doc, result: { id: args.id } };
}

// --- manage_text_boxes ------------------------------------------------------

const TEXT_BOX_FIELDS = ['leftXPercentage', 'topYPercentage', 'width', 'fontFamily', 'fontSize', 'backgroundColor', 'textAlign', 'positionRelativeTo', 'visible'];

function opTextBoxes(doc, args) {
  if (!Array.isArray(doc.multilines)) doc.multilines = [];
  const boxes = doc.multilines;
  if (args.action === 'list') {
    return {
      chartData: null,
      result: { text_boxes: boxes.filter(isObject).map((b) => ({ id: b.id, text: plainText(b.text || ''), visible: b.visible !== false })) },
    };
  }
  if (args.action === 'clear') {
    const removed = boxes.length;
    doc.multilines = [];
    return { chartData: doc, result: { removed } };
  }
  const fill = (box) => {
    for (const f of TEXT_BOX_FIELDS) if (args[f] !== undefined) box[f] = args[f];
    if (args.backgroundColor !== undefined && args.backgroundColor !== 'transparent') box.backgroundColor = hexColour(args.backgroundColor);
    if (args.fontColor !== undefined) box.fontColor = hexColour(args.fontColor);
    if (args.text !== undefined) box.text = richText(args.text, box.fontFamily, box.fontColor);
    else if (args.fontFamily !== undefined || args.fontColor !== undefined) restyleRich(box, args.fontFamily, args.fontColor === undefined ? undefined : hexColour(args.fontColor));
  };
  if (args.action === 'add') {
    if (typeof args.text !== 'string' || args.text.length === 0) refuse('manage_text_boxes: add needs a text.');
    const id = args.id !== undefined ? args.id : ids.fresh('textbox', (x) => boxes.some((b) => isObject(b) && b.id === x));
    if (boxes.some((b) => isObject(b) && b.id === id)) refuse(`manage_text_boxes: a text box ${quoted(id)} exists already.`);
    const box = {
      id, type: 'text', visible: true, x: 0, y: 0, leftXPercentage: 0.7, topYPercentage: 0.1, width: 160,
      fontFamily: 'Arial', fontSize: 11, fontColor: '#000000', fontWeight: 'normal', fontStyle: 'normal',
      textDecoration: 'none', backgroundColor: 'transparent', textAlign: 'left', positionRelativeTo: 'drawableChartArea',
      shiftDirection: 'shiftDown', movable: true, deletable: true, selectors: { resizable: true },
    };
    fill(box);
    boxes.push(box);
    return { chartData: doc, result: { id } };
  }
  if (args.id === undefined) refuse(`manage_text_boxes: ${args.action} needs the text box's id.`);
  const i = boxes.findIndex((b) => isObject(b) && b.id === args.id);
  if (i < 0) refuse(`manage_text_boxes: no text box ${quoted(args.id)}.`);
  if (args.action === 'remove') {
    boxes.splice(i, 1);
    return { chartData: doc, result: { id: args.id, removed: true } };
  }
  fill(boxes[i]);
  return { chartData: doc, result: { id: args.id } };
}

// --- set_layout -------------------------------------------------------------

const DEFAULT_MARGINS = { left: 0.1, top: 0.1, right: 0.9, bottom: 0.9 };

// Answers a change set: the runner merges it into the document.
function opSetLayout(doc, args) {
  const patch = {};
  const width = isObject(doc.canvas) && isNumber(doc.canvas.width) ? doc.canvas.width : 800;
  if (isObject(args.canvas)) patch.canvas = copy(args.canvas);
  if (args.aspectPreset !== undefined) {
    const w = patch.canvas && patch.canvas.width !== undefined ? patch.canvas.width : width;
    patch.canvas = Object.assign(patch.canvas || {}, { width: w, height: aspectHeight(w, ASPECTS[args.aspectPreset]) });
  }
  const current = Object.assign({}, DEFAULT_MARGINS, isObject(doc.chartPositionPercentages) ? doc.chartPositionPercentages : {});
  let margins = null;
  if (isObject(args.plotMargins)) margins = Object.assign({}, current, args.plotMargins);
  if (isObject(args.marginPreset)) {
    margins = margins || Object.assign({}, current);
    const side = args.marginPreset.side;
    const inward = side === 'left' || side === 'top' ? 1 : -1;
    if (args.marginPreset.amount === 'default') margins[side] = DEFAULT_MARGINS[side];
    else margins[side] = Math.round((margins[side] + inward * (args.marginPreset.amount === 'more' ? 0.05 : -0.05)) * 1000) / 1000;
  }
  // The margins and the colour are kept with the chart, but the plot fills
  // the room its furniture leaves (a scatter chart reads the margins only to
  // size the room around its markers when it fits its ranges) and no chart
  // paints a background: the answer says what the slide will not show
  // rather than answering as if it did.
  const notes = [];
  if (margins !== null) {
    if (!(margins.left < margins.right) || !(margins.top < margins.bottom)) refuse('set_layout: the plot margins leave no room (left must lie below right, top below bottom).');
    for (const k of Object.keys(margins)) if (margins[k] < 0 || margins[k] > 1) refuse(`set_layout: plot margin ${k} must lie between 0 and 1.`);
    patch.chartPositionPercentages = margins;
    const fitting = isScatter(doc.chartType) ? `; a ${kindOf(doc)} chart reads them only to leave room around its markers when it fits its value ranges` : '';
    notes.push(`the plot margins are kept but do not move the plot, which fills the room the titles, legend and axes leave${fitting}.`);
  }
  if (args.backgroundColor !== undefined) {
    patch.backgroundColor = args.backgroundColor === 'transparent' ? 'transparent' : hexColour(args.backgroundColor);
    if (patch.backgroundColor !== 'transparent') notes.push(`the background colour ${patch.backgroundColor} is kept but not drawn: the chart is drawn without a background.`);
  }
  if (args.orientation !== undefined) {
    if (isPie(doc.chartType) || isScatter(doc.chartType)) refuse(`set_layout: a ${doc.chartType} chart has no orientation.`);
    patch.orientation = args.orientation;
  }
  if (args.legendArea !== undefined) patch.legend = { position: legendPosition(args.legendArea), visible: true };
  if (Object.keys(patch).length === 0) refuse('set_layout: nothing to change.');
  // A member asked for as it already is (the legend's area it stands in) is
  // no change: the answer lists only what the slide will show differently.
  const asked = Object.keys(patch).flatMap((k) => (k === 'orientation' ? ['orientation', 'axes'] : [k]));
  const orientation = patch.orientation;
  delete patch.orientation;
  const merged = mergeInto(copy(doc), patch);
  // A turned chart's axes are replaced, not merged, so that no member of the
  // axis that stood on a side before stays on it.
  if (orientation !== undefined) turned(merged, orientation);
  const result = { changed: asked.filter((k) => JSON.stringify(merged[k]) !== JSON.stringify(doc[k])) };
  if (notes.length > 0) result.note = notes.join(' ');
  return { chartData: merged, result };
}

// --- set_chart_data ---------------------------------------------------------

function opSetChartData(doc, args) {
  if (isObject(args.chart_data)) {
    const next = copy(args.chart_data);
    if (typeof next.chartType !== 'string' || !Array.isArray(next.seriesData)) refuse('set_chart_data: chart_data needs chartType and seriesData.');
    templateFor(next.chartType);
    return { chartData: next, result: { replaced: true } };
  }
  if (Array.isArray(args.seriesData)) {
    if (!args.seriesData.every((r) => Array.isArray(r))) refuse('set_chart_data: every row of seriesData must be a list.');
    doc.seriesData = copy(args.seriesData);
    fitToData(doc);
    return { chartData: doc, result: { rows: args.seriesData.length } };
  }
  if (isObject(args.changes)) return { changes: args.changes, result: { merged: Object.keys(args.changes) } };
  refuse('set_chart_data: give chart_data, seriesData or changes.');
}

// The general operations, in the order `ops` lists them.
const GENERAL_OPERATIONS = {
  create: (doc, args, chart) => opCreate(chart, args),
  edit: opEdit,
  format_numbers: opFormatNumbers,
  set_chart_furniture: opFurniture,
  configure_axes: opConfigureAxes,
  apply_house_style: opHouseStyle,
  style_series: opStyleSeries,
  setup_chart_type: opSetupChartType,
  manage_annotations: opAnnotations,
  manage_axis_breaks: opAxisBreaks,
  manage_text_boxes: opTextBoxes,
  set_layout: opSetLayout,
  set_chart_data: opSetChartData,
};
