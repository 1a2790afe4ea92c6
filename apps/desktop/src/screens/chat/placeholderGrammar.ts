/**
 * The placeholder shape: "[" label "_" three digits "]", the label's parts A-Z and 0-9, the first
 * starting with a letter. A placeholder filed with a document carries the document's tag (twelve
 * lowercase hexadecimal digits) as the label's last part, "[EMAIL_3fa2b1c0d4e5_001]", and is the
 * same kind of value as "[EMAIL_001]".
 *
 * Groups: 1 the label (with any document tag), 2 the digits. A fresh expression each call, since
 * a global one carries its position from one search to the next.
 */
export function placeholderPattern(): RegExp {
  return /\[([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*(?:_[0-9a-f]{12})?)_([0-9]{3})\]/g;
}
