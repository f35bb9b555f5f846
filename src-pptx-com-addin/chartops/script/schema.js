// Argument checks of the general operations against the chart-operation tool
// listing (the same schemas the MCP server offers its clients). The subset of
// JSON Schema the listing uses: type, enum, minimum, maximum, minLength,
// maxLength, pattern, items, minItems, maxItems, uniqueItems, properties,
// required, additionalProperties and anyOf.

const TOOL_OF_OPERATION = {
  edit: 'edit_chart',
  format_numbers: 'format_numbers',
  set_chart_furniture: 'set_chart_furniture',
  configure_axes: 'configure_axes',
  apply_house_style: 'apply_house_style',
  style_series: 'style_series',
  setup_chart_type: 'setup_chart_type',
  manage_annotations: 'manage_annotations',
  manage_axis_breaks: 'manage_axis_breaks',
  manage_text_boxes: 'manage_text_boxes',
  set_layout: 'set_layout',
};

function schemaOfOperation(op) {
  const tool = TOOL_OF_OPERATION[op];
  for (const entry of PLV_TOOL_LISTING) if (entry.name === tool) return entry.inputSchema;
  return null;
}

function typeOk(value, type) {
  switch (type) {
    case 'string': return typeof value === 'string';
    case 'number': return isNumber(value);
    case 'integer': return Number.isInteger(value);
    case 'boolean': return typeof value === 'boolean';
    case 'null': return value === null;
    case 'array': return Array.isArray(value);
    case 'object': return isObject(value);
    default: return true;
  }
}

// The first problem of `value` against `schema`, or null.
function schemaProblem(value, schema, path) {
  if (schema.anyOf) {
    let first = null;
    for (const alt of schema.anyOf) {
      const p = schemaProblem(value, alt, path);
      if (p === null) return null;
      if (first === null) first = p;
    }
    return first;
  }
  if (schema.type !== undefined) {
    const types = Array.isArray(schema.type) ? schema.type : [schema.type];
    if (!types.some((t) => typeOk(value, t))) return `${path} must be ${types.join(' or ')}`;
  }
  if (schema.enum && !schema.enum.some((e) => e === value)) {
    return `${path} must be one of ${schema.enum.join(', ')}`;
  }
  if (isNumber(value)) {
    if (schema.minimum !== undefined && value < schema.minimum) return `${path} must be at least ${schema.minimum}`;
    if (schema.maximum !== undefined && value > schema.maximum) return `${path} must be at most ${schema.maximum}`;
  }
  if (typeof value === 'string') {
    const length = [...value].length;
    if (schema.minLength !== undefined && length < schema.minLength) return `${path} must not be shorter than ${schema.minLength}`;
    if (schema.maxLength !== undefined && length > schema.maxLength) return `${path} must not be longer than ${schema.maxLength}`;
    if (schema.pattern !== undefined && !new RegExp(schema.pattern).test(value)) return `${path} must match ${schema.pattern}`;
  }
  if (Array.isArray(value)) {
    if (schema.minItems !== undefined && value.length < schema.minItems) return `${path} needs at least ${schema.minItems} entries`;
    if (schema.maxItems !== undefined && value.length > schema.maxItems) return `${path} takes at most ${schema.maxItems} entries`;
    if (schema.uniqueItems) {
      const seen = new Set(value.map((v) => JSON.stringify(v)));
      if (seen.size !== value.length) return `${path} must not repeat entries`;
    }
    if (schema.items) {
      for (let i = 0; i < value.length; i++) {
        const p = schemaProblem(value[i], schema.items, `${path}[${i}]`);
        if (p !== null) return p;
      }
    }
  }
  if (isObject(value)) {
    for (const name of schema.required || []) {
      if (!(name in value)) return `${path === '' ? '' : path + '.'}${name} is required`;
    }
    const props = schema.properties || {};
    for (const key of Object.keys(value)) {
      const sub = `${path === '' ? '' : path + '.'}${key}`;
      if (Object.prototype.hasOwnProperty.call(props, key)) {
        const p = schemaProblem(value[key], props[key], sub);
        if (p !== null) return p;
      } else if (schema.additionalProperties === false) {
        return `${sub} is not an argument`;
      }
    }
  }
  return null;
}

// Refuses arguments that do not fit the operation's schema. The chart
// reference is the server's business and is neither needed nor refused here.
function checkArguments(op, args) {
  const schema = schemaOfOperation(op);
  if (schema === null) return;
  const own = copy(schema);
  own.required = (own.required || []).filter((n) => n !== 'chart_ref');
  const problem = schemaProblem(args, own, '');
  if (problem !== null) refuse(`${op}: ${problem}.`);
}
