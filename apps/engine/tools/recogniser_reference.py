#!/usr/bin/env python3
"""Writes the recogniser's reference table: for a few sentences, the token ids the published
tokeniser gives and the labels and label scores the published model (transformers, PyTorch)
gives them. The engine's own tokeniser and encoder are tested against it. Run by hand when the
model changes, with transformers and torch installed (never part of the product):

  python3 apps/engine/tools/recogniser_reference.py <model folder> > \
      apps/engine/tests/fixtures/recogniser_reference.json
"""
import json
import sys

import torch
from transformers import AutoModelForTokenClassification, AutoTokenizer

SENTENCES = [
    "Dear Mr Harding Price, the Crown Court at Leeds has listed your appeal.",
    "Priya Raghavan of Infosys Limited, Bengaluru, signed the agreement on behalf of the company.",
    "Sehr geehrte Frau Müller, das Amtsgericht München hat den Termin verschoben.",
    "Maître Dupont représente la société Renault devant le tribunal de Nanterre.",
    "La señora Gómez trabaja para Telefónica en Sevilla.",
    "Pan Kowalski z firmy Orlen mieszka w Gdańsku.",
    "Ayşe Yılmaz, Türk Telekom'un İzmir şubesinde çalışıyor.",
    "श्री राजेश कुमार शर्मा दिल्ली उच्च न्यायालय में पेश हुए।",
    "Invoice 2231\tto:\u00a0Kaveri Textiles Pvt. Ltd., Coimbatore \u2014 attn. Meera Iyer",
]


def main():
    folder = sys.argv[1]
    tokenizer = AutoTokenizer.from_pretrained(folder)
    model = AutoModelForTokenClassification.from_pretrained(folder, use_safetensors=True)
    model.eval()
    cases = []
    for text in SENTENCES:
        ids = tokenizer(text)["input_ids"]
        with torch.no_grad():
            logits = model(torch.tensor([ids])).logits[0]
        cases.append({
            "text": text,
            "ids": ids,
            "labels": [int(i) for i in logits.argmax(-1)],
            # Every token's scores would make the table large; the first few tell a wrong
            # layer from a right one.
            "logits": [[round(float(v), 4) for v in row] for row in logits[:4]],
        })
    json.dump({"model": folder.rstrip("/").split("/")[-3:-1], "cases": cases}, sys.stdout,
              ensure_ascii=False, indent=1)
    print()


if __name__ == "__main__":
    main()
