#pragma once

// Protection of the stored router password with a key bound to this machine.

#include <functional>
#include <string>

namespace EncryptionModule {

// The stored form (Base64 of salt + AES-256-CFB128 ciphertext + SHA-512 digest),
// or empty text when the key derivation fails.
std::string Encrypt(const std::string& machineId, const std::string& password);
// The password, or empty text when the stored text does not yield one.
std::string Decrypt(const std::string& machineId, const std::string& stored);
// This machine's identifier, dashes removed and upper case; empty when unknown.
std::string GetMachineID();

namespace Testing {
// Replaces the platform's machine identifier: the function returns true with the
// raw identifier (possibly empty when absent), or false with an error message
// when reading it failed.
using MachineIdSource = std::function<bool(std::string& id, std::string& error)>;
void SetMachineIdSource(MachineIdSource source);
#ifdef KESTRANE_FUZZ
// The fuzz build only: the key derivation's iteration count (1000 unless changed),
// so that the fuzzer runs the whole path many times faster.
void SetKeyIterations(int count);
#endif
} // namespace Testing

} // namespace EncryptionModule
