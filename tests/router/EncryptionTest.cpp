// Protection of the stored password, checked against vectors made with the
// openssl command line and sha512sum (key and IV derived separately with
// EVP_BytesToKey's definition: SHA-512 applied 1000 times to identifier + salt).

#include "EncryptionModule.h"
#include "ModuleLivebox.h"
#include "Settings.h"
#include "TestEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EM = EncryptionModule;
namespace ML = ModuleLivebox;

namespace {

// Every vector and round trip uses this identifier unless a case names another, so Encrypt and
// Decrypt here derive their keys from the same value.
constexpr const char* kId = TestEnvironment::kMachineId;

// Turns a stored string back into raw bytes, so the tests can check the length of the stored form
// and its leading salt.
QByteArray decoded(const std::string& stored)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(stored));
}

std::string encoded(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

// Replaces the machine-id source with one that always succeeds and yields the given id, leaving
// the error text untouched.
void useMachineId(std::string id)
{
    EM::Testing::SetMachineIdSource([id](std::string& out, std::string&) {
        out = id;
        return true;
    });
}

} // namespace

TEST(StoredPassword, MatchesVectorsComputedOutsideOurCode)
{
    const struct {
        const char* machineId;
        const char* password;
        const char* stored;
    } cases[] = {
        {kId, "demo-password",
         "S09SVjYxODBHPZfAEPto9pr5dP+8vKhLANGwkIjyKo7bBxQ4CPgIKQzd+bsRsmu+k4yJngjg71VSXtDmqUkcZ7jqQ6qSsOKaYkmRD8/Rt/"
         "c84VpUIg=="},
        {kId, "Mötdepasse €",
         "S09SVjYxODBum0zbWe555Jr9fq061nQoJOfnq8wK7LKRH8j34cIGKKqXZwTQKleN2lywe4eb5rDCS0+"
         "6d2Njutt1nDr6k4n0UphcqGPGPI4mccbw7d7Y"},
        {kId, "", "S09SVjYxODDPg+E1fu+4vfFUKFDWbYAH1iDkBQtXFdyD9Kkh02zpzkfQ0TxdhfKw/4MY0od+7C9juTG9R0F6gaU4Mnr5J9o+"},
        {"", "x",
         "S09SVjYxODBwpKvURIxJVi2CgRXROh/M6pJ/UrTVRZKX+LQ+QtqJI4vBNibkPcs43bCCSIkn7JBPtCBXRDmD6IWFF51QVRr+Yg=="},
    };
    // SCOPED_TRACE labels any failure with the password, because the stored strings alone do not
    // say which case failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(EM::Encrypt(c.machineId, c.password), c.stored);
        // Decrypt also returns an empty string on failure, so a round trip of the empty password
        // would prove nothing.
        if (*c.password != '\0') {
            EXPECT_EQ(EM::Decrypt(c.machineId, c.stored), c.password);
        }
    }
    // Another salt, as another implementation may have written: taken from the data.
    EXPECT_EQ(
        EM::Decrypt(
            kId,
            "U0FMVDEyMzTyVQjdrzWhk2F6usxBc0muIEExEub6TompfqIKnu7mS1XTmiGSmSonT8GoNro8I6P+671FTUQjZDzoDiqayU+lTKSf"),
        "abc");
}

TEST(StoredPassword, RoundTripsOnlyWithTheSameIdentifier)
{
    const std::string password = "Pâte à l’ail — 😀 \"quoted\"";
    const std::string stored = EM::Encrypt(kId, password);
    EXPECT_EQ(EM::Decrypt(kId, stored), password);
    // This identifier differs from the right one only in its last character, yet nothing decrypts.
    EXPECT_EQ(EM::Decrypt("0123456789ABCDEF0123456789ABCDEE", stored), "");
    EXPECT_EQ(EM::Decrypt("", stored), "");
    // The stored form is 72 bytes longer than the password: the 8 salt bytes checked next plus 64
    // more. The 37-byte password below gives 72 + 37 = 109 bytes.
    EXPECT_EQ(decoded(stored).size(), 72 + static_cast<qsizetype>(password.size()));
    EXPECT_EQ(decoded(stored).left(8), QByteArray("KORV6180"));

    const std::string longStored = EM::Encrypt(kId, std::string(500, 'p'));
    // 500 bytes become 572 stored bytes, and their Base64 text must hold no line break that would
    // split a settings value.
    EXPECT_EQ(longStored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(decoded(longStored).size(), 572);
    EXPECT_EQ(EM::Decrypt(kId, longStored), std::string(500, 'p'));
}

TEST(StoredPassword, KeysStayApartWhenManyIdentifiersAlternate)
{
    // More identifiers than the derived keys kept in memory, visited twice: a key
    // reused for the wrong identifier, or lost, shows as a changed stored form.
    std::vector<std::string> ids;
    std::vector<std::string> stored;
    // Eight identifiers of 32 repeated letters, 'A' to 'H'.
    for (char c = 'A'; c <= 'H'; ++c) {
        ids.push_back(std::string(32, c));
        stored.push_back(EM::Encrypt(ids.back(), "pw"));
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            // Encrypt gives the same output for the same identifier and password, so any change on
            // the second round means a key was reused or lost.
            EXPECT_EQ(EM::Encrypt(ids[i], "pw"), stored[i]);
            EXPECT_EQ(EM::Decrypt(ids[i], stored[i]), "pw");
            // (i + 1) % 8 wraps the last identifier round to the first, so each stored value is
            // also tried with a neighbour's key.
            EXPECT_EQ(EM::Decrypt(ids[(i + 1) % ids.size()], stored[i]), "");
        }
    }
    // Different identifiers must give different stored forms even though the password is the same.
    for (size_t i = 1; i < stored.size(); ++i) {
        EXPECT_NE(stored[i], stored[0]);
    }
}

