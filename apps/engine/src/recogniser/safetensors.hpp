#pragma once
// A safetensors file read into memory: an eight-byte little-endian header length, a JSON header
// naming each tensor's dtype, shape and byte range, then the raw tensor bytes. Only data is read
// (never code), and every range is checked against the file before it is used.
//
// The bytes are kept in one 64-byte-aligned block so float tensors can be used in place (the
// header's length leaves the data at any offset in the file). F16 and BF16 tensors are widened
// to F32 when asked for. Errors throw TensorFileError with a sentence for the person. An open
// file is immutable and may be read from any thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::recogniser {

struct TensorFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TensorFile {
 public:
  // Reads the whole file. Throws TensorFileError when it is missing, unreadable or malformed.
  static TensorFile open(const std::string& path);

  struct Tensor {
    std::string dtype;  // "F32", "F16", "BF16", ...
    std::vector<std::size_t> shape;
    std::size_t begin = 0;  // byte range within the data section
    std::size_t end = 0;
  };

  bool has(const std::string& name) const { return tensors_.count(name) > 0; }

  // The tensor as floats, checked to have `shape`; F32 data is returned in place, F16 and BF16
  // are widened into storage the file keeps. Throws when absent, of another shape or dtype.
  const float* floats(const std::string& name, const std::vector<std::size_t>& shape) const;

  // The shape of a tensor; throws when absent.
  const std::vector<std::size_t>& shape(const std::string& name) const;

  std::size_t fileBytes() const { return fileBytes_; }

 private:
  struct Block {
    void* data = nullptr;
    ~Block();
  };
  std::shared_ptr<Block> block_;
  const unsigned char* data_ = nullptr;  // start of the data section within the block
  std::size_t dataBytes_ = 0;
  std::size_t fileBytes_ = 0;
  std::map<std::string, Tensor> tensors_;
  mutable std::vector<std::unique_ptr<std::vector<float>>> widened_;
};

}  // namespace engine::recogniser
