#pragma once

// Passwords, tokens and digests. Passwords are kept only as salted argon2id hashes, tokens and
// sign-in codes only as BLAKE2b digests; nothing here is ever logged.

#include <cstdint>
#include <string>
#include <string_view>

namespace DevServer::Secrets {

// libsodium must be initialised once before any other call here; safe to call repeatedly.
void initialise();

// A fresh random secret of 32 bytes (256 bits) in unpadded base64url: 43 characters.
std::string newToken();
// A fresh first password of `length` characters drawn uniformly from 55 that cannot be mistaken
// for one another.
std::string readablePassword(int length);
// A fresh random id of 16 bytes as 32 lower-case hex digits.
std::string newId();

// Digest under which a token or code is stored: 32 raw bytes.
std::string tokenDigest(std::string_view token);
// Constant-time comparison of two byte strings of equal length (false when lengths differ).
bool sameBytes(std::string_view a, std::string_view b);

// Cost of the password hash; tests use the minimum, the program the interactive level.
struct PasswordCost {
    unsigned long long opsLimit;
    std::size_t memLimit;
    static PasswordCost interactive();
    static PasswordCost minimum();
};

std::string hashPassword(std::string_view password, PasswordCost cost);
bool verifyPassword(std::string_view password, const std::string& storedHash);

// SHA-256 of bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

} // namespace DevServer::Secrets
