// Behaviour of the script that the case file does not show well: its entry
// contract, its operation list and repeatable answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScript, templateDocument } from './cases.mjs';

const ops = loadScript();
const call = (op, chart, args, seed) => JSON.parse(ops.apply(op, JSON.stringify(chart), JSON.stringify(args), seed));

test('lists the thirteen general operations in order', () => {
  assert.deepEqual(Array.from(ops.ops), ['create', 'edit', 'format_numbers', 'set_chart_furniture', 'configure_axes',
    'apply_house_style', 'style_series', 'setup_chart_type', 'manage_annotations', 'manage_axis_breaks',
    'manage_text_boxes', 'set_layout', 'set_chart_data']);
});

test('never throws: bad texts and bad arguments are refusals', () => {
  assert.deepEqual(JSON.parse(ops.apply('edit', '{', '{}')), { error: 'The chart document is not JSON.' });
  assert.deepEqual(JSON.parse(ops.apply('edit', '{}', '[]')), { error: 'The arguments of edit must be an object.' });
  assert.deepEqual(call('edit', templateDocument('line'), { nope: 1 }), { error: 'edit: nope is not an argument.' });
});

test('the given document is never changed and answers repeat', () => {
  const doc = templateDocument('stackedBar');
  const before = JSON.stringify(doc);
  const a = ops.apply('manage_annotations', before, '{"action":"add","kind":"cagr","startCategory":0,"endCategory":2}');
  const b = ops.apply('manage_annotations', before, '{"action":"add","kind":"cagr","startCategory":0,"endCategory":2}');
  assert.equal(a, b);
  assert.equal(JSON.stringify(doc), before);
  const seeded = ops.apply('manage_annotations', before, '{"action":"add","kind":"cagr","startCategory":0,"endCategory":2}', 'other');
  assert.notEqual(seeded, a);
});

test('steps chain: a created chart takes every styling operation', () => {
  let doc = call('create', {}, { type: 'clusteredBar', categories: ['a', 'b', 'c'], series: [{ name: 's', values: [1, 2, 3] }] }).chartData;
  const steps = [
    ['apply_house_style', { fontFamily: 'Georgia' }],
    ['set_chart_furniture', { dataLabels: true }],
    ['format_numbers', { postfix: '%' }],
    ['manage_annotations', { action: 'add', kind: 'cagr', startCategory: 0, endCategory: 2 }],
    ['manage_text_boxes', { action: 'add', text: 'Note' }],
    ['set_layout', { aspectPreset: '16:9' }],
  ];
  for (const [op, args] of steps) {
    const answer = call(op, doc, args);
    assert.equal(answer.error, undefined, `${op}: ${answer.error}`);
    doc = answer.chartData;
  }
  assert.equal(doc.multilines[0].fontFamily, 'Arial');
  assert.equal(doc.canvas.height, 450);
  assert.equal(Object.keys(doc.annotations.cagrs).length, 1);
});

test('a bar Mekko legend leaves out its widths series, and the kind it becomes lists it again', () => {
  const listed = (doc) => doc.legend.itemVisibility['0'] !== false;
  const stacked = templateDocument('stackedBar');
  stacked.legend.visible = true;
  const mekko = call('edit', stacked, { type: 'barMekko' }).chartData;
  assert.equal(listed(mekko), false);
  // New data for the Mekko keeps its widths out of the legend.
  const refilled = call('edit', mekko, { categories: ['a', 'b'], series: [{ name: 'Width', values: [2, 3] }, { name: 'Share', values: [5, 6] }] }).chartData;
  assert.equal(listed(refilled), false);
  assert.equal(listed(call('edit', refilled, { type: 'stackedBar' }).chartData), true);
});

