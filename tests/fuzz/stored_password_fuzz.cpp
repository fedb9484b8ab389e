// The stored form of the router password as read back from the settings file.

#include "FuzzSupport.h"

#include <QByteArrayView>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Isolate();
#ifdef KESTRANE_FUZZ
    // One round of the key derivation in place of 1000: the same path, a thousand
    // times faster. The replay of the corpus runs the real count.
    EncryptionModule::Testing::SetKeyIterations(1);
#endif
    const std::string machineId = TestEnvironment::kMachineId;
    const std::string input = FuzzSupport::Text(data, size);

    const std::string password = EncryptionModule::Decrypt(machineId, input);
    FUZZ_CHECK(QByteArrayView(password).isValidUtf8());
    // Whatever text is stored, a password that is UTF-8 comes back unchanged.
    if (input.size() <= 4096 && QByteArrayView(input).isValidUtf8()) {
        const std::string stored = EncryptionModule::Encrypt(machineId, input);
        FUZZ_CHECK(!stored.empty());
        FUZZ_CHECK(EncryptionModule::Decrypt(machineId, stored) == input);
    }
    return 0;
}
