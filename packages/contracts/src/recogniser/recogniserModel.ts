// The name recogniser's pinned model (recogniserModel.json, which the host compiles in and the
// engine reads too), and the engine's sentences for a scan made without it.
import model from "./recogniserModel.json";

export interface RecogniserModelFile {
  readonly name: string;
  readonly size: number;
  readonly sha256: string;
}

export const RecogniserModel = {
  name: model.name,
  revision: model.revision,
  licence: model.licence,
  files: model.files as readonly RecogniserModelFile[],
  totalBytes: model.files.reduce((sum, file) => sum + file.size, 0),
  /** What the engine says in a scan's `degraded` list while it cannot use the recogniser. */
  degraded: model.degraded as { readonly absent: string; readonly loading: string; readonly failed: string },
};
