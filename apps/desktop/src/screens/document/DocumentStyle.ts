/** How a saved answer is laid out: the paper of the account's country, and a serif face for legal work. */
export interface DocumentStyle {
  paper: "A4" | "LETTER";
  serif: boolean;
}
