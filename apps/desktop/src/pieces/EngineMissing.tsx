/**
 * Shown in place of a screen when the local engine is not installed. It is a setup step, not an
 * error: without the engine nothing can be read, so there is no degraded mode to offer.
 */
export function EngineMissing() {
  return (
    <section className="card engine-missing" aria-labelledby="engine-missing-title" data-testid="engine-missing">
      <h2 id="engine-missing-title">The reading part is not installed</h2>
      <p>
        Tessaline reads and checks your files on this computer, and the part that does that is missing from this copy.
        Nothing you add can be read until it is back.
      </p>
      <p className="small muted">
        Installing Tessaline again from the setup file puts it back. Your documents and memory are kept separately and
        are not affected.
      </p>
    </section>
  );
}