// A type change keeps every series the new kind can hold, so a later change
// back shows them again; the series a kind has no room for (a pie draws one,
// a scatter chart two as x and y, a bubble chart three) are named in the
// answer, which also says which ones the chart shows.
test('a type change keeps the series the kind holds and names the ones it leaves out', () => {
  const rows = [
    ['Hardware', 52, 44, 47],
    ['Software', 30, 26, 29],
    ['Services', 18, 14, 16],
    ['Support', 7, 9, 8],
  ];
  const four = templateDocument('stackedBar');
  four.seriesData = [['', '2020', '2021', '2022']].concat(rows.map((r) => r.slice()));
  four.legend.colors = ['#111111', '#222222', '#333333', '#444444'];
  const all = rows.map((r) => r[0]);
  const cases = [
    // [kind changed to, the series it keeps, the words of the note]
    ...['clusteredBar', 'stackedBar100', 'line', 'stackedArea', 'stackedArea100', 'mekko', 'combo', 'waterfall'].map((type) => [type, all, null]),
    ['barMekko', all, /takes its first series, "Hardware", as the column widths/],
    ['pie', all.slice(0, 1), /a pie chart draws one series, so it shows "Hardware"; "Software", "Services" and "Support" are left out/],
    ['donut', all.slice(0, 1), /a donut chart draws one series, so it shows "Hardware"; "Software", "Services" and "Support" are left out/],
    ['scatter', all.slice(0, 2), /a scatter chart draws two series \(as x and y\), so it shows "Hardware" and "Software"; "Services" and "Support" are left out/],
    ['bubble', all.slice(0, 3), /a bubble chart draws three series \(as x, y and size\), so it shows "Hardware", "Software" and "Services"; "Support" is left out/],
  ];
  const wrong = [];
  for (const [type, keeps, note] of cases) {
    const changed = call('edit', four, { type });
    if (changed.error) {
      wrong.push(`${type}: ${changed.error}`);
      continue;
    }
    const leftOut = all.filter((name) => !keeps.includes(name));
    const result = changed.result;
    if (JSON.stringify(result.left_out ?? []) !== JSON.stringify(leftOut)) wrong.push(`${type} left out ${JSON.stringify(result.left_out)}`);
    if (note === null ? result.note !== undefined : !note.test(result.note ?? '')) wrong.push(`${type} note ${JSON.stringify(result.note)}`);
    // Made a stacked chart again, it shows what it kept, value for value.
    const back = call('edit', changed.chartData, { type: 'stackedBar' }).chartData;
    const kept = rows.filter((r) => keeps.includes(r[0]));
    if (JSON.stringify(back.seriesData.slice(1)) !== JSON.stringify(kept)) wrong.push(`${type} and back: ${JSON.stringify(back.seriesData)}`);
  }
  // A chart with fewer series than the kind draws gets the others made from
  // its first series' values, and the answer says so.
  const one = templateDocument('stackedBar');
  one.seriesData = [['', '2020', '2021', '2022'], rows[0].slice()];
  const madeUp = [
    ['scatter', /a scatter chart draws two series \(as x and y\): the chart had 1, so "Series 2" is made from the values of "Hardware"/],
    ['bubble', /a bubble chart draws three series \(as x, y and size\): the chart had 1, so "Series 2" and "Series 3" are made from the values of "Hardware"/],
    ['combo', /a combo chart draws two series or more: the chart had 1, so "Series 2" is made from the values of "Hardware"/],
    ['barMekko', /a barMekko chart draws two series or more: the chart had 1, so "Series 2" is made from the values of "Hardware"/],
    ['line', null],
  ];
  for (const [type, note] of madeUp) {
    const result = call('edit', one, { type }).result;
    if (note === null ? result.note !== undefined : !note.test(result.note ?? '')) wrong.push(`${type} of one series: ${JSON.stringify(result)}`);
  }
  // A bubble chart made a scatter chart leaves its sizes out.
  const bubble = call('edit', four, { type: 'bubble' }).chartData;
  const scatter = call('edit', bubble, { type: 'scatter' }).result;
  if (JSON.stringify(scatter.left_out) !== '["Services"]') wrong.push(`bubble to scatter: ${JSON.stringify(scatter)}`);
  // Series given with the type are the ones the agent chose: nothing to name.
  const chosen = call('edit', four, { type: 'pie', series: [{ name: 'Software', values: [30, 26, 29] }] });
  if (chosen.result.left_out !== undefined || chosen.chartData.seriesData[0][1] !== 'Software') wrong.push(`pie of a chosen series: ${JSON.stringify(chosen.result)}`);
  // Categories given with the type relabel the series the chart had.
  const relabelled = call('edit', four, { type: 'pie', categories: ['a', 'b', 'c'] });
  if (JSON.stringify(relabelled.chartData?.seriesData) !== '[["Category","Hardware"],["a",52],["b",44],["c",47]]' ||
      JSON.stringify(relabelled.result?.left_out) !== '["Software","Services","Support"]') {
    wrong.push(`pie with categories: ${JSON.stringify(relabelled)}`);
  }
  assert.deepEqual(wrong, []);
});

