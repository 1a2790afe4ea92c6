#pragma once
// Reading the vault's records from a command's record argument (Args::record): a missing or
// mistyped member fails before anything runs.
#include "commands/args.hpp"
#include "vault/records.hpp"

namespace tessaline {

WorkspaceRecord readWorkspaceRecord(const RecordReader& reader);
ConversationRecord readConversationRecord(const RecordReader& reader);
ConversationTurnRecord readConversationTurnRecord(const RecordReader& reader);

}  // namespace tessaline
