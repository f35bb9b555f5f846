// The script's global entry: globalThis.plvChartOps.apply(operation, chart
// document as JSON text, arguments as JSON text[, seed]) answers a JSON text
// {"chartData", "result"} or {"error"}; it never throws.

// apply_chart_defaults: a copy of the document in a chart-default style (the
// house style's arguments plus "palette").
function opApplyChartDefaults(doc, args) {
  if (isObject(args.style)) applyHouseStyle(doc, args.style);
  return { chartData: doc, result: null };
}

// instantiate_template: a new chart from a template of the organisation or a
// project, in the organisation's colours, font and style. A template from an
// account space keeps its own look: only its series colours change.
function opInstantiateTemplate(args) {
  if (!isObject(args.template)) refuse('instantiate_template requires template.');
  const doc = copy(args.template);
  delete doc.id;
  if (!args.seriesOnly) {
    if (isObject(args.style)) applyHouseStyle(doc, args.style);
    if (typeof args.font === 'string' && args.font.length > 0) applyHouseStyle(doc, { fontFamily: args.font });
  }
  const colours = Array.isArray(args.colors) ? args.colors.filter((c) => typeof c === 'string' && c.length > 0) : [];
  if (colours.length > 0) objectAt(doc, 'legend').colors = cycled(colours, colourCount(doc));
  return { chartData: withAnnotations(doc), result: null };
}

function parsed(text, what) {
  let v;
  try {
    v = JSON.parse(text);
  } catch (e) {
    refuse(`The ${what} is not JSON.`);
  }
  return v;
}

function answerGeneral(op, chart, args) {
  checkArguments(op, args);
  if (op !== 'create' && !isObject(chart)) refuse(`${op} needs a chart document.`);
  const doc = isObject(chart) ? copy(chart) : {};
  const out = GENERAL_OPERATIONS[op](doc, args, chart);
  let chartData = out.chartData === undefined ? null : out.chartData;
  if (out.changes !== undefined) chartData = mergeInto(copy(chart), out.changes);
  if (chartData !== null) withAnnotations(chartData);
  return { chartData, result: out.result === undefined ? null : out.result };
}

function answer(op, chartText, argsText) {
  const chart = parsed(chartText, 'chart document');
  const args = parsed(argsText, 'argument object');
  if (!isObject(args)) refuse(`The arguments of ${op} must be an object.`);
  switch (op) {
    case 'starter_templates':
      return opStarterTemplates();
    case 'apply_chart_defaults':
      if (!isObject(chart)) refuse('apply_chart_defaults needs a chart document.');
      return opApplyChartDefaults(copy(chart), args);
    case 'instantiate_template':
      return opInstantiateTemplate(args);
    case 'recipe':
      return opRecipe(args);
    default:
      break;
  }
  if (typeof op !== 'string' || !Object.prototype.hasOwnProperty.call(GENERAL_OPERATIONS, op)) refuse(`Unknown chart op: ${op}`);
  try {
    return answerGeneral(op, chart, args);
  } catch (e) {
    if (op === 'configure_axes' && e instanceof Refusal && e.message.includes('produced no changes')) {
      return { chartData: null, result: { skipped: true, reason: e.message } };
    }
    throw e;
  }
}

globalThis.plvChartOps = {
  ops: Object.keys(GENERAL_OPERATIONS),
  apply(op, chartText, argsText, seed) {
    ids.reset(seed);
    try {
      return JSON.stringify(answer(String(op), String(chartText), String(argsText)));
    } catch (e) {
      if (e instanceof Refusal) return JSON.stringify({ error: e.message });
      // A fault of the script itself: named without the engine's own wording,
      // so every engine answers alike.
      return JSON.stringify({ error: `${op} failed inside the chart-operations script` });
    }
  },
};
