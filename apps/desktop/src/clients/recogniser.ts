// The name recogniser's model on this computer, through the host: its install and the engine's
// view of it.
import { engineMethod, host } from "../bridge/host";

export const Recogniser = {
  state: () => host.recogniser_state(),
  download: () => host.recogniser_download(),
  installFromFolder: () => host.recogniser_install_folder(),
  cancel: () => host.recogniser_cancel(),
  /** Whether the running engine has the model loaded. */
  status: () => engineMethod("recogniser.status", {}),
};