// A type change keeps the values the chart holds where the new kind's
// document can hold them, and the answer says what the new kind draws of
// them: a bar Mekko draws no column whose width is below 0 or empty, a pie
// no slice whose value is not above 0, a scatter chart no point without x or y, and a kind without point groups
// keeps none of a scatter chart's groups.
test('a type change keeps the values it can and says what the new kind draws of them', () => {
  const bars = templateDocument('stackedBar');
  bars.seriesData = [['', 'Q1', 'Q2', 'Q3', 'Q4'], ['Width', 4, -3, null, 5], ['Share', 10, 20, null, 40]];
  const points = templateDocument('scatter');
  points.seriesData = [['', 'X', 'Y', 'Size', 'Group'], ['p1', 1, 2, 1, 'East'], ['p2', 3, 4, 1, 'West'], ['p3', 5, 6, 1, 'East']];
  const bubbles = templateDocument('scatter');
  bubbles.seriesData = [['', 'X', 'Y', 'Size', 'Group'], ['p1', 1, 2, 7, 'East'], ['p2', 3, null, 8, 'West']];
  const sales = templateDocument('clusteredBar');
  sales.seriesData = [['', 'Q1', 'Q2', 'Q3'], ['Sales', 8, -2, 5]];
  const cases = [
    // [chart, kind changed to, grid of the changed chart, words of the note or null, kind changed back to, grid then]
    [sales, 'pie', [['Category', 'Sales'], ['Q1', 8], ['Q2', -2], ['Q3', 5]], /a pie chart draws no slice for "Q2": its value in "Sales" is not above 0/,
      'clusteredBar', sales.seriesData],
    [bars, 'barMekko', bars.seriesData, /a barMekko chart draws no column for "Q2" and "Q3": their widths in "Width" are below 0 or empty/,
      'stackedBar', bars.seriesData],
    [bars, 'scatter', [['', 'Width', 'Share', 'Size', 'Group'], ['Q1', 4, 10, 1, 'Share'], ['Q2', -3, 20, 1, 'Share'], ['Q3', null, null, 1, 'Share'], ['Q4', 5, 40, 1, 'Share']],
      /a scatter chart draws no point for "Q3": it has no value in "Width" or "Share"/, 'stackedBar', bars.seriesData],
    [bars, 'line', bars.seriesData, null, 'barMekko', bars.seriesData],
    [points, 'line', [['', 'p1', 'p2', 'p3'], ['X', 1, 3, 5], ['Y', 2, 4, 6]], /a line chart has no point groups, so the groups "East" and "West" of the points are not kept/,
      'scatter', [['', 'X', 'Y', 'Size', 'Group'], ['p1', 1, 2, 1, 'Y'], ['p2', 3, 4, 1, 'Y'], ['p3', 5, 6, 1, 'Y']]],
    [bubbles, 'scatter', [['', 'X', 'Y', 'Size', 'Group'], ['p1', 1, 2, 1, 'East'], ['p2', 3, null, 1, 'West']], /a scatter chart draws no point for "p2": it has no value in "X" or "Y"/,
      'bubble', [['', 'X', 'Y', 'Series 3', 'Group'], ['p1', 1, 2, 1, 'East'], ['p2', 3, null, 3, 'West']]],
  ];
  const wrong = [];
  for (const [chart, type, grid, note, backType, backGrid] of cases) {
    const from = `${chart.seriesData[0][1]} ${chart.chartType} to ${type}`;
    const changed = call('edit', chart, { type });
    if (changed.error) {
      wrong.push(`${from}: ${changed.error}`);
      continue;
    }
    if (JSON.stringify(changed.chartData.seriesData) !== JSON.stringify(grid)) wrong.push(`${from} grid ${JSON.stringify(changed.chartData.seriesData)}`);
    const said = changed.result.note;
    if (note === null ? said !== undefined : !note.test(said ?? '')) wrong.push(`${from} note ${JSON.stringify(said)}`);
    const back = call('edit', changed.chartData, { type: backType });
    if (back.error || JSON.stringify(back.chartData.seriesData) !== JSON.stringify(backGrid)) wrong.push(`${from} and ${backType}: ${back.error ?? JSON.stringify(back.chartData.seriesData)}`);
  }
  // New categories for a kept chart relabel the values it holds.
  const mekko = call('edit', bars, { type: 'barMekko' }).chartData;
  const relabelled = call('edit', mekko, { categories: ['a', 'b', 'c', 'd'] });
  if (relabelled.error || JSON.stringify(relabelled.chartData.seriesData.slice(1)) !== JSON.stringify(bars.seriesData.slice(1))) {
    wrong.push(`relabelled Mekko: ${relabelled.error ?? JSON.stringify(relabelled.chartData.seriesData)}`);
  }
  // Widths the agent gives are still checked, and so are those of categories it adds.
  const added = call('edit', mekko, { categories: ['a', 'b', 'c', 'd', 'e'] });
  if (!/holds the widths/.test(added.error ?? '')) wrong.push(`added category: ${JSON.stringify(added)}`);
  const given = call('edit', mekko, { series: [{ name: 'Width', values: [1, -1, 1, 1] }, { name: 'Share', values: [1, 2, 3, 4] }] });
  if (!/holds the widths/.test(given.error ?? '')) wrong.push(`given widths: ${JSON.stringify(given)}`);
  // With no width above 0 every column has one width.
  const flat = templateDocument('stackedBar');
  flat.seriesData = [['', 'Q1', 'Q2'], ['Width', -1, null], ['Share', 1, 2]];
  const even = call('edit', flat, { type: 'barMekko' }).result.note ?? '';
  if (!/no width in "Width" is above 0, so a barMekko chart draws every column at one width/.test(even)) wrong.push(`flat widths: ${even}`);
  assert.deepEqual(wrong, []);
});

