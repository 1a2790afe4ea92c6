#include "vault/schema.hpp"

namespace tessaline {

// Every statement only creates what is missing, so an existing vault is left as it is.
// documents has two partial unique indexes because SQLite treats every null as distinct: one
// index over (workspace_id, sha256) would let the same file into Global memory again and again.
const char* const kSchemaScript = R"sql(
create table if not exists workspaces (
  id text primary key,
  name text not null,
  description text not null default '',
  created_at text not null,
  updated_at text not null
);
create table if not exists documents (
  id text primary key,
  workspace_id text references workspaces (id) on delete cascade,
  filename text not null,
  sha256 text not null,
  size_bytes integer not null,
  character_count integer not null,
  used_ocr integer not null default 0,
  sanitised_text text not null,
  created_at text not null
);
create unique index if not exists documents_workspace_sha
  on documents (workspace_id, sha256) where workspace_id is not null;
create unique index if not exists documents_global_sha
  on documents (sha256) where workspace_id is null;
create table if not exists redaction_map_entries (
  id integer primary key autoincrement,
  document_id text not null references documents (id) on delete cascade,
  workspace_id text,
  placeholder text not null,
  original text not null,
  category text not null,
  created_at text not null
);
create index if not exists redaction_entries_by_document
  on redaction_map_entries (document_id);
create index if not exists redaction_entries_by_workspace
  on redaction_map_entries (workspace_id);
create table if not exists conversations (
  id text primary key,
  workspace_id text references workspaces (id) on delete cascade,
  title text not null default '',
  started_at text not null
);
create table if not exists conversation_turns (
  id text primary key,
  conversation_id text not null references conversations (id) on delete cascade,
  role text not null,
  content text not null,
  model text,
  occurred_at text not null
);
create index if not exists turns_by_conversation
  on conversation_turns (conversation_id, occurred_at);
create table if not exists protected_terms (
  scope text not null,
  term text not null,
  created_at text not null,
  primary key (scope, term)
);
create table if not exists settings (
  key text primary key,
  value text not null,
  updated_at text not null
);
)sql";

}  // namespace tessaline
