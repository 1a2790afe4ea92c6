const lineBreaks = /\r\n|[\n\r\v\f\u0085\u2028\u2029]/g;

/**
 * A value from outside (a page title, a service's message) written where the layout is one
 * item per line: a line break inside it would forge a line of its own.
 */
export function singleLine(value: string): string {
  return value.replace(lineBreaks, " ");
}
