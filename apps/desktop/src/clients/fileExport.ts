// Saving a file the interface made, through the host's save dialog.
import { host } from "../bridge/host";

type SaveRequest = Parameters<typeof host.export_save>[0];

export const FileExport = {
  /** What the host answers for the save: where it was written, or that the person cancelled. */
  save(request: SaveRequest): ReturnType<typeof host.export_save> {
    return host.export_save(request);
  },
};