TEST(StoredPassword, RefusesDamagedOrShortData)
{
    const QByteArray good = decoded(EM::Encrypt(kId, "secret"));
    ASSERT_EQ(good.size(), 78);
    // Flips the low bit of each of the 78 bytes in turn, salt included, and every single flip must
    // make Decrypt return nothing.
    for (qsizetype at = 0; at < good.size(); ++at) {
        QByteArray damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        EXPECT_EQ(EM::Decrypt(kId, encoded(damaged)), "") << "byte " << at;
    }
    EXPECT_EQ(EM::Decrypt(kId, ""), "");
    EXPECT_EQ(EM::Decrypt(kId, encoded("KORV618")), "");     // under 8 bytes
    EXPECT_EQ(EM::Decrypt(kId, encoded(good.left(8))), "");  // salt only
    EXPECT_EQ(EM::Decrypt(kId, encoded(good.left(71))), ""); // no room for a digest
    EXPECT_EQ(EM::Decrypt(kId, encoded(good.left(77))), ""); // one byte short
    EXPECT_EQ(EM::Decrypt(kId, "not base64 at all!"), "");
    // A line break added by hand is skipped.
    const std::string stored = encoded(good);
    // The test expects Decrypt to ignore the inserted and trailing newlines and still return the
    // password.
    EXPECT_EQ(EM::Decrypt(kId, stored.substr(0, 40) + "\n" + stored.substr(40) + "\n"), "secret");
    // The right digest of bytes that are not UTF-8 still gives nothing.
    EXPECT_EQ(EM::Decrypt(kId, EM::Encrypt(kId, "\xFF\xFE")), "");
}

TEST(MachineId, IsNormalisedAndLogsOnlyAReadFailure)
{
    // The value is static because a lambda used as a QtMessageHandler function pointer cannot
    // capture anything.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });

    // The hyphens are dropped and the letters are made upper case, which turns 36 characters into
    // 32.
    useMachineId("3d1219c7-c4c5-404a-aa1f-6d2a48adfda4");
    EXPECT_EQ(EM::GetMachineID(), "3D1219C7C4C5404AAA1F6D2A48ADFDA4");
    useMachineId("");
    EXPECT_EQ(EM::GetMachineID(), "");
    EXPECT_TRUE(logged.isEmpty());

    // A failed read returns an empty identifier even though a partial id was written, and it logs
    // exactly one message that carries the error text.
    EM::Testing::SetMachineIdSource([](std::string& id, std::string& error) {
        id = "partial";
        error = "/etc/machine-id : Permission denied";
        return false;
    });
    EXPECT_EQ(EM::GetMachineID(), "");
    // The old handler is restored before the asserts, so a failing assert cannot leave the capture
    // installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.front(),
              QStringLiteral("GetMachineID : échec récupération IOPlatformUUID — /etc/machine-id : Permission denied"));
}

TEST(StoredPassword, SaveLoadAndClearThroughTheSettings)
{
    EXPECT_FALSE(ML::LoadPasswordFromPrefs()); // nothing stored

    ML::SavePasswordToPrefs("Mötdepasse €");
    const std::string stored = Settings::readString(Settings::kLiveboxPassword);
    EXPECT_EQ(EM::Decrypt(kId, stored), "Mötdepasse €");
    // Reset clears the password held in memory, so the load that follows must decrypt the value
    // from the settings.
    ML::Testing::Reset();
    EXPECT_TRUE(ML::LoadPasswordFromPrefs());

    // Another machine: nothing decrypts, the value stays for a later save or clear.
    useMachineId("FFFF");
    // The load fails, but the stored value is left in the settings.
    EXPECT_FALSE(ML::LoadPasswordFromPrefs());
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), stored);

    ML::ClearStoredPassword();
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), "");
    EXPECT_FALSE(ML::LoadPasswordFromPrefs());
}

TEST(StoredPassword, AnEmptyPasswordIsStoredButDoesNotLoad)
{
    ML::SavePasswordToPrefs("");
    const std::string stored = Settings::readString(Settings::kLiveboxPassword);
    EXPECT_EQ(decoded(stored).size(), 72);
    // The empty password decrypts to an empty string, which reads as failure, and the stored value
    // is kept.
    EXPECT_FALSE(ML::LoadPasswordFromPrefs());
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), stored);
}
