#pragma once
// The failure kinds of vault work, each with the sentence the person sees. Every one is sent
// with the code "vault_error"; `Storage` never carries the database's own text.
#include <string>

#include "common/host_error.hpp"

namespace tessaline {

enum class VaultProblem {
  Storage,
  SealFailed,
  UnsealFailed,
  NoDocument,
  NoConversation,
  NoWorkspace,
  ScanMismatch,
  AlreadyStored,
};

inline const char* vaultProblemMessage(VaultProblem problem) {
  switch (problem) {
    case VaultProblem::Storage:
      return "the vault could not be read or written";
    case VaultProblem::SealFailed:
      return "a value could not be sealed before it was stored";
    case VaultProblem::UnsealFailed:
      return "a stored value could not be unsealed";
    case VaultProblem::NoDocument:
      return "no document with that id exists in the vault";
    case VaultProblem::NoConversation:
      return "no conversation with that id exists in the vault";
    case VaultProblem::NoWorkspace:
      return "no workspace with that id exists in the vault";
    case VaultProblem::ScanMismatch:
      return "the scan does not match the document it is being filed against";
    case VaultProblem::AlreadyStored:
      return "that document is already stored in this place";
  }
  return "the vault could not be read or written";
}

// The command error for a vault problem; throw it from inside withVault so the locks stay whole.
inline base::CodedError vaultProblem(VaultProblem problem) {
  return vaultError(vaultProblemMessage(problem));
}

}  // namespace tessaline
