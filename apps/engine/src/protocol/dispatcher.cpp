#include "protocol/dispatcher.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>

#include "base/json_depth.hpp"
#include "base/json_params.hpp"
#include "base/quoted_prefix.hpp"
#include "base/utf8.hpp"
#include "protocol/request_progress.hpp"

namespace engine {
namespace {

Json failure(const Json& id, std::string message) {
  Json reply = Json::object();
  reply["id"] = id;
  reply["ok"] = false;
  reply["error"] = Json{{"message", std::move(message)}};
  return reply;
}

// An upper bound on the bytes the longest JSON string in `line` takes once read: exact for
// valid UTF-8 without \u escapes; a \u escape counts three, and when the line is to be
// repaired so does every byte past ASCII (U+FFFD is three bytes). Builds nothing.
std::size_t longestTextBytes(std::string_view line, bool repairing) {
  std::size_t longest = 0, current = 0;
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (!inString) {
      inString = c == '"';
      current = 0;
    } else if (c == '"') {
      inString = false;
      longest = std::max(longest, current);
    } else if (c == '\\') {
      const bool unicode = i + 1 < line.size() && line[i + 1] == 'u';
      current += unicode ? 3 : 1;
      i += unicode ? 5 : 1;
    } else {
      current += repairing && c >= 0x80 ? 3 : 1;
    }
  }
  return std::max(longest, current);
}

bool isBlank(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

std::string serialiseReply(const Json& reply) {
  return reply.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

Json leadingId(std::string_view line) {
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  const auto take = [&](std::string_view word) {
    skipBlanks();
    if (line.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  };
  if (!take("{") || !take("\"id\"") || !take(":")) return nullptr;
  skipBlanks();
  std::uint64_t id = 0;
  const std::size_t first = i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (i - first == 19) return nullptr;  // more digits than an id may have
    id = id * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  if (i == first || (line[first] == '0' && i - first > 1)) return nullptr;
  skipBlanks();
  if (i >= line.size() || (line[i] != ',' && line[i] != '}')) return nullptr;
  return id;
}

std::string Dispatcher::oversizedReply(std::string_view head) {
  // The figure is the line limit itself, so the words stay true if it changes.
  return serialiseReply(
      failure(leadingId(head),
              "That request is too large for the local engine: one request may be at "
              "most " +
                  std::to_string(kMaxLineBytes / (std::size_t{1024} * 1024)) +
                  " MiB. Send less at a time."));
}

std::string Dispatcher::handle(std::string_view line) const {
  std::string reply;
  JsonOut out([&](std::string_view piece) { reply.append(piece); });
  handle(std::string(line), out);
  out.flush();
  return reply;
}

bool Dispatcher::handle(std::string&& ownedLine, JsonOut& out) const {
  std::string line = std::move(ownedLine);
  if (isBlank(line)) return false;
  const auto fail = [&](const Json& id, std::string message) {
    out.value(failure(id, std::move(message)));
    return true;
  };
  // Text from anywhere can be scanned: invalid UTF-8 becomes U+FFFD (copying the line only when
  // it needs it), and the reader repairs escapes of lone surrogates. Nesting is limited while
  // parsing, so no later copy or write of the value can run out of stack.
  const bool valid = tessaline::base::isValidUtf8(line);
  // A text longer than any method takes is refused before the line is repaired or parsed, which
  // would hold several copies of it at once.
  if (line.size() > (valid ? kMaxRequestTextBytes : kMaxRequestTextBytes / 3) &&
      longestTextBytes(line, !valid) > kMaxRequestTextBytes) {
    return fail(leadingId(line), "The text is larger than 64 MiB. Split it into smaller parts.");
  }
  std::optional<std::string> repaired;
  if (!valid) repaired = tessaline::base::repairUtf8(line);
  auto parsed = tessaline::base::parseJson<Json>(repaired ? std::string_view(*repaired) : line,
                                                 {.markAtDepth = 1});
  // The value holds all the request says: its text is not kept while the method runs.
  repaired.reset();
  const Json unreadId = parsed.ok() ? Json() : leadingId(line);
  line = std::string();
  if (!parsed.ok()) return fail(unreadId, "That request line is not valid JSON.");
  const Json& request = parsed.value;
  if (!request.is_object())
    return fail(nullptr, "A request must be a JSON object with an id and a method.");
  const auto idMember = request.find("id");
  const Json id = idMember == request.end() || tessaline::base::isTooDeep(*idMember) ? Json(nullptr)
                                                                                     : *idMember;
  const auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return fail(id, "The request names no method.");
  const std::string& name = method->get_ref<const std::string&>();
  const auto entry = table_.find(name);
  if (entry == table_.end())
    return fail(id, "The local engine has no method named " + base::quotedPrefix(name) + ".");
  const auto paramsMember = request.find("params");
  static const Json kNoParams = Json::object();
  const Json& params =
      paramsMember == request.end() || paramsMember->is_null() ? kNoParams : *paramsMember;
  if (tessaline::base::isTooDeep(params))
    return fail(id,
                "The parameters of \"" + name + "\" are " + tessaline::base::tooDeepReason() + ".");
  if (!params.is_object())
    return fail(id, "The parameters of \"" + name + "\" must be a JSON object.");
  try {
    const progress::RequestScope scope(id);
    const Result result = entry->second(params);
    // An ordinary result is made whole before the reply starts, so a failure still gets its own
    // reply. A written one cannot fail part way short of running out of memory.
    std::string text;
    if (!result.isWritten()) text = serialiseReply(result.value());
    // The same members in the same order as a reply tree would have: {"id", "ok", "result"}.
    out.raw("{\"id\":");
    out.value(id);
    out.raw(",\"ok\":true,\"result\":");
    if (result.isWritten()) {
      result.write(out);
    } else {
      out.raw(text);
    }
    out.raw("}");
    return true;
  } catch (const MethodError& e) {
    return fail(id, e.what());
  } catch (const base::ParamError& e) {
    return fail(id, e.what());
  } catch (const std::bad_alloc&) {
    return fail(id, "The local engine ran out of memory for that request.");
  } catch (const nlohmann::json::exception&) {
    return fail(id, "The parameters of \"" + name + "\" are not of the expected kinds.");
  } catch (const std::exception&) {
    return fail(id, "The local engine could not complete that.");
  }
}

}  // namespace engine
