// Recipes: finished analysis exhibits built from the recipe index with their
// own styling on top of the plain chart of their type.

const RECIPE_IDS = PLV_RECIPES.map((r) => r.id);

// What each recipe adds to the plain chart. Keys:
//   totals: "last" (closing total) or a pattern naming subtotal columns
//   labels: data labels on; pct: "%" after axis and label numbers
//   right: the series drawn against the right axis; lines: combo series drawn as lines
//   horizontal: horizontal bars; totalsAbove: totals above stacks; hole: donut hole
//   level: a level line at the value of this series' first value (a target)
//   cagr: a CAGR arrow from the first to the last category
const RECIPE_STYLE = {
  'pl-bridge': { totals: 'last', labels: true },
  'revenue-bridge': { totals: 'last', labels: true },
  'pl-cascade': { totals: /^(gross profit|ebitda|ebit|net income|operating profit)$/i, labels: true },
  'cash-flow-bridge': { totals: 'last', labels: true },
  'budget-variance': { totals: 'last', labels: true },
  'headcount-bridge': { totals: 'last', labels: true },
  'actual-vs-budget': { labels: true },
  'actual-vs-plan-trend': { dashed: [1, 2] },
  'cost-breakdown': { labels: true, parts: ['absolute', 'percentage'], hole: 0.55 },
  'opex-by-function': { totalsAbove: true },
  'margin-trend': { right: [1], lines: [1], labels: true },
  'ltv-cac': { labels: true },
  'cohort-retention': { pct: true },
  'cohort-revenue-layers': {},
  'churn-analysis': { right: [1], lines: [1] },
  'arr-bridge': { totals: 'last', labels: true },
  'net-revenue-retention': { pct: true, levelAt: 100 },
  'customer-segmentation': { labels: true },
  'segment-profitability': { labelContent: ['name'] },
  'customer-concentration': { right: [1], lines: [1], pct2: true },
  'funnel-conversion': { labels: true, horizontal: true },
  'nps-breakdown': { labels: true, pct: true, colours: ['#C00000', '#A6A6A6', '#548235'] },
  'churn-reasons': { labels: true, horizontal: true, pct: true },
  'cac-payback': { labels: true, horizontal: true },
  'market-share-trend': { labels: true, pct: true },
  'market-map': { labels: true },
  'market-sizing': { labels: true },
  'revenue-mix': { totalsAbove: true },
  'market-growth': { totalsAbove: true, cagr: true },
  'competitive-landscape': { labels: true },
  'competitor-positioning': { labelContent: ['name'] },
  'growth-share-matrix': { labelContent: ['name'] },
  'price-benchmark': { labels: true },
  'regional-split': { labels: true, parts: ['absolute', 'percentage'] },
  'scenario-comparison': { labels: true },
  'kpi-vs-target': { dashed: [1], pct: true },
  'capacity-vs-demand': { lines: [1] },
  'headcount-by-function': { totalsAbove: true },
  'attrition-by-team': { labels: true, pct: true },
  'sla-performance': { dashed: [1], pct: true },
  'unit-cost-trend': { right: [1], lines: [1] },
  'workforce-mix': { pct: true },
  'delivery-performance': { labels: true, pct: true, colours: ['#548235', '#FFC000', '#C00000'] },
  'time-to-hire': { labels: true, horizontal: true },
};

function recipeById(id) {
  for (const r of PLV_RECIPES) if (r.id === id) return r;
  return null;
}

function checkRecipeData(recipe, categories, series) {
  const d = recipe.data || {};
  const id = recipe.id;
  if (isNumber(d.minCategories) && categories.length < d.minCategories) refuse(`Recipe ${quoted(id)} needs at least ${d.minCategories} categories (${d.categories}).`);
  if (isNumber(d.maxCategories) && categories.length > d.maxCategories) refuse(`Recipe ${quoted(id)} takes at most ${d.maxCategories} categories (${d.categories}).`);
  if (isNumber(d.minSeries) && series.length < d.minSeries) refuse(`Recipe ${quoted(id)} needs at least ${d.minSeries} series: ${d.series.join('; ')}.`);
  if (isNumber(d.maxSeries) && series.length > d.maxSeries) refuse(`Recipe ${quoted(id)} takes at most ${d.maxSeries} series: ${d.series.join('; ')}.`);
}

