/*
 * Turns a command's JSON arguments into C++ values, refusing a value of the wrong JSON kind
 * instead of converting it. A typed read through Args first passes the table check in declared,
 * then looks the value up with require for a mandatory name or find for an optional one, and last
 * tests its kind. RecordReader reads the members of one record without the table check and throws
 * FieldError, which Args::record turns into an ArgumentError naming the whole argument. Reads may
 * change a const Args: checked names are recorded, and takeText empties the value it returns.
 */
#include "commands/args.hpp"

#include <fmt/format.h>

#include "base/json_depth.hpp"

namespace tessaline {

namespace {

// Scalars are shown with their value, strings quoted and escaped by dump(), while arrays and
// objects are named by kind only, so their size never reaches the message.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case Json::value_t::string:
      return fmt::format("string {}", value.dump());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// Null means absent, and a value that is not an object counts as having no members. A member
// holding JSON null still gives a pointer, so callers can tell the two apart. The pointer leads
// into the object itself.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

// The number 5 where text was wanted is described as an integer with its value 5, followed by
// "expected a string".
std::string Args::typeReason(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

Args::Args(std::string command, Json object, const ContractCommand* contract)
    : command_(std::move(command)), object_(std::move(object)), contract_(contract) {}

// Without a contract nothing is checked or recorded. With one, the name is noted before the
// checks, so readNames also lists a read that then failed.
void Args::declared(std::string_view name, Kind kind) const {
  if (contract_ == nullptr) return;
  read_.emplace_back(name);
  const ContractField* field = contract_->arg(name);
  if (field == nullptr) {
    throw ContractViolation(fmt::format(
        "command {} reads argument {}, which its table entry does not list", command_, name));
  }
  const std::string& k = field->kind;
  bool fits = false;
  // Optional and mandatory kinds do not stand in for each other: an entry "text?" read with text()
  // is refused, and so is an entry "text" read with optText().
  switch (kind) {
    case Kind::Text:
      fits = k == "text";
      break;
    case Kind::OptText:
      fits = k == "text?" || k == "text|null";
      break;
    case Kind::Flag:
      fits = k == "flag";
      break;
    case Kind::OptFlag:
      fits = k == "flag?" || k == "flag|null";
      break;
    case Kind::Integer:
      fits = k == "integer";
      break;
    case Kind::TextList:
      fits = k == "text[]";
      break;
    case Kind::Record:
      // A capital first letter marks a record kind. "WorkspaceRecord" fits, but "WorkspaceRecord?"
      // and "OwnKeyTurn[]" do not, because record() needs exactly one object to be present. The
      // empty test comes first since front() on an empty string is undefined.
      fits = !k.empty() && k.front() >= 'A' && k.front() <= 'Z' && !field->optional() &&
             !k.ends_with("]") && !k.ends_with("}");
      break;
    case Kind::Any:
      // Whatever kind the entry has is accepted, though the name itself must still be listed.
      fits = true;
      break;
  }
  if (!fits) {
    throw ContractViolation(
        fmt::format("command {} reads argument {} as another kind than its table entry's {}",
                    command_, name, k));
  }
}

const Json* Args::find(std::string_view name) const {
  const Json* value = member(object_, name);
  // The bridge's reader leaves this marker where an argument was nested too deeply to keep.
  if (value != nullptr && base::isTooDeep(*value)) throw invalid(name, base::tooDeepReason());
  return value;
}

ArgumentError Args::invalid(std::string_view name, std::string_view reason) const {
  return ArgumentError(
      fmt::format("invalid args `{}` for command `{}`: {}", name, command_, reason));
}

// Only absence fails here. A JSON null passes, and the typed reads then refuse it through their
// own kind test.
const Json& Args::require(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr) {
    throw invalid(name, fmt::format("command {} missing required key {}", command_, name));
  }
  return *value;
}

std::string Args::text(std::string_view name) const {
  declared(name, Kind::Text);
  const Json& value = require(name);
  if (!value.is_string()) throw invalid(name, typeReason(value, "a string"));
  return value.get<std::string>();
}

std::string Args::takeText(std::string_view name) const {
  declared(name, Kind::Text);
  const Json& value = require(name);
  if (!value.is_string()) throw invalid(name, typeReason(value, "a string"));
  // The cast is allowed because object_ is mutable, even when the Args is const. The kind test
  // must come before it, as get_ref throws the JSON library's own error on a value that is not a
  // string.
  return std::move(const_cast<Json&>(value).get_ref<std::string&>());
}

std::optional<std::string> Args::optText(std::string_view name) const {
  declared(name, Kind::OptText);
  const Json* value = find(name);
  // Left out and null mean the same to the caller; a present value of another kind still fails
  // below.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw invalid(name, typeReason(*value, "a string"));
  return value->get<std::string>();
}

bool Args::flag(std::string_view name) const {
  declared(name, Kind::Flag);
  const Json& value = require(name);
  if (!value.is_boolean()) throw invalid(name, typeReason(value, "a boolean"));
  return value.get<bool>();
}

std::optional<bool> Args::optFlag(std::string_view name) const {
  declared(name, Kind::OptFlag);
  const Json* value = find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) throw invalid(name, typeReason(*value, "a boolean"));
  return value->get<bool>();
}

std::int64_t Args::integer(std::string_view name) const {
  declared(name, Kind::Integer);
  const Json& value = require(name);
  // True for signed and unsigned whole numbers but not for floating point ones: 3 is accepted,
  // while 3.0 is parsed as a float and refused.
  if (!value.is_number_integer()) throw invalid(name, typeReason(value, "an integer"));
  return value.get<std::int64_t>();
}

std::vector<std::string> Args::textList(std::string_view name) const {
  declared(name, Kind::TextList);
  const Json& value = require(name);
  if (!value.is_array()) throw invalid(name, typeReason(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    // One bad item fails the whole list. The reason describes the item, not its position: a list
    // of "a" and 2 reports the integer 2 under the argument's name.
    if (!item.is_string()) throw invalid(name, typeReason(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

// JSON null is returned like other values. The reference points into this Args and must not
// outlive it.
const Json& Args::any(std::string_view name) const {
  declared(name, Kind::Any);
  return require(name);
}

// The reason names a missing member, but for a mistyped one it gives only the kind found and the
// kind expected.
std::string RecordReader::text(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr) throw FieldError(fmt::format("missing field `{}`", name));
  if (!value->is_string()) throw FieldError(Args::typeReason(*value, "a string"));
  return value->get<std::string>();
}

std::optional<std::string> RecordReader::optText(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw FieldError(Args::typeReason(*value, "a string"));
  return value->get<std::string>();
}

std::int64_t RecordReader::integer(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr) throw FieldError(fmt::format("missing field `{}`", name));
  if (!value->is_number_integer()) throw FieldError(Args::typeReason(*value, "an integer"));
  return value->get<std::int64_t>();
}

// A present value such as the string "7" throws instead of being taken as not given.
std::optional<std::int64_t> RecordReader::optInteger(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number_integer()) throw FieldError(Args::typeReason(*value, "an integer"));
  return value->get<std::int64_t>();
}

bool RecordReader::flag(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr) throw FieldError(fmt::format("missing field `{}`", name));
  if (!value->is_boolean()) throw FieldError(Args::typeReason(*value, "a boolean"));
  return value->get<bool>();
}

// An explicit null counts as present and is returned; only absence throws.
const Json& RecordReader::any(std::string_view name) const {
  const Json* value = member(object_, name);
  if (value == nullptr) throw FieldError(fmt::format("missing field `{}`", name));
  return *value;
}

}  // namespace tessaline
