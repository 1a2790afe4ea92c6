// The desktop's own services, reached through the host: the person's browser for a web address
// (the window itself never navigates away from the interface) and the clipboard.
import { host } from "./host";

export const Desktop = {
  /** Opens an http or https address in the person's browser; the host refuses anything else. */
  openLink(address: string): Promise<void> {
    return host.link_open({ address }).then(() => undefined);
  },

  /** Puts text on the clipboard, with a rich-text (HTML) form for programs that take one. */
  copy(text: string, html?: string): Promise<void> {
    return host.clipboard_write(html === undefined ? { text } : { text, html }).then(() => undefined);
  },
};
