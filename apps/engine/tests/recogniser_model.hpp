#pragma once
// The recogniser's model for tests: the files the shared manifest names, kept in a cache outside
// the clone (TESSALINE_MODEL_CACHE, by default ~/.cache/tessaline-models, laid out
// <name>/<revision>/<file> as the host installs them). A file that is missing or whose SHA-256
// is not the manifest's is fetched from the hub (HF_ENDPOINT, by default huggingface.co) at the
// pinned revision and checked before it takes its name.
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace engine::testing {

inline std::string fileSha256(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::string chunk(1 << 20, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    EVP_DigestUpdate(ctx, chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  unsigned char digest[32];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx, digest, &len);
  EVP_MD_CTX_free(ctx);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

inline nlohmann::json recogniserManifest() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) +
                   "/packages/contracts/src/recogniser/recogniserModel.json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

// The folder holding the manifest's model, fetched once per cache. Throws when it cannot be had.
inline std::string recogniserModelDirectory() {
  static const std::string dir = [] {
    const nlohmann::json manifest = recogniserManifest();
    const char* cacheEnv = std::getenv("TESSALINE_MODEL_CACHE");
    const char* home = std::getenv("HOME");
    const std::filesystem::path cache =
        cacheEnv != nullptr && *cacheEnv != '\0'
            ? std::filesystem::path(cacheEnv)
            : std::filesystem::path(home != nullptr ? home : "/tmp") / ".cache" /
                  "tessaline-models";
    const std::string name = manifest.at("name");
    const std::string revision = manifest.at("revision");
    const auto folder = cache / name / revision;
    std::filesystem::create_directories(folder);
    const char* endpointEnv = std::getenv("HF_ENDPOINT");
    const std::string endpoint =
        endpointEnv != nullptr && *endpointEnv != '\0' ? endpointEnv : "https://huggingface.co";
    for (const auto& file : manifest.at("files")) {
      const std::string fileName = file.at("name");
      const std::string sha = file.at("sha256");
      const auto path = folder / fileName;
      if (std::filesystem::exists(path) && fileSha256(path) == sha) continue;
      const auto part = folder / (fileName + ".part");
      const std::string command = "curl -sfL --retry 2 -o '" + part.string() + "' '" + endpoint +
                                  "/" + name + "/resolve/" + revision + "/" + fileName + "'";
      if (std::system(command.c_str()) != 0 || fileSha256(part) != sha) {
        std::filesystem::remove(part);
        throw std::runtime_error("could not fetch " + fileName + " of " + name);
      }
      std::filesystem::rename(part, path);
    }
    return folder.string();
  }();
  return dir;
}

}  // namespace engine::testing
