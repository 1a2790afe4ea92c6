/** A destination whose screen is not part of this build yet: its name and a plain line saying so. */
export function ScreenPlaceholder({ title }: { title: string }) {
  return (
    <section className="screen" aria-labelledby="screen-title" data-testid="screen-placeholder">
      <h1 id="screen-title">{title}</h1>
      <p className="muted">This part of Tessaline is not in this version yet.</p>
    </section>
  );
}
