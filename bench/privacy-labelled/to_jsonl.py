#!/usr/bin/env python3
"""Turns the hand-labelled set into the corpus tool's JSON lines.

Each document starts with a line "=== <language>"; a labelled value is written
"{{category|value}}" in place. Offsets are UTF-8 bytes, as the scanner reports them.

    python3 to_jsonl.py real_material.txt > real_material.jsonl
    privacy_corpus evaluate real_material.jsonl
"""
import json
import re
import sys

MARK = re.compile(r"\{\{([A-Za-z]+)\|(.+?)\}\}", re.S)


def document(kind, body):
    text, spans, at = b"", [], 0
    for m in MARK.finditer(body):
        text += body[at:m.start()].encode()
        value = m.group(2).encode()
        spans.append({"start": len(text), "end": len(text) + len(value), "category": m.group(1)})
        text += value
        at = m.end()
    text += body[at:].encode()
    return {"text": text.decode(), "spans": spans, "terms": [], "kind": kind}


def main(path):
    kind, lines = None, []
    out = []
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("=== "):
            if kind is not None:
                out.append(document(kind, "\n".join(lines).strip("\n")))
            kind, lines = line[4:].strip(), []
        else:
            lines.append(line)
    if kind is not None:
        out.append(document(kind, "\n".join(lines).strip("\n")))
    for d in out:
        print(json.dumps(d, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