// The furniture answer names only what the document shows differently
// afterwards: a legend or totals asked for as they already are is no change,
// and a call that changes nothing hands back no document to write.
test('set_chart_furniture lists as changed only what differs afterwards', () => {
  const doc = templateDocument('stackedBar');
  assert.equal(doc.legend.visible, true);
  assert.equal(doc.annotations.totals.visible, true);
  const cases = [
    { args: { legend: true }, changed: [], written: false },
    { args: { legend: true, totals: true, legendReverseOrder: false }, changed: [], written: false },
    { args: { legend: false }, changed: ['legend'], written: true },
    { args: { legend: true, totals: false }, changed: ['totals'], written: true },
    { args: { legendPosition: 'leftBottom' }, changed: [], written: false },
    { args: { legendPosition: 'top' }, changed: ['legendPosition'], written: true },
  ];
  for (const c of cases) {
    const out = call('set_chart_furniture', doc, c.args);
    assert.deepEqual(out.result, { changed: c.changed }, JSON.stringify(c.args));
    assert.equal(out.chartData !== null, c.written, JSON.stringify(c.args));
  }
  assert.deepEqual(call('set_chart_furniture', doc, {}), { error: 'set_chart_furniture: nothing to change.' });
});

// The layout's answer, like the furniture's, lists a member only when the
// patch leaves it different.
test('set_layout lists as changed only the members it leaves different', () => {
  const doc = templateDocument('stackedBar');
  const cases = [
    { args: { legendArea: 'leftBottom' }, changed: [] },
    { args: { canvas: { width: doc.canvas.width, height: doc.canvas.height } }, changed: [] },
    { args: { legendArea: 'top' }, changed: ['legend'] },
    { args: { legendArea: 'leftBottom', canvas: { width: 640, height: 360 } }, changed: ['canvas'] },
  ];
  for (const c of cases) assert.deepEqual(call('set_layout', doc, c.args).result.changed, c.changed, JSON.stringify(c.args));
});

