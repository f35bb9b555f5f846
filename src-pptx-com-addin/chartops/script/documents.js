// Chart documents: the templates, the data grid of each chart kind, and the
// create operation.

const TEMPLATES = {
  stackedBar: PLV_TEMPLATE_stackedBar,
  clusteredBar: PLV_TEMPLATE_clusteredBar,
  stackedBar100: PLV_TEMPLATE_stackedBar100,
  waterfall: PLV_TEMPLATE_waterfall,
  mekko: PLV_TEMPLATE_mekko,
  barMekko: PLV_TEMPLATE_barMekko,
  line: PLV_TEMPLATE_line,
  stackedArea: PLV_TEMPLATE_stackedArea,
  stackedArea100: PLV_TEMPLATE_stackedArea100,
  combo: PLV_TEMPLATE_combo,
  pie: PLV_TEMPLATE_pie,
  donut: PLV_TEMPLATE_donut,
  scatter: PLV_TEMPLATE_scatter,
  bubble: PLV_TEMPLATE_bubble,
};

const CHART_TYPES = Object.keys(TEMPLATES);

// A fresh document of a chart type, without the template's identifier.
function templateFor(type) {
  if (typeof type !== 'string' || !Object.prototype.hasOwnProperty.call(TEMPLATES, type)) {
    refuse(`Unknown chart type ${quoted(type)}. Types: ${CHART_TYPES.join(', ')}.`);
  }
  const doc = copy(TEMPLATES[type]);
  delete doc.id;
  // Donut and bubble documents are written as their base kinds ("pie" with a
  // hole, "scatter" with a size column and large markers).
  if (type === 'donut' && !(isObject(doc.pie) && doc.pie.innerRadiusRatio > 0)) objectAt(doc, 'pie').innerRadiusRatio = 0.5;
  if (type === 'bubble') objectAt(doc, 'scatter').diameter = 40;
  return doc;
}

function isPie(type) {
  return type === 'pie' || type === 'donut';
}

function isScatter(type) {
  return type === 'scatter' || type === 'bubble';
}

// How many series a chart kind needs and takes. A waterfall stacks its
// series in each column, and a bar Mekko stacks every series after its
// widths; a pie draws one series, and a scatter chart's points take theirs
// as x, y and (on a bubble chart) size.
function seriesBounds(type) {
  if (isPie(type)) return [1, 1];
  if (type === 'scatter') return [2, 2];
  if (type === 'bubble') return [3, 3];
  if (type === 'barMekko' || type === 'combo') return [2, 100];
  return [1, 100];
}

// Checks categories and series and gives them in one plain form. The values
// a chart already holds ("own") stay as they are: a bar Mekko draws a width
// below 0 or an empty one as no column and a scatter chart draws no point
// without x or y, so only values an agent gives, and the cells of categories
// added to a chart's own series, must fill every cell.
function readData(type, categories, series, own = false) {
  if (!Array.isArray(categories) || !Array.isArray(series)) refuse('create requires categories and series.');
  if (categories.length === 0) refuse('create needs at least one category.');
  // A number stays a number: the category axis reads a number as a date
  // serial when it is given a date format, and shows it as written otherwise.
  const cats = categories.map((c, i) => {
    if (typeof c === 'string' || isNumber(c)) return c;
    refuse(`categories[${i}] must be a string or a number.`);
  });
  const rows = series.map((s, i) => {
    if (!isObject(s)) refuse(`series[${i}] must be an object with name and values.`);
    if (!Array.isArray(s.values)) refuse(`series[${i}].values must be a list of numbers.`);
    const name = typeof s.name === 'string' ? s.name : isNumber(s.name) ? String(s.name) : `Series ${i + 1}`;
    if (s.values.length > cats.length) {
      refuse(`Series ${quoted(name)} has ${s.values.length} values for ${cats.length} categories.`);
    }
    const values = cats.map((_, j) => {
      const v = s.values[j];
      if (v === undefined || v === null) return null;
      if (!isNumber(v)) refuse(`series[${i}].values[${j}] must be a number or null.`);
      return v;
    });
    return { name, values, color: typeof s.color === 'string' ? hexColour(s.color) : undefined };
  });
  const [least, most] = seriesBounds(type);
  if (rows.length < least || rows.length > most) {
    const wants = least === most ? `${least}` : `${least} to ${most}`;
    refuse(`A ${type} chart takes ${wants} series; got ${rows.length}.`);
  }
  if (own && series.every((s) => s.values.length >= cats.length)) return { categories: cats, series: rows };
  if (isScatter(type) || isPie(type) || type === 'waterfall') {
    for (const r of rows) {
      if (r.values.some((v) => v === null) && (isScatter(type) || type === 'barMekko')) {
        refuse(`A ${type} chart needs a value for every point of series ${quoted(r.name)}.`);
      }
    }
  }
  if (type === 'barMekko' && rows[0].values.some((v) => v === null || v < 0)) {
    refuse('The first series of a barMekko chart holds the widths: one value of at least 0 per category.');
  }
  return { categories: cats, series: rows };
}

