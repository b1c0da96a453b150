/*
 * Computes a SHA-256 digest with OpenSSL's one-shot EVP_Digest and throws runtime_error if it
 * fails.
 */
#include "tools/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

#include <fmt/core.h>

namespace vx::tools {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  std::string hex;
  // The 32-byte digest becomes 64 lower-case hex characters.
  for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

}  // namespace vx::tools
