#include "vault/seal.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/base64.hpp"
#include "base/utf8.hpp"
#include "vault/vault_problem.hpp"

namespace tessaline {

namespace {

constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// EVP calls take int lengths; larger texts go through in pieces of this size.
constexpr std::size_t kChunk = std::size_t{1} << 30;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Runs EVP_*Update over `size` bytes in int-sized pieces; false on failure.
template <typename Update>
bool updateInPieces(EVP_CIPHER_CTX* ctx, Update update, const std::uint8_t* in, std::size_t size,
                    std::uint8_t* out) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t piece = std::min(kChunk, size - done);
    int written = 0;
    if (update(ctx, out + done, &written, in + done, static_cast<int>(piece)) != 1 ||
        static_cast<std::size_t>(written) != piece) {
      return false;
    }
    done += piece;
  }
  return true;
}

}  // namespace

std::string seal(const VaultKey& key, std::string_view text) {
  const auto failed = [] { return vaultProblem(VaultProblem::SealFailed); };
  if (text.size() > kSealLimitBytes) throw failed();

  std::vector<std::uint8_t> out(kNonceBytes + text.size() + kTagBytes);
  std::uint8_t* nonce = out.data();
  std::uint8_t* cipher = out.data() + kNonceBytes;
  std::uint8_t* tag = cipher + text.size();
  if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) throw failed();

  CipherContext ctx(EVP_CIPHER_CTX_new());
  int finalBytes = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
      !updateInPieces(ctx.get(), EVP_EncryptUpdate,
                      reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), cipher) ||
      EVP_EncryptFinal_ex(ctx.get(), tag, &finalBytes) != 1 || finalBytes != 0 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) != 1) {
    throw failed();
  }
  return base::base64Encode(out);
}

std::string unseal(const VaultKey& key, std::string_view stored) {
  const auto failed = [] { return vaultProblem(VaultProblem::UnsealFailed); };
  auto decoded = base::base64DecodeStrict(stored);
  if (!decoded || decoded->size() < kNonceBytes + kTagBytes) throw failed();

  const std::uint8_t* nonce = decoded->data();
  const std::size_t cipherBytes = decoded->size() - kNonceBytes - kTagBytes;
  const std::uint8_t* cipher = nonce + kNonceBytes;
  // OpenSSL's GCM wants a writable tag buffer.
  std::uint8_t tag[kTagBytes];
  std::copy_n(cipher + cipherBytes, kTagBytes, tag);

  // Decrypted straight into the text handed back; wiped if it is not handed back.
  std::string text(cipherBytes, '\0');
  auto* plain = reinterpret_cast<std::uint8_t*>(text.data());
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int finalBytes = 0;
  std::uint8_t tail[16];  // GCM writes nothing at the end; the buffer only has to exist
  // DecryptFinal checks the tag (in constant time); nothing decrypted is handed out before it.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
      !updateInPieces(ctx.get(), EVP_DecryptUpdate, cipher, cipherBytes, plain) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), tail, &finalBytes) != 1 || finalBytes != 0 ||
      !base::isValidUtf8(text)) {
    OPENSSL_cleanse(text.data(), text.size());
    throw failed();
  }
  return text;
}

}  // namespace tessaline
