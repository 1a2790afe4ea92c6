/*
 * Lists, upserts, deletes and looks up workspace rows, one prepared statement per call. No
 * function opens a transaction, so a caller that needs several calls to succeed or fail together
 * wraps them itself.
 */
#include "vault/workspaces.hpp"

#include "vault/statement.hpp"

namespace tessaline {

std::vector<WorkspaceRecord> listWorkspaces(sqlite3* db) {
  Statement select(db,
                   "select id, name, description, created_at, updated_at from workspaces "
                   "order by name");
  std::vector<WorkspaceRecord> out;
  while (select.step()) {
    // Filled by position, so the select order must match the record's fields. A null in any of the
    // five columns throws and the whole list is lost.
    out.push_back({select.text(0), select.text(1), select.text(2), select.text(3), select.text(4)});
  }
  return out;
}

void saveWorkspace(sqlite3* db, const WorkspaceRecord& record, const std::string& now) {
  // On a new row ?5 fills only updated_at; created_at comes from the record.
  Statement upsert(db,
                   "insert into workspaces (id, name, description, created_at, updated_at)\n"
                   "values (?1, ?2, ?3, ?4, ?5)\n"
                   "on conflict (id) do update set name = ?2, description = ?3, updated_at = ?5");
  upsert.bindText(1, record.id)
      .bindText(2, record.name)
      .bindText(3, record.description)
      .bindText(4, record.createdAt)
      .bindText(5, now)
      .run();
}

void deleteWorkspace(sqlite3* db, const std::string& id) {
  Statement remove(db, "delete from workspaces where id = ?1");
  remove.bindText(1, id).run();
}

bool workspaceExists(sqlite3* db, const std::string& id) {
  Statement select(db, "select 1 from workspaces where id = ?1");
  select.bindText(1, id);
  return select.step();
}

}  // namespace tessaline