// A name the chart holds in the other role is refused with where it goes: a
// pie's slice named as a series, a year named by its number.
test('refusals of a name in the wrong role say how to name it', () => {
  const pie = templateDocument('pie');
  const bar = templateDocument('stackedBar');
  bar.seriesData = [['', 2020, 2021, 2022], ['Series 1', 10, 20, 15], ['Series 2', 15, 10, 25]];
  const cases = [
    [pie, 'style_series', { series: [{ name: 'North', color: '#FF0000' }] }, /"North" is a slice of this pie chart.*categoryColors of the series "Value"/],
    [bar, 'style_series', { series: [{ name: '2021', color: '#FF0000' }] }, /"2021" is one of the chart's categories: name it as a category\.$/],
    [bar, 'manage_annotations', { action: 'add', kind: 'cagr', startCategory: 2021, endCategory: 2 }, /index 2021 is out of range \(the chart has 3\)\. To name the category "2021", give its name as text\.$/],
    [bar, 'style_series', { series: [{ index: 5, color: '#FF0000' }] }, /series index 5 is out of range \(the chart has 2\)\.$/],
    [bar, 'style_series', { series: [{ name: 'Nowhere', color: '#FF0000' }] }, /no series named "Nowhere"\. Series: Series 1, Series 2\.$/],
  ];
  for (const [doc, op, args, want] of cases) assert.match(call(op, doc, args).error ?? '', want, JSON.stringify(args));
});

// A side the chart fills with a placeholder draws no axis: a setting there is
// refused with the axes the chart has, while an axis may still move there.
test('configure_axes refuses a placeholder side and names the axes the chart has', () => {
  const doc = templateDocument('stackedBar');
  assert.equal(doc.axes.top.id, 'unused');
  const cases = [
    [{ axis: 'top', title: 'T' }, 'The chart has no top axis; its axes: left (primaryRange), bottom (domain), right (secondaryRange).'],
    [{ axis: 'top', max: 5 }, 'The chart has no top axis; its axes: left (primaryRange), bottom (domain), right (secondaryRange).'],
    [{ axis: 'left', title: 'L' }, undefined],
    [{ axis: 'bottom', moveTo: 'top' }, undefined],
  ];
  for (const [request, error] of cases) {
    const out = call('configure_axes', doc, { axes: [request] });
    assert.equal(out.error, error, JSON.stringify(request));
  }
  assert.equal(call('configure_axes', doc, { axes: [{ axis: 'bottom', moveTo: 'top' }] }).chartData.axes.top.id, 'domain');
});

// A chart kind that draws no totals keeps the setting, and the answer says
// that the slide shows nothing for it.
test('set_chart_furniture says a chart kind without totals does not draw them', () => {
  const cases = [
    ['line', false, 'a line chart draws no totals; the setting is kept but not drawn.'],
    ['pie', false, 'a pie chart draws no totals; the setting is kept but not drawn.'],
    ['scatter', false, 'a scatter chart draws no totals; the setting is kept but not drawn.'],
    ['stackedBar', false, undefined],
    ['stackedArea', false, undefined],
    ['combo', false, undefined],
  ];
  for (const [type, totals, note] of cases) {
    const out = call('set_chart_furniture', templateDocument(type), { totals });
    assert.deepEqual(out.result.changed, ['totals'], type);
    assert.equal(out.result.note, note, type);
  }
});

// A break is added only where it cuts the chart's values: one beyond them,
// or on a chart whose axis always runs to 100%, would stand in the document
// while the layout draws nothing for it.
test('manage_axis_breaks refuses a break that cuts none of the values', () => {
  const chart = (type, rows) => call('create', {}, { type, categories: ['a', 'b', 'c'], series: rows.map((values, i) => ({ name: `s${i}`, values })) }).chartData;
  const stacked = chart('stackedBar', [[50, 60, 70], [40, 52, 30]]);
  const cases = [
    [stacked, 500, 600, /cuts none of the chart's values, which run from 0 to 112/],
    [stacked, 112, 130, /cuts none/],
    [stacked, 90, 105, null],
    [chart('clusteredBar', [[50, -60, 70], [40, 52, 30]]), -90, -70, /run from -60 to 70/],
    [chart('clusteredBar', [[50, -60, 70], [40, 52, 30]]), -50, -10, null],
    [chart('waterfall', [[100, 50, 30]]), 150, 170, null],
    [chart('stackedBar100', [[50, 60, 70], [40, 52, 30]]), 10, 20, /always runs from 0 to 100% and takes no breaks/],
  ];
  for (const [doc, domainStart, domainEnd, refusal] of cases) {
    const out = call('manage_axis_breaks', doc, { action: 'add', id: 'b', domainStart, domainEnd });
    if (refusal === null) assert.deepEqual(out.chartData.axes.left.breaks.map((b) => [b.domainStart, b.domainEnd]), [[domainStart, domainEnd]], `${domainStart}..${domainEnd}`);
    else assert.match(out.error, refusal, `${domainStart}..${domainEnd}`);
  }
  const added = call('manage_axis_breaks', stacked, { action: 'add', id: 'b', domainStart: 90, domainEnd: 105 }).chartData;
  assert.match(call('manage_axis_breaks', added, { action: 'update', id: 'b', domainStart: 400, domainEnd: 450 }).error, /cuts none/);
});

// The layout draws the secondaryRange axis only for the line series bound to
// it on a line or combo chart; a setting on it elsewhere leaves the slide as
// it was, so it is refused with what to do instead.
test('configure_axes refuses a secondaryRange axis the chart does not draw', () => {
  const lineBound = templateDocument('line');
  lineBound.axes.right.boundSeries = [0];
  const comboOnBar = templateDocument('combo');
  comboOnBar.axes.right.boundSeries = [1];
  const stackedBound = templateDocument('stackedBar');
  stackedBound.axes.right.boundSeries = [0];
  const cases = [
    ['stackedBar', templateDocument('stackedBar'), { axis: 'secondaryRange', max: 5 }, /a stackedBar chart draws no secondaryRange axis/],
    ['stackedBar right', templateDocument('stackedBar'), { axis: 'right', gridlines: true }, /a stackedBar chart draws no secondaryRange axis/],
    ['stackedBar bound', stackedBound, { axis: 'secondaryRange', max: 5 }, /a stackedBar chart draws no secondaryRange axis/],
    ['clusteredBar', templateDocument('clusteredBar'), { axes: [{ axis: 'secondaryRange', min: 1, tickInterval: 2 }] }, /draws no secondaryRange axis/],
    ['line unbound', templateDocument('line'), { axis: 'secondaryRange', max: 5 }, /no series stands on the secondaryRange axis of this line chart/],
    ['combo on a bar', comboOnBar, { axis: 'secondaryRange', max: 5 }, /put one there first with setup_chart_type combo.rightAxisSeries/],
    ['combo', templateDocument('combo'), { axis: 'secondaryRange', max: 500 }, null],
    ['line bound', lineBound, { axis: 'secondaryRange', max: 500 }, null],
  ];
  for (const [name, doc, args, refusal] of cases) {
    const out = call('configure_axes', doc, args);
    if (refusal === null) assert.equal(out.chartData.axes.right.labels.customMax, 500, name);
    else assert.match(out.error, refusal, name);
  }
});

// A number among the categories is stored as a number, so that a date format
// on the category axis reads it as a date serial; text would stay as written.
// An edit that writes the grid anew from the chart's own categories keeps it.
test('numeric categories stay numbers through create and edit', () => {
  const serials = [45292, 45323, 45352];
  const header = (doc) => (doc.chartType === 'pie' ? doc.seriesData.slice(1).map((r) => r[0]) : doc.seriesData[0].slice(1));
  const made = call('create', {}, { type: 'line', categories: serials, series: [{ name: 'Users', values: [3, 4, 5] }] }).chartData;
  const mixed = call('create', {}, { type: 'pie', categories: ['Rent', 2024], series: [{ name: 'Cost', values: [3, 4] }] }).chartData;
  const cases = [
    ['create', made, serials],
    ['create mixed', mixed, ['Rent', 2024]],
    ['edit type', call('edit', made, { type: 'clusteredBar' }).chartData, serials],
    ['edit series', call('edit', made, { series: [{ name: 'Users', values: [1, 2, 3] }] }).chartData, serials],
    ['edit pie to bar', call('edit', mixed, { type: 'stackedBar' }).chartData, ['Rent', 2024]],
  ];
  for (const [name, doc, cells] of cases) assert.deepEqual(header(doc), cells, name);
});

// A pie or donut keeps the axes of its template, which it never draws, so
// axis settings and breaks on one are refused rather than stored unseen.
test('a pie or donut refuses axis settings and breaks', () => {
  const cases = [
    ['pie', 'configure_axes', { axis: 'primaryRange', max: 100 }, 'configure_axes: a pie chart draws no axes.'],
    ['donut', 'configure_axes', { axes: [{ axis: 'domain', labelsVisible: false }] }, 'configure_axes: a donut chart draws no axes.'],
    ['pie', 'configure_axes', { yAxisGridlines: true }, 'configure_axes: a pie chart draws no axes.'],
    ['pie', 'manage_axis_breaks', { action: 'add', domainStart: 10, domainEnd: 20 }, 'manage_axis_breaks: a pie chart has no value axis.'],
    ['donut', 'manage_axis_breaks', { action: 'add', domainStart: 10, domainEnd: 20 }, 'manage_axis_breaks: a donut chart has no value axis.'],
  ];
  for (const [type, op, args, refusal] of cases) {
    const doc = call('create', {}, { type, categories: ['North', 'South'], series: [{ name: 'Sales', values: [3, 4] }] }).chartData;
    assert.equal(call(op, doc, args).error, refusal, `${type} ${op}`);
  }
});

// Settings that the layout never draws on an axis are refused with what to
// give instead: a category axis has no scale, a 100% chart's value axis
// always spans 0 to 100%, and ticks step only by round intervals.
test('configure_axes refuses scale settings the axis does not draw', () => {
  const cases = [
    ['clusteredBar', { axis: 'domain', min: 1 }, /the domain axis of a clusteredBar chart shows the categories as written and has no scale, so min would not be drawn/],
    ['line', { axis: 'category', tickInterval: 2, numberFormat: { prefix: '#' } }, /so tickInterval, numberFormat would not be drawn/],
    ['stackedBar100', { axis: 'primaryRange', max: 80 }, /a stackedBar100 chart's value axis always runs from 0 to 100%/],
    ['stackedArea100', { yAxisMin: 10 }, /always runs from 0 to 100%/],
    ['stackedBar', { axis: 'primaryRange', tickInterval: 7 }, /the tickInterval 7 would not be drawn; give 8 instead/],
    ['scatter', { axis: 'domain', tickInterval: 0.3 }, /the tickInterval 0.3 would not be drawn; give 0.25 instead/],
    ['stackedBar', { axis: 'primaryRange', tickInterval: 2.5 }, null],
    ['stackedBar', { axis: 'primaryRange', tickInterval: 40000 }, null],
    ['stackedBar100', { axis: 'primaryRange', tickInterval: 25 }, null],
    ['scatter', { axis: 'domain', min: 2, max: 40 }, null],
    ['barMekko', { axis: 'domain', max: 200 }, null],
    ['clusteredBar', { axis: 'domain', dateFormat: 'MMM YY' }, null],
  ];
  for (const [type, args, refusal] of cases) {
    const out = call('configure_axes', templateDocument(type), args);
    if (refusal === null) assert.ok(out.chartData, `${type} ${JSON.stringify(args)}: ${out.error}`);
    else assert.match(out.error, refusal, `${type} ${JSON.stringify(args)}`);
  }
});

// format_numbers answers for what the slide shows: a pie has no value axis to
// format, and a chart kind without totals keeps their format unseen.
test('format_numbers refuses a pie axis and notes totals a chart does not draw', () => {
  const pie = call('create', {}, { type: 'pie', categories: ['North', 'South'], series: [{ name: 'Sales', values: [3, 4] }] }).chartData;
  assert.equal(call('format_numbers', pie, { target: 'yAxis', prefix: '$' }).error, 'format_numbers: a pie chart has no value axis.');
  assert.equal(call('format_numbers', pie, { target: 'all', prefix: '$' }).result.formats, 2);
  const cases = [
    ['line', 'a line chart draws no totals; the format is kept but not drawn.'],
    ['scatter', 'a scatter chart draws no totals; the format is kept but not drawn.'],
    ['stackedBar', undefined],
    ['waterfall', undefined],
  ];
  for (const [type, note] of cases) {
    const out = call('format_numbers', templateDocument(type), { target: 'totals', decimals: 2 });
    assert.equal(out.result.formats, 1, type);
    assert.equal(out.result.note, note, type);
  }
});

// Line, bar, area and scatter settings are refused where the series is not
// drawn so, with the chart kinds that draw them, rather than kept unseen.
test('style_series refuses a look the series is not drawn with', () => {
  const combo = call('create', {}, { type: 'combo', categories: ['a', 'b'], series: [{ name: 'Bars', values: [1, 2] }, { name: 'Trend', values: [2, 3] }] }).chartData;
  const cases = [
    [templateDocument('clusteredBar'), { index: 0, line: { width: 4 } }, /a clusteredBar chart draws no lines/],
    [combo, { index: 0, line: { width: 4 } }, /series 0 is drawn as a bar; line settings need a line series/],
    [combo, { index: 1, line: { width: 4 } }, null],
    [templateDocument('line'), { index: 0, bar: { cornerRadius: 5 } }, /a line chart draws no bars/],
    [templateDocument('mekko'), { index: 0, bar: { padding: 0.5 } }, /a mekko chart draws no bars/],
    [combo, { index: 0, bar: { cornerRadius: 5 } }, null],
    [templateDocument('stackedBar'), { index: 0, area: { fillOpacity: 0.3 } }, /a stackedBar chart draws no areas; area settings need a stackedArea, stackedArea100 chart/],
    [templateDocument('stackedArea'), { index: 0, area: { fillOpacity: 0.3 } }, null],
    [templateDocument('line'), { index: 0, scatter: { shape: 'square' } }, /a line chart draws no scatter points/],
    [templateDocument('scatter'), { index: 0, scatter: { shape: 'square' } }, null],
  ];
  for (const [doc, entry, refusal] of cases) {
    const out = call('style_series', doc, { series: [entry] });
    if (refusal === null) assert.deepEqual(out.result, { series: [entry.index] }, JSON.stringify(entry));
    else assert.match(out.error, refusal, `${doc.chartType} ${JSON.stringify(entry)}`);
  }
});

// A waterfall's total column holds a placeholder, not a value: a pie made of
// the waterfall drew a legend entry (and with a value there, a slice) for
// it. Its cell is emptied and its legend entry switched off; the first
// column, the start, keeps its value, and other kinds keep the grid as it is.
test('a pie made from a waterfall has no slice or legend entry for its totals', () => {
  const waterfall = call('create', {}, { type: 'waterfall', categories: ['FY24', 'Price', 'Half', 'Costs', 'FY25'], series: [{ name: 'Profit', values: [120, 18, 0, -14, 124] }] }).chartData;
  waterfall.waterfall.columns = { 0: { isTotal: true }, 2: { isTotal: true }, 4: { isTotal: true } };
  for (const type of ['pie', 'donut']) {
    const out = call('edit', waterfall, { type });
    assert.deepEqual(out.chartData.seriesData, [['Category', 'Profit'], ['FY24', 120], ['Price', 18], ['Half', null], ['Costs', -14], ['FY25', null]], type);
    assert.deepEqual(out.chartData.legend.itemVisibility, { 2: false, 4: false }, type);
    assert.match(out.result.note, new RegExp(`^a ${type} chart draws no slice and no legend entry for the waterfall's totals "Half" and "FY25": a total has no value of its own\\. a ${type} chart draws no slice for "Costs": `), type);
  }
  const bars = call('edit', waterfall, { type: 'stackedBar' }).chartData;
  assert.deepEqual(bars.seriesData, [['', 'FY24', 'Price', 'Half', 'Costs', 'FY25'], ['Profit', 120, 18, 0, -14, 124]]);
  // A pie made from another kind keeps every row.
  const clustered = call('create', {}, { type: 'clusteredBar', categories: ['a', 'b'], series: [{ name: 's', values: [3, 4] }] }).chartData;
  clustered.waterfall = waterfall.waterfall;
  assert.deepEqual(call('edit', clustered, { type: 'pie' }).chartData.seriesData, [['Category', 's'], ['a', 3], ['b', 4]]);
});
