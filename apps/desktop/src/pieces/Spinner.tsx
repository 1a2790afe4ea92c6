/** A small turning ring beside a working label; the label says what is happening, so it is hidden from screen readers. */
export function Spinner() {
  return <span className="spinner" aria-hidden="true" />;
}