// The data grid ("seriesData") of a chart kind.
function gridOf(type, data) {
  const { categories, series } = data;
  if (isPie(type)) {
    return [['Category', series[0].name]].concat(categories.map((c, i) => [c, series[0].values[i]]));
  }
  if (isScatter(type)) {
    const header = ['', series[0].name, series[1].name, type === 'bubble' ? series[2].name : 'Size', 'Group'];
    return [header].concat(
      categories.map((c, i) => [c, series[0].values[i], series[1].values[i], type === 'bubble' ? series[2].values[i] : 1, series[1].name]),
    );
  }
  return [[''].concat(categories)].concat(series.map((s) => [s.name].concat(s.values)));
}

// The kind of a document: its chartType, "donut" for a pie with a hole (so
// a donut asked to become a pie is changed) and "bubble" for a scatter chart
// whose size column holds sizes.
function kindOf(doc) {
  const type = doc.chartType;
  if (type === 'pie' && isObject(doc.pie) && doc.pie.innerRadiusRatio > 0) return 'donut';
  if (type !== 'scatter' || !Array.isArray(doc.seriesData)) return type;
  const rows = doc.seriesData.filter((r) => Array.isArray(r));
  if (rows.length === 0) return type;
  const sized = rows[0][3] !== 'Size' || rows.slice(1).some((r) => r[3] !== 1);
  return sized ? 'bubble' : type;
}

// The categories and series a document holds, in the plain form; "cells"
// are the category cells with their numbers kept, for a grid written anew.
function dataOf(doc) {
  const data = plainData(doc);
  const cells = data.cells.map((c) => (isNumber(c) ? c : String(c)));
  return { categories: cells.map((c) => String(c)), cells, series: data.series };
}

function plainData(doc) {
  const grid = Array.isArray(doc.seriesData) ? doc.seriesData : [];
  const type = kindOf(doc);
  const rows = grid.filter((r) => Array.isArray(r));
  if (rows.length === 0) return { cells: [], series: [] };
  if (isPie(type)) {
    const body = rows.slice(1);
    return {
      cells: body.map((r) => r[0]),
      series: [{ name: String(rows[0][1] !== undefined ? rows[0][1] : 'Value'), values: body.map((r) => (isNumber(r[1]) ? r[1] : null)) }],
    };
  }
  if (isScatter(type)) {
    const body = rows.slice(1);
    const header = rows[0];
    const column = (k) => body.map((r) => (isNumber(r[k]) ? r[k] : null));
    const series = [
      { name: String(header[1]), values: column(1) },
      { name: String(header[2]), values: column(2) },
    ];
    if (type === 'bubble') series.push({ name: String(header[3]), values: column(3) });
    return { cells: body.map((r) => r[0]), series };
  }
  return {
    cells: rows[0].slice(1),
    series: rows.slice(1).map((r) => ({ name: String(r[0]), values: r.slice(1).map((v) => (isNumber(v) ? v : null)) })),
  };
}

// How many colours the legend needs: one per series, one per slice on pies.
function colourCount(doc) {
  const data = dataOf(doc);
  if (isPie(doc.chartType)) return data.categories.length;
  if (isScatter(doc.chartType)) return 1;
  return data.series.length;
}

function seriesCount(doc) {
  return dataOf(doc).series.length;
}

// How many flags the data labels' visibility list holds: one a series, and
// in a pie or donut one a slice, since the pie shows slice i's label by flag i.
function labelFlagCount(doc) {
  return isPie(doc.chartType) ? dataOf(doc).categories.length : seriesCount(doc);
}