function styleRecipe(doc, recipe) {
  const style = RECIPE_STYLE[recipe.id] || {};
  const annotations = objectAt(doc, 'annotations');
  const data = dataOf(doc);
  const notes = [];
  if (recipe.type === 'waterfall' && style.totals !== undefined) {
    const columns = {};
    const n = data.categories.length;
    if (style.totals === 'last') columns[String(n - 1)] = { isTotal: true };
    else {
      data.categories.forEach((c, i) => {
        if (i > 0 && style.totals.test(c)) columns[String(i)] = { isTotal: true };
      });
    }
    objectAt(doc, 'waterfall').columns = columns;
    objectAt(doc, 'legend').visible = false;
    notes.push('totals marked');
  }
  if (style.labels) {
    const labels = objectAt(annotations, 'dataLabels');
    labels.visible = Array.from({ length: Math.max(data.series.length, 1) }, () => true);
    if (style.parts) {
      labels.labelParts = style.parts.slice();
      labels.displayType = 'absoluteWithPercentage';
    }
    notes.push('data labels on');
  }
  if (style.totalsAbove) {
    objectAt(annotations, 'totals').visible = true;
    notes.push('totals above the stacks');
  }
  if (style.pct) {
    const side = sideWithRole(doc, 'primaryRange');
    if (side !== null) objectAt(objectAt(objectAt(doc.axes[side], 'labels'), 'numberFormat'), 'customFormat').postfix = '%';
    if (style.labels) objectAt(objectAt(objectAt(annotations, 'dataLabels'), 'numberFormat'), 'customFormat').postfix = '%';
    notes.push('values read as percentages');
  }
  if (style.hole !== undefined && isPie(doc.chartType)) objectAt(doc, 'pie').innerRadiusRatio = style.hole;
  if (style.horizontal) {
    turned(doc, 'horizontal');
    notes.push('horizontal bars');
  }
  if (style.lines && doc.chartType === 'combo') {
    const types = {};
    data.series.forEach((_, i) => (types[String(i)] = style.lines.includes(i) ? 'line' : 'bar'));
    const combo = objectAt(doc, 'combo');
    combo.seriesTypes = types;
    combo.baseChartType = 'clusteredBar';
  }
  if (style.right) {
    bindRight(doc, style.right.filter((i) => i < data.series.length));
    if (style.pct2 || recipe.id === 'margin-trend' || recipe.id === 'churn-analysis') {
      objectAt(objectAt(objectAt(doc.axes.right, 'labels'), 'numberFormat'), 'customFormat').postfix = '%';
    }
    notes.push('second series on the right axis');
  }
  if (style.dashed && doc.chartType === 'line') {
    for (const i of style.dashed) {
      if (i < data.series.length) objectAt(objectAt(objectAt(doc, 'line'), 'overrides'), String(i)).strokeDashArray = DASH.dashed;
    }
    notes.push('reference series dashed');
  }
  if (style.colours) objectAt(doc, 'legend').colors = cycled(style.colours, colourCount(doc));
  if (style.labelContent) objectAt(doc, 'scatter').labelContent = style.labelContent.slice();
  if (style.levelAt !== undefined) {
    const side = sideWithRole(doc, 'primaryRange');
    if (side !== null) {
      objectAt(annotations, 'levelLines')['level-target'] = {
        value: style.levelAt, rangeAxis: 'primaryRange', axisPosition: side, visible: true,
        color: '#666666', width: 1, dashArray: DASH.dashed, labelVisible: true,
      };
      notes.push(`level line at ${style.levelAt}`);
    }
  }
  if (style.cagr && data.categories.length >= 2) {
    objectAt(annotations, 'cagrs')['cagr-total'] = { start: 0, end: data.categories.length - 1, labelShape: 'pill' };
    notes.push('CAGR arrow first to last');
  }
  if (['line', 'combo'].includes(doc.chartType) || recipe.type === 'clusteredBar') {
    const side = sideWithRole(doc, 'primaryRange');
    if (side !== null) objectAt(doc.axes[side], 'gridlines').visible = true;
  }
  return notes;
}

// recipe: the exhibit built from the caller's data or the worked example.
function opRecipe(args) {
  const id = args.recipe;
  const recipe = recipeById(id);
  if (recipe === null) refuse(`Unknown recipe ${quoted(id)}. Recipes: ${RECIPE_IDS.join(', ')}.`);
  const hasCategories = args.categories !== undefined;
  const hasSeries = args.series !== undefined;
  if (hasCategories !== hasSeries) refuse(`Recipe ${quoted(id)} needs categories and series together, or neither for its worked example.`);
  const example = !hasCategories;
  const categories = example ? recipe.example.categories : args.categories;
  const series = example ? recipe.example.series : args.series;
  if (!Array.isArray(categories) || !Array.isArray(series)) refuse('create requires categories and series.');
  checkRecipeData(recipe, categories, series);
  const doc = templateFor(recipe.type);
  const data = readData(recipe.type, categories, series);
  doc.seriesData = gridOf(recipe.type, data);
  fitToData(doc);
  colourSeries(doc, args.colors, data);
  const texts = {};
  for (const key of ['title', 'subtitle', 'footnote']) {
    if (typeof args[key] === 'string') texts[key] = args[key];
    else if (example && typeof recipe.example[key] === 'string') texts[key] = recipe.example[key];
  }
  setTitles(doc, texts);
  const styled = styleRecipe(doc, recipe);
  return {
    chartData: withAnnotations(doc),
    result: { recipe: recipe.id, type: recipe.type, used_example: example, notes: recipe.guidance.concat(styled) },
  };
}

// starter_templates: one entry per recipe that builds from its worked example.
function opStarterTemplates() {
  const out = [];
  for (const recipe of PLV_RECIPES) {
    let built;
    try {
      built = opRecipe({ recipe: recipe.id });
    } catch (e) {
      continue;
    }
    const doc = built.chartData;
    objectAt(doc, 'canvas').width = 1280;
    doc.canvas.height = 720;
    out.push({ id: 'recipe:' + recipe.id, name: recipe.name, chart_type: recipe.type, template_data: doc });
  }
  return { chartData: null, result: out };
}
