#!/usr/bin/env python3
"""Writes the small seed files of the fuzz targets into fuzz/corpus/. The files are kept in the
tree; run this again only to change them. Office and OpenDocument files are written with the
parts and relationships their writers use, cut down to a paragraph, a cell or a slide."""
import io
import json
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def zipped(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in members:
            z.writestr(name, text)
    return out.getvalue()


CT = '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>{}</Types>'
REL = '<Relationship Id="{}" Type="http://schemas.openxmlformats.org/{}" Target="{}"/>'


def rels(*items):
    body = "".join(REL.format(f"rId{i + 1}", t, target) for i, (t, target) in enumerate(items))
    return f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


OFFICE_DOC = "officeDocument/2006/relationships/officeDocument"
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

put("document_docx", "letter.docx", zipped([
    ("[Content_Types].xml", CT.format('<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>')),
    ("_rels/.rels", rels((OFFICE_DOC, "word/document.xml"))),
    ("word/document.xml", f'<?xml version="1.0" encoding="UTF-8"?><w:document {W}><w:body><w:p><w:r><w:t>Dear Jane Smith, your account 12345678 is due.</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>'),
]))

put("document_xlsx", "ledger.xlsx", zipped([
    ("[Content_Types].xml", CT.format('<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')),
    ("_rels/.rels", rels((OFFICE_DOC, "xl/workbook.xml"))),
    ("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Fees" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels", rels(("officeDocument/2006/relationships/worksheet", "worksheets/sheet1.xml"), ("officeDocument/2006/relationships/sharedStrings", "sharedStrings.xml"))),
    ("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>Client</t></si><si><t>John Doe</t></si></sst>'),
    ("xl/worksheets/sheet1.xml", '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="2"><c r="A2"><v>42.5</v></c><c r="B2" t="inlineStr"><is><t>due</t></is></c></row></sheetData></worksheet>'),
]))

P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
put("document_pptx", "deck.pptx", zipped([
    ("[Content_Types].xml", CT.format('<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/><Override PartName="/ppt/slides/slide1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>')),
    ("_rels/.rels", rels((OFFICE_DOC, "ppt/presentation.xml"))),
    ("ppt/presentation.xml", f'<?xml version="1.0" encoding="UTF-8"?><p:presentation {P}><p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst></p:presentation>'),
    ("ppt/_rels/presentation.xml.rels", rels(("officeDocument/2006/relationships/slide", "slides/slide1.xml"))),
    ("ppt/slides/slide1.xml", f'<?xml version="1.0" encoding="UTF-8"?><p:sld {P}><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Quarterly review for Acme Ltd</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>'),
]))

put("document_odt", "note.odt", zipped([
    ("mimetype", "application/vnd.oasis.opendocument.text"),
    ("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>'),
    ("content.xml", '<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:h>Notes</text:h><text:p>Call Maria Rossi on <text:span>+44 20 7946 0958</text:span>.</text:p></office:text></office:body></office:document-content>'),
]))


def pdf(text):
    stream = f"BT /F1 12 Tf 72 720 Td ({text}) Tj ET".encode()
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += f"{i + 1} 0 obj\n".encode() + o + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return out


put("document_pdf", "invoice.pdf", pdf("Invoice for Jane Smith, IBAN GB82 WEST 1234 5698 7654 32"))

put("document_rtf", "memo.rtf", r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Times;}}{\*\generator x;}\f0\fs24 Memo to \b J\'f6rg M\'fcller\b0 :\par Meet at 10.\par\u8364? 50\par}")
put("document_html", "page.html", '<!doctype html><html><head><meta charset="windows-1252"><title>Case</title><style>p{}</style><script>x()</script></head><body><h1>Case &amp; notes</h1><p>Contact <a href="mailto:a@b.example">a@b.example</a>&nbsp;today.</p><table><tr><td>1</td><td>2</td></tr></table></body></html>')
put("document_csv", "clients.csv", 'name,email,amount\n"Smith, Jane",jane@example.com,12.50\n"quote ""inside""",x@y.example,\r\nlast,row,without newline')
put("document_text_decoding", "utf8.txt", "Résumé – naïve café ✓\n")
put("document_text_decoding", "utf16le.txt", "\ufeffHello Zoë\n".encode("utf-16-le"))
put("document_text_decoding", "utf16be-nobom.txt", "Plain words\n".encode("utf-16-be"))
put("document_text_decoding", "cp1252.txt", "Caf\xe9 \x80 price\n".encode("latin-1"))

reqs = [
    {"id": 1, "method": "ping"},
    {"id": 2, "method": "privacy.scanText", "params": {"text": "Email jane@example.com or call +1 212 555 0100", "mode": "standard", "protectedTerms": ["Project Falcon"]}},
    {"id": 3, "method": "privacy.verifyOutbound", "params": {"text": "[PERSON_001] owes [AMOUNT_001]"}},
    {"id": 4, "method": "privacy.restore", "params": {"scanId": "x", "text": "[PERSON_001]"}},
    {"id": 5, "method": "privacy.keepInClear", "params": {"scanId": "x", "placeholders": ["[EMAIL_001]"]}},
    {"id": 6, "method": "context.build", "params": {"query": "What is due?", "workspaceId": None, "documentContext": [{"text": "Fees are due monthly."}]}},
    {"id": 7, "method": "summary.text", "params": {"text": "One. Two sentences here. Three."}},
    {"id": 8, "method": "document.rescan", "params": {"priorScanId": "x", "termsScope": None}},
]
put("engine_protocol", "requests.jsonl", "\n".join(json.dumps(r) for r in reqs) + "\n")
put("engine_protocol", "broken.jsonl", '{"id": 9, "method": "privacy.scanText", "params": {"text": "\\ud800"}}\n{"id":\n[]\n')

calls = [
    {"cmd": "workspace_save", "args": {"record": {"id": "w1", "name": "Acme", "description": "", "createdAt": "2026-01-01T00:00:00+00:00", "updatedAt": "2026-01-01T00:00:00+00:00"}}},
    {"cmd": "conversation_save", "args": {"record": {"id": "c1", "workspaceId": "w1", "title": "Fees", "startedAt": "2026-01-01T00:00:00+00:00"}}},
    {"cmd": "conversation_append_turn", "args": {"record": {"id": "t1", "conversationId": "c1", "role": "user", "content": "hi", "model": None, "occurredAt": "2026-01-01T00:00:00+00:00"}}},
    {"cmd": "conversation_turns", "args": {"conversationId": "c1"}},
    {"cmd": "setting_write", "args": {"key": "ui.theme", "value": "dark"}},
    {"cmd": "setting_read", "args": {"key": "ui.theme"}},
    {"cmd": "protected_terms_save", "args": {"scope": "w1", "terms": ["Falcon"]}},
    {"cmd": "protected_terms_in_effect", "args": {"workspaceId": "w1"}},
    {"cmd": "document_list", "args": {"workspaceId": None}},
    {"cmd": "chat_restore", "args": {"request": {"scanId": None, "conversationId": "c1", "text": "[PERSON_001]"}}},
    {"cmd": "own_key_save", "args": {"provider": "openai", "key": "sk-x"}},
    {"cmd": "own_key_check", "args": {"provider": "openai", "key": "sk-x"}},
    {"cmd": "auth_sign_in", "args": {"email": "a@b.example", "password": "pw"}},
    {"cmd": "chat_scan", "args": {"text": "hello", "workspaceId": None}},
    {"cmd": "workspace_delete", "args": {"id": "w1"}},
    {"cmd": "no_such_command", "args": {}},
]
for i, c in enumerate(calls):
    put("host_commands", f"call-{i:02d}.json", json.dumps(c))

replies = [
    '{"id":1,"ok":true,"result":{"scanId":"s","sanitisedText":"[PERSON_001]"}}',
    '{"id":1,"ok":false,"error":{"message":"The file could not be read."}}',
    '{"id":2,"ok":true}',
    '{"id":9007199254740993,"ok":true,"result":null}',
    '{"id":1.0,"ok":true,"result":1}',
]
for i, r in enumerate(replies):
    put("engine_reply", f"reply-{i}.json", r)

bodies = [
    (0, '{"AuthenticationResult":{"IdToken":"eyJ","ExpiresIn":3600,"RefreshToken":"r"}}'),
    (4, '{"__type":"NotAuthorizedException","message":"Incorrect username or password."}'),
    (0, '{"data":[{"id":"gpt-4o"},{"id":"text-embedding-3"}]}'),
    (1, '{"content":[{"type":"text","text":"Hello"}],"model":"claude","usage":{"input_tokens":3,"output_tokens":1}}'),
    (2, '{"candidates":[{"content":{"parts":[{"text":"Hi"}]}}],"usageMetadata":{"promptTokenCount":2}}'),
    (3, '{"choices":[{"message":{"content":"Hi"}}],"model":"openrouter/x"}'),
    (8, '{"error":{"message":"Incorrect API key provided: sk-fuzz-0123456789abcdef"}}'),
    (28, '<html>502 Bad Gateway</html>'),
]
for i, (head, body) in enumerate(bodies):
    put("http_replies", f"reply-{i}", bytes([head]) + body.encode())

events = [
    (0, '{"stage":"searching","detail":"two sources"}'),
    (1, '"text with \\n a newline"'),
    (3, '{"answer":"Line one\\r\\nLine two","usage":{"micros":1200}}'),
    (4, '{"status":502,"error":"upstream"}'),
]
for i, (head, data) in enumerate(events):
    put("sse_writer", f"event-{i}", bytes([head]) + data.encode())