// Sets the series colours: the given ones, then the template's, then the
// house palette, one per series (or slice).
function colourSeries(doc, colours, data) {
  const legend = objectAt(doc, 'legend');
  const count = colourCount(doc);
  const given = Array.isArray(colours) ? colours.filter((c) => typeof c === 'string' && c.length > 0) : [];
  const own = data ? data.series.map((s) => s.color) : [];
  const out = [];
  for (let i = 0; i < count; i++) {
    if (own[i] !== undefined && !isPie(doc.chartType)) out.push(own[i]);
    else if (given.length > 0) out.push(given[i % given.length]);
    else out.push(HOUSE_PALETTE[i % HOUSE_PALETTE.length]);
  }
  legend.colors = out;
}

// The chart's own colours, then the palette's for the places past them: an
// edit that adds series or slices must not give them the colours of the
// first ones again.
function ownColours(doc) {
  const own = isObject(doc.legend) && Array.isArray(doc.legend.colors) ? doc.legend.colors : [];
  const count = Math.max(colourCount(doc), own.length);
  return Array.from({ length: count }, (_, i) => (i < own.length ? own[i] : HOUSE_PALETTE[i % HOUSE_PALETTE.length]));
}

// Fits the kind-specific parts of a document to its data.
function fitToData(doc) {
  const type = doc.chartType;
  const data = dataOf(doc);
  const annotations = objectAt(doc, 'annotations');
  if (isObject(annotations.dataLabels) && Array.isArray(annotations.dataLabels.visible)) {
    const flags = annotations.dataLabels.visible;
    const n = Math.max(labelFlagCount(doc), 1);
    annotations.dataLabels.visible = Array.from({ length: Math.max(n, flags.length) }, (_, i) => flags[i] === true);
  }
  if (type === 'waterfall') {
    const wf = objectAt(doc, 'waterfall');
    const n = data.categories.length;
    const columns = {};
    for (const key of Object.keys(isObject(wf.columns) ? wf.columns : {})) {
      if (Number(key) < n) columns[key] = wf.columns[key];
    }
    wf.columns = columns;
  }
  if (type === 'combo') {
    const combo = objectAt(doc, 'combo');
    const types = {};
    const old = isObject(combo.seriesTypes) ? combo.seriesTypes : {};
    for (let i = 0; i < data.series.length; i++) {
      types[String(i)] = typeof old[String(i)] === 'string' ? old[String(i)] : i === data.series.length - 1 ? 'line' : 'bar';
    }
    combo.seriesTypes = types;
  }
  if (isPie(type) && isObject(doc.pie) && Array.isArray(doc.pie.explode)) {
    doc.pie.explode = doc.pie.explode.slice(0, data.categories.length);
  }
  // A bar Mekko's first series holds the column widths, which no bar draws,
  // so its legend lists only the series the columns are made of.
  if (type === 'barMekko') objectAt(objectAt(doc, 'legend'), 'itemVisibility')['0'] = false;
}

function setTitles(doc, args) {
  for (const key of ['title', 'subtitle', 'footnote']) {
    if (typeof args[key] === 'string') setElementText(objectAt(doc, key), args[key]);
  }
}

// create: a new document from a type and its data, from a whole template
// document, or from a recipe.
function opCreate(chart, args) {
  if (typeof args.recipe === 'string') return opRecipe(args);
  let doc;
  let type;
  if (isObject(args.template_data)) {
    doc = copy(args.template_data);
    delete doc.id;
    type = typeof args.type === 'string' ? args.type : kindOf(doc);
    if (type !== kindOf(doc)) doc.chartType = templateFor(type).chartType;
  } else if (args.type === undefined && isObject(chart) && typeof chart.chartType === 'string') {
    doc = copy(chart);
    type = kindOf(doc);
  } else {
    type = args.type;
    doc = templateFor(type);
  }
  if (!Object.prototype.hasOwnProperty.call(TEMPLATES, type)) templateFor(type);
  const data = readData(type, args.categories, args.series);
  doc.seriesData = gridOf(type, data);
  if (isObject(doc.combo)) doc.combo.seriesTypes = {};
  fitToData(doc);
  if (type === 'waterfall' && data.categories.length >= 3) {
    doc.waterfall.columns = { [String(data.categories.length - 1)]: { isTotal: true } };
  }
  colourSeries(doc, givenColours(args.colors), data);
  setTitles(doc, args);
  return { chartData: withAnnotations(doc), result: null };
}
