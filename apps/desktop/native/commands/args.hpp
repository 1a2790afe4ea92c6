#pragma once
// Reads a command's arguments by name into their kinds; the first missing or unreadable one
// ends the call with the argument error, before anything runs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bridge_contract.hpp"
#include "commands/command_error.hpp"
#include "common/json.hpp"

namespace tessaline {

// Reads the members of a record argument; a missing or mistyped member is reported with
// the reason only, and Args turns it into the argument error of the record.
class RecordReader {
 public:
  explicit RecordReader(const Json& object) : object_(object) {}
  std::string text(std::string_view member) const;
  std::optional<std::string> optText(std::string_view member) const;
  std::int64_t integer(std::string_view member) const;
  std::optional<std::int64_t> optInteger(std::string_view member) const;
  bool flag(std::string_view member) const;
  const Json& any(std::string_view member) const;
  const Json& object() const { return object_; }

 private:
  const Json& object_;
};

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A handler read an argument its command's table entry does not declare, or read it as another
// kind: the host and the table have drifted apart. A fault of the host, never of the caller.
struct ContractViolation : std::logic_error {
  using std::logic_error::logic_error;
};

class Args {
 public:
  // With `contract`, every read is checked against the command's entry in the table.
  Args(std::string command, Json object, const ContractCommand* contract = nullptr);

  std::string text(std::string_view name) const;
  // The same text moved out of the arguments, so a long one is not held twice while the command
  // runs; the argument reads as empty afterwards.
  std::string takeText(std::string_view name) const;
  std::optional<std::string> optText(std::string_view name) const;
  bool flag(std::string_view name) const;
  std::optional<bool> optFlag(std::string_view name) const;
  std::vector<std::string> textList(std::string_view name) const;
  std::int64_t integer(std::string_view name) const;
  // A record argument read by `read`; errors inside it become argument errors of `name`.
  template <typename Fn>
  auto record(std::string_view name, Fn&& read) const {
    declared(name, Kind::Record);
    const Json& value = require(name);
    if (!value.is_object()) throw invalid(name, typeReason(value, "a map"));
    try {
      return read(RecordReader(value));
    } catch (const FieldError& e) {
      throw invalid(name, e.what());
    }
  }
  const Json& any(std::string_view name) const;
  const std::string& command() const { return command_; }
  // The names read so far through the table's check, in order.
  const std::vector<std::string>& readNames() const { return read_; }
  const Json& raw() const { return object_; }

  // The reason text used when a value has the wrong JSON kind.
  static std::string typeReason(const Json& value, std::string_view expected);
  // The argument error of `name`, for an argument read by hand (a list of records).
  ArgumentError invalid(std::string_view name, std::string_view reason) const;

 private:
  enum class Kind { Text, OptText, Flag, OptFlag, Integer, TextList, Record, Any };
  void declared(std::string_view name, Kind kind) const;
  const Json& require(std::string_view name) const;
  const Json* find(std::string_view name) const;

  std::string command_;
  mutable Json object_;  // mutable only for takeText
  const ContractCommand* contract_;
  mutable std::vector<std::string> read_;
};

}  // namespace tessaline
