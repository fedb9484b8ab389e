/*
 * Encrypt hashes the password with SHA-512, derives a key and IV from a fixed salt and the machine
 * identifier, and encrypts the password. It then Base64-encodes the salt, the ciphertext and the
 * digest together. Decrypt undoes each step, deriving the key from the salt found in the data. It
 * accepts the result only when the digest matches and the text is valid UTF-8. Every failure gives
 * an empty string. GetMachineID reads the identifier from the platform or from a test replacement
 * and normalises it.
 */
#include "EncryptionModule.h"

#include "MachineId.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace EncryptionModule {

namespace {

// Eight bytes, because EVP_BytesToKey reads exactly eight bytes of salt; kSaltLength must match
// it.
constexpr std::string_view kSalt = "KORV6180";
constexpr int kSaltLength = 8;
constexpr int kDigestLength = 64;
// Changing this changes every derived key, so passwords stored earlier no longer decrypt.
constexpr int kIterations = 1000;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The destructor wipes both arrays with OPENSSL_cleanse, so key material does not linger on the
// stack after any return.
struct KeyAndIv {
    std::array<unsigned char, EVP_MAX_KEY_LENGTH> key{};
    std::array<unsigned char, EVP_MAX_IV_LENGTH> iv{};

    ~KeyAndIv()
    {
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(iv.data(), iv.size());
    }
};

#ifdef KESTRANE_FUZZ
int& iterations()
{
    static int count = kIterations;
    return count;
}
#else
constexpr int iterations()
{
    return kIterations;
}
#endif

// EVP_BytesToKey for AES-256-CFB128 with SHA-512 and 1000 iterations, at every
// use: the key and IV are never kept.
bool deriveKey(const std::string& salt, const std::string& machineId, KeyAndIv& out)
{
    const int keyLength =
        EVP_BytesToKey(EVP_aes_256_cfb128(), EVP_sha512(), bytes(salt), bytes(machineId),
                       static_cast<int>(machineId.size()), iterations(), out.key.data(), out.iv.data());
    // EVP_BytesToKey returns the key length it produced, 32 bytes for AES-256, or 0 on failure.
    return keyLength == EVP_CIPHER_get_key_length(EVP_aes_256_cfb128());
}

std::optional<std::string> sha512(const std::string& data)
{
    std::string digest(kDigestLength, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha512(),
                   nullptr)
            != 1
        || length != kDigestLength) {
        return std::nullopt;
    }
    return digest;
}

// Runs the bytes through AES-256-CFB128 in one direction; nothing on a cipher failure.
std::optional<std::string> runCipher(bool encrypt, const KeyAndIv& keyIv, const std::string& input)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return std::nullopt;
    }
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cfb128(), nullptr, keyIv.key.data(), keyIv.iv.data(),
                          encrypt ? 1 : 0)
        != 1) {
        return std::nullopt;
    }
    // CFB is a stream mode: the output is exactly as long as the input.
    std::string output(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    // An empty input skips the update; Final still runs, and the output ends up empty.
    if (!input.empty()
        && EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data()), &written, bytes(input),
                            static_cast<int>(input.size()))
               != 1) {
        return std::nullopt;
    }
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(output.data()) + written, &finalWritten)
        != 1) {
        return std::nullopt;
    }
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

Testing::MachineIdSource& machineIdSource()
{
    static Testing::MachineIdSource source;
    return source;
}

} // namespace

std::string Encrypt(const std::string& machineId, const std::string& password)
{
    const auto digest = sha512(password);
    KeyAndIv keyIv;
    const std::string salt(kSalt);
    if (!digest || !deriveKey(salt, machineId, keyIv)) {
        return {};
    }
    const auto cipherText = runCipher(true, keyIv, password);
    if (!cipherText) {
        return {};
    }
    // A 3-byte password gives 8 + 3 + 64 = 75 bytes, which Base64 turns into 100 characters.
    const std::string whole = salt + *cipherText + *digest;
    const QByteArray encoded = QByteArray(whole.data(), static_cast<qsizetype>(whole.size())).toBase64();
    return encoded.toStdString();
}

std::string Decrypt(const std::string& machineId, const std::string& stored)
{
    // Lenient like the usual decoders: a line break or a stray character in a
    // hand-edited settings file is skipped; the digest catches real damage.
    const std::string data = QByteArray::fromBase64(QByteArray::fromStdString(stored)).toStdString();
    // Fewer than 72 bytes cannot hold both the salt and the digest.
    if (data.size() < static_cast<size_t>(kSaltLength + kDigestLength)) {
        return {};
    }
    KeyAndIv keyIv;
    if (!deriveKey(data.substr(0, kSaltLength), machineId, keyIv)) {
        return {};
    }
    // The ciphertext is whatever lies between the salt and the digest: 3 bytes in the 75-byte
    // example.
    const std::string cipherText = data.substr(kSaltLength, data.size() - kSaltLength - kDigestLength);
    const std::string storedDigest = data.substr(data.size() - kDigestLength);
    const auto plain = runCipher(false, keyIv, cipherText);
    if (!plain) {
        return {};
    }
    const auto digest = sha512(*plain);
    // A wrong machine identifier gives a wrong key and garbage plaintext, which this check
    // catches. CRYPTO_memcmp takes the same time whether or not the bytes match.
    if (!digest || CRYPTO_memcmp(digest->data(), storedDigest.data(), kDigestLength) != 0) {
        return {};
    }
    if (!QByteArrayView(*plain).isValidUtf8()) {
        return {};
    }
    return *plain;
}

std::string GetMachineID()
{
    std::string id;
    std::string error;
    const bool read = machineIdSource() ? machineIdSource()(id, error) : Platform::ReadMachineId(id, error);
    if (!read) {
        // The one log line of the application.
        qWarning("%s", ("GetMachineID : échec récupération IOPlatformUUID — " + error).c_str());
        // A failed read clears id, so the result is empty, as it is when no identifier exists.
        id.clear();
    }
    std::string normalised;
    normalised.reserve(id.size());
    for (const char c : id) {
        if (c == '-') {
            continue;
        }
        // Only ASCII lower-case letters are raised, so "ab-12" becomes "AB12".
        normalised.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return normalised;
}

namespace Testing {

void SetMachineIdSource(MachineIdSource source)
{
    machineIdSource() = std::move(source);
}

#ifdef KESTRANE_FUZZ
// Affects only later derivations; text encrypted under another count no longer decrypts.
void SetKeyIterations(int count)
{
    iterations() = count;
}
#endif

} // namespace Testing

} // namespace EncryptionModule
