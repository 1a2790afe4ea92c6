#include "recogniser/safetensors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace engine::recogniser {
namespace {

constexpr std::size_t kAlign = 64;
// A header is a few hundred bytes per tensor; anything past this is not a model's.
constexpr std::uint64_t kMaxHeaderBytes = 64u << 20;

std::size_t dtypeBytes(const std::string& dtype) {
  if (dtype == "F32" || dtype == "I32" || dtype == "U32") return 4;
  if (dtype == "F16" || dtype == "BF16" || dtype == "I16" || dtype == "U16") return 2;
  if (dtype == "F64" || dtype == "I64" || dtype == "U64") return 8;
  if (dtype == "I8" || dtype == "U8" || dtype == "BOOL") return 1;
  return 0;
}

float halfToFloat(std::uint16_t h) {
  const std::uint32_t sign = (h & 0x8000u) << 16;
  std::uint32_t exponent = (h >> 10) & 0x1Fu;
  std::uint32_t mantissa = h & 0x3FFu;
  std::uint32_t bits = 0;
  if (exponent == 0) {
    if (mantissa != 0) {  // subnormal: normalise
      exponent = 127 - 15 + 1;
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      mantissa &= 0x3FFu;
      bits = sign | (exponent << 23) | (mantissa << 13);
    } else {
      bits = sign;
    }
  } else if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  }
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

TensorFile::Block::~Block() {
  std::free(data);
}

TensorFile TensorFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TensorFileError("The model's weights file could not be opened.");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw TensorFileError("The model's weights file could not be read.");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < 8) throw TensorFileError("The model's weights file is damaged (too short).");

  TensorFile file;
  file.fileBytes_ = static_cast<std::size_t>(size);
  // Laid out so that the data section (after the 8-byte length and the header) starts on an
  // aligned address: the header length is read first to know the padding.
  std::uint64_t headerBytes = 0;
  {
    unsigned char len[8];
    if (::pread(fd, len, 8, 0) != 8)
      throw TensorFileError("The model's weights file could not be read.");
    for (int i = 7; i >= 0; --i) headerBytes = (headerBytes << 8) | len[i];
  }
  if (headerBytes > kMaxHeaderBytes || headerBytes > size - 8)
    throw TensorFileError("The model's weights file is damaged (its header is out of range).");
  const std::size_t dataStart = 8 + static_cast<std::size_t>(headerBytes);
  const std::size_t pad = (kAlign - dataStart % kAlign) % kAlign;
  file.block_ = std::make_shared<Block>();
  const std::size_t total = ((pad + file.fileBytes_) + kAlign - 1) / kAlign * kAlign;
  file.block_->data = std::aligned_alloc(kAlign, total);
  if (file.block_->data == nullptr)
    throw TensorFileError("There is not enough memory to load the name recogniser.");
  auto* base = static_cast<unsigned char*>(file.block_->data) + pad;
  std::size_t done = 0;
  while (done < file.fileBytes_) {
    const ssize_t got = ::pread(fd, base + done, file.fileBytes_ - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw TensorFileError("The model's weights file could not be read.");
    done += static_cast<std::size_t>(got);
  }
  file.data_ = base + dataStart;
  file.dataBytes_ = file.fileBytes_ - dataStart;

  nlohmann::json header;
  try {
    header = nlohmann::json::parse(reinterpret_cast<const char*>(base + 8),
                                   reinterpret_cast<const char*>(base + dataStart));
  } catch (const nlohmann::json::exception&) {
    throw TensorFileError("The model's weights file is damaged (its header is not readable).");
  }
  if (!header.is_object())
    throw TensorFileError("The model's weights file is damaged (its header is not readable).");
  for (auto it = header.begin(); it != header.end(); ++it) {
    if (it.key() == "__metadata__") continue;
    const auto& t = it.value();
    Tensor tensor;
    const auto bad = [&] {
      return TensorFileError("The model's weights file is damaged (tensor \"" + it.key() +
                             "\" is out of range).");
    };
    if (!t.is_object() || !t.contains("dtype") || !t["dtype"].is_string() || !t.contains("shape") ||
        !t["shape"].is_array() || !t.contains("data_offsets") || !t["data_offsets"].is_array() ||
        t["data_offsets"].size() != 2)
      throw bad();
    tensor.dtype = t["dtype"].get<std::string>();
    std::uint64_t count = 1;
    for (const auto& d : t["shape"]) {
      if (!d.is_number_unsigned()) throw bad();
      const auto n = d.get<std::uint64_t>();
      if (n != 0 && count > (std::uint64_t{1} << 40) / n) throw bad();
      count *= n;
      tensor.shape.push_back(static_cast<std::size_t>(n));
    }
    if (!t["data_offsets"][0].is_number_unsigned() || !t["data_offsets"][1].is_number_unsigned())
      throw bad();
    const auto b = t["data_offsets"][0].get<std::uint64_t>();
    const auto e = t["data_offsets"][1].get<std::uint64_t>();
    const std::size_t width = dtypeBytes(tensor.dtype);
    if (b > e || e > file.dataBytes_ || (width != 0 && e - b != count * width)) throw bad();
    tensor.begin = static_cast<std::size_t>(b);
    tensor.end = static_cast<std::size_t>(e);
    file.tensors_.emplace(it.key(), std::move(tensor));
  }
  return file;
}

const std::vector<std::size_t>& TensorFile::shape(const std::string& name) const {
  const auto it = tensors_.find(name);
  if (it == tensors_.end())
    throw TensorFileError("The model's weights lack the tensor \"" + name + "\".");
  return it->second.shape;
}

const float* TensorFile::floats(const std::string& name,
                                const std::vector<std::size_t>& shape) const {
  const auto it = tensors_.find(name);
  if (it == tensors_.end())
    throw TensorFileError("The model's weights lack the tensor \"" + name + "\".");
  const Tensor& t = it->second;
  if (t.shape != shape)
    throw TensorFileError("The model's tensor \"" + name + "\" does not have the expected shape.");
  const unsigned char* bytes = data_ + t.begin;
  if (t.dtype == "F32") {
    if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(float) == 0)
      return reinterpret_cast<const float*>(bytes);
    auto copy = std::make_unique<std::vector<float>>((t.end - t.begin) / 4);
    std::memcpy(copy->data(), bytes, t.end - t.begin);
    widened_.push_back(std::move(copy));
    return widened_.back()->data();
  }
  if (t.dtype == "F16" || t.dtype == "BF16") {
    auto wide = std::make_unique<std::vector<float>>((t.end - t.begin) / 2);
    for (std::size_t i = 0; i < wide->size(); ++i) {
      const auto h = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      if (t.dtype == "F16") {
        (*wide)[i] = halfToFloat(h);
      } else {
        const std::uint32_t bits = std::uint32_t{h} << 16;
        std::memcpy(&(*wide)[i], &bits, sizeof(float));
      }
    }
    widened_.push_back(std::move(wide));
    return widened_.back()->data();
  }
  throw TensorFileError("The model's tensor \"" + name + "\" is not stored as floating point.");
}

}  // namespace engine::recogniser
