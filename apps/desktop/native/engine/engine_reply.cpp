#include "engine/engine_reply.hpp"

#include <cstddef>
#include <cstdint>

#include "base/json_depth.hpp"
#include "engine/engine_error.hpp"

namespace tessaline {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace

bool isUtf8Line(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    // The allowed range of the second byte narrows for the lead bytes that could otherwise
    // start an overlong form, a surrogate or a value past U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i <= extra) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::optional<EngineReply> readReply(std::string_view line, std::uint64_t id) {
  std::string_view body = trimmed(line);
  if (body.empty()) return std::nullopt;
  Json value = base::parseJson<Json>(body).value;
  if (value.is_discarded() || !value.is_object()) return std::nullopt;

  auto idMember = value.find("id");
  if (idMember == value.end() || !idMember->is_number_unsigned() ||
      idMember->get<std::uint64_t>() != id) {
    return std::nullopt;
  }

  EngineReply reply;
  auto ok = value.find("ok");
  reply.ok = ok != value.end() && ok->is_boolean() && ok->get<bool>();
  if (reply.ok) {
    auto result = value.find("result");
    if (result != value.end()) reply.result = std::move(*result);
    return reply;
  }
  reply.failureMessage = kEngineFailedMessage;
  auto error = value.find("error");
  if (error != value.end() && error->is_object()) {
    auto message = error->find("message");
    if (message != error->end() && message->is_string()) {
      reply.failureMessage = message->get<std::string>();
    }
  }
  return reply;
}

}  // namespace tessaline
