// The password dialog against the test router: what it shows, the empty check,
// trimming, the show-password toggle, remembering and forgetting, a refused
// password, cancelling, and the address dialog it opens when the router cannot
// be reached.

#include "WndPassword.h"

#include "AppTestSupport.h"
#include "Desktop.h"
#include "EncryptionModule.h"
#include "ModuleLivebox.h"
#include "TestEnvironment.h"
#include "TestRouter.h"
#include "WndAdresse.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using AppTest::click;
using AppTest::messageBoxes;
using AppTest::ModalDriver;
using AppTest::Remember;
using AppTest::storedPassword;
using AppTest::storedURL;
using AppTest::submitPassword;
using AppTest::typeInto;
using kestrane::test::TestRouter;

// Shown when the router at the address in use refuses the password.
const QString kRefused =
    QStringLiteral("Connexion impossible : Mot de passe refusé par la Livebox\n\nVeuillez vérifier le mot de passe.");
// Shown when the router the address dialog found refuses the password.
const QString kFoundButRefused =
    QStringLiteral("La Livebox a été trouvée, mais elle refuse ce mot de passe.\n\nVeuillez vérifier le mot de passe.");

// The stored password, decrypted with the test machine id that encrypted it.
std::string decryptedStoredPassword()
{
    return EncryptionModule::Decrypt(TestEnvironment::kMachineId, storedPassword());
}

// The passwords the router was asked to log in with, in order.
std::vector<std::string> loginPasswords(const TestRouter& router)
{
    // A login request without a password parameter gives an empty string.
    std::vector<std::string> passwords;
    for (const auto& request : router.requests()) {
        if (request.isLogin) {
            passwords.push_back(request.parameters.value("password", std::string()));
        }
    }
    return passwords;
}

// The router's address is stored before each test so the dialog logs in there.
class PasswordDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ModuleLivebox::SaveURLToPrefs(router.baseUrl());
    }

    TestRouter router{"secret"};
};

TEST(WndPasswordLayout, ShowsItsTextsAndControlsAsAModalDialogWithoutParent)
{
    WndPassword dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connexion à la Livebox"));
    EXPECT_EQ(dialog.size(), QSize(450, 159));
    // Equal minimum and maximum sizes fix the dialog at 450 by 159.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Unlike the address dialog, this one keeps its title bar's close button.
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(AppTest::isCentred(&dialog));
    dialog.show();

    EXPECT_EQ(AppTest::child<QLabel>(&dialog, "lblTitre")->text(),
              QStringLiteral("Veuillez saisir le mot de passe administrateur de votre Livebox :"));
    auto* password = AppTest::child<QLineEdit>(&dialog, "txtPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->text().isEmpty());
    auto* memoriser = AppTest::child<QCheckBox>(&dialog, "chkMemoriser");
    EXPECT_EQ(memoriser->text(), QStringLiteral("Mémoriser le mot de passe"));
    EXPECT_FALSE(memoriser->isChecked());
    auto* afficher = AppTest::child<QCheckBox>(&dialog, "chkAfficher");
    EXPECT_EQ(afficher->text(), QStringLiteral("Afficher le mot de passe"));
    EXPECT_FALSE(afficher->isChecked());
    auto* annuler = AppTest::child<QPushButton>(&dialog, "btnAnnuler");
    auto* valider = AppTest::child<QPushButton>(&dialog, "btnValider");
    EXPECT_EQ(annuler->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(valider->text(), QStringLiteral("Valider"));
    EXPECT_TRUE(valider->isDefault());
    EXPECT_FALSE(annuler->isDefault());
    EXPECT_FALSE(annuler->autoDefault());
    // Bottom row: "Afficher" at the left, "Annuler" left of "Valider".
    EXPECT_LT(afficher->x(), annuler->x());
    EXPECT_LT(annuler->x(), valider->x());
}

TEST(WndPasswordLayout, ShowPasswordTogglesTheMaskAndKeepsTheText)
{
    WndPassword dialog;
    dialog.show();
    typeInto(&dialog, "txtPassword", QStringLiteral("mot de passe"));
    auto* password = AppTest::child<QLineEdit>(&dialog, "txtPassword");

    // Two clicks: the mask goes off and back on, and the typed text survives both.
    click(&dialog, "chkAfficher");
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->displayText(), QStringLiteral("mot de passe"));
    click(&dialog, "chkAfficher");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("mot de passe"));
}

TEST_F(PasswordDialog, EmptyOrBlankPasswordAsksForOneWithoutLoggingIn)
{
    // A null string and three spaces both count as empty once trimmed.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        SCOPED_TRACE(typed.toStdString());
        Desktop::Testing::reset();
        WndPassword dialog;
        ModalDriver driver;
        driver.then<WndPassword>([&](WndPassword* shown) {
            submitPassword(shown, typed);
            EXPECT_TRUE(shown->isVisible());
            // Return goes to "Valider" as well.
            QTest::keyClick(AppTest::child<QLineEdit>(shown, "txtPassword"), Qt::Key_Return);
            EXPECT_TRUE(shown->isVisible());
            click(shown, "btnAnnuler");
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(driver.pending(), 0);
        // Two identical messages: one for submitPassword's "Valider" and one for Return.
        EXPECT_EQ(messageBoxes(), QStringList(2, QStringLiteral("Veuillez saisir un mot de passe.")));
        EXPECT_EQ(router.loginCount(), 0);
    }
}

// Spaces around the password are dropped before the login and before it is
// stored; "Mémoriser" stores it, leaving it unticked removes an earlier one.
TEST_F(PasswordDialog, AcceptedPasswordIsTrimmedThenStoredOrForgottenAsTicked)
{
    // "earlier" is stored before each pass, so the unticked pass shows it removed.
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember ? "remembered" : "forgotten");
        ModuleLivebox::SavePasswordToPrefs("earlier");
        router.clearRequests();

        WndPassword dialog;
        ModalDriver driver;
        driver.then<WndPassword>([&](WndPassword* shown) {
            typeInto(shown, "txtPassword", QStringLiteral("  secret  "));
            if (remember) {
                click(shown, "chkMemoriser");
            }
            QTest::keyClick(AppTest::child<QLineEdit>(shown, "txtPassword"), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(driver.pending(), 0);

        // Only the trimmed "secret" was sent, in one login.
        EXPECT_EQ(loginPasswords(router), std::vector<std::string>{"secret"});
        EXPECT_TRUE(messageBoxes().isEmpty());
        if (remember) {
            EXPECT_EQ(decryptedStoredPassword(), "secret");
        } else {
            // Unticked, the earlier password is removed: nothing is stored.
            EXPECT_EQ(storedPassword(), "");
        }
        // The session exists: a call goes out without a new login.
        ModuleLivebox::GetWifiState();
        // The count is 1 in the second pass too, after clearRequests.
        EXPECT_EQ(router.loginCount(), 1);
    }
}

TEST_F(PasswordDialog, RefusedPasswordIsReportedAndChangesNothingStored)
{
    ModuleLivebox::SavePasswordToPrefs("earlier");
    const std::string stored = storedPassword();

    WndPassword dialog;
    ModalDriver driver;
    driver.then<WndPassword>([&](WndPassword* shown) {
        submitPassword(shown, QStringLiteral("wrong"), Remember::Yes);
        EXPECT_TRUE(shown->isVisible());
        // The refused text stays in the field to be corrected.
        EXPECT_EQ(AppTest::child<QLineEdit>(shown, "txtPassword")->text(), QStringLiteral("wrong"));
        EXPECT_EQ(messageBoxes(), QStringList{kRefused});
        EXPECT_EQ(storedPassword(), stored);
        click(shown, "btnAnnuler");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(storedPassword(), stored);
    // The refused password was sent once and nothing else.
    EXPECT_EQ(loginPasswords(router), std::vector<std::string>{"wrong"});
}

// "Annuler", Escape and the title bar's close button all leave everything as it was.
TEST_F(PasswordDialog, CancellingStoresNothingAndKeepsThePasswordInMemory)
{
    using Close = std::function<void(WndPassword*)>;
    const std::vector<std::pair<const char*, Close>> ways = {
        {"Annuler", [](WndPassword* shown) { click(shown, "btnAnnuler"); }},
        {"Escape", [](WndPassword* shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
        {"close button", [](WndPassword* shown) { shown->close(); }},
    };
    ModuleLivebox::SavePasswordToPrefs("secret");
    const std::string stored = storedPassword();

    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        WndPassword dialog;
        ModalDriver driver;
        // close is copied into the step by an init-capture, as structured bindings cannot be
        // captured by name before C++20.
        driver.then<WndPassword>([&, close = close](WndPassword* shown) {
            typeInto(shown, "txtPassword", QStringLiteral("autre"));
            // "Mémoriser" is ticked to show that even then closing stores nothing.
            click(shown, "chkMemoriser");
            close(shown);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_EQ(storedPassword(), stored);
        EXPECT_EQ(router.loginCount(), 0);
    }
    // The password in memory is still the one stored before.
    EXPECT_TRUE(ModuleLivebox::Connect());
}

class PasswordDialogUnreachable : public PasswordDialog {
protected:
    void SetUp() override
    {
        PasswordDialog::SetUp();
        // The router's address saved by PasswordDialog::SetUp is replaced with the closed port's.
        ModuleLivebox::SaveURLToPrefs(closed.url());
    }

    AppTest::ClosedPort closed;
};

TEST_F(PasswordDialogUnreachable, WorkingAddressConfirmedThereEndsAsADirectSuccess)
{
    WndPassword dialog;
    ModalDriver driver;
    // The first "Valider" fails to reach the router, which opens the address dialog on the stored
    // address.
    driver.then<WndPassword>([](WndPassword* shown) { submitPassword(shown, QStringLiteral("secret"), Remember::Yes); })
        .then<WndAdresse>([&](WndAdresse* shown) {
            EXPECT_EQ(AppTest::child<QLineEdit>(shown, "txtAdresse")->text(), QString::fromStdString(closed.url()));
            typeInto(shown, "txtAdresse", QString::fromStdString(router.baseUrl()));
            click(shown, "btnValider");
        });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(messageBoxes().isEmpty());
    // The Remember::Yes given before the address dialog is honoured once the new address works.
    EXPECT_EQ(decryptedStoredPassword(), "secret");
    EXPECT_EQ(storedURL(), router.baseUrl());
}

TEST_F(PasswordDialogUnreachable, RouterFoundThereRefusingThePasswordKeepsTheDialogOpen)
{
    WndPassword dialog;
    ModalDriver driver;
    driver.then<WndPassword>([](WndPassword* shown) { submitPassword(shown, QStringLiteral("wrong")); })
        .then<WndAdresse>([&](WndAdresse* shown) {
            typeInto(shown, "txtAdresse", QString::fromStdString(router.baseUrl()));
            click(shown, "btnValider");
        })
        .then<WndPassword>([&](WndPassword* shown) {
            EXPECT_EQ(messageBoxes(), QStringList{kFoundButRefused});
            // The next try goes straight to the address found.
            submitPassword(shown, QStringLiteral("secret"));
        });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(driver.pending(), 0);
    // The password dialog's step list matches it twice because, after the refusal, that dialog is
    // still open.
    EXPECT_EQ(driver.seen(), (QStringList{QStringLiteral("WndPassword"), QStringLiteral("WndAdresse"),
                                          QStringLiteral("WndPassword")}));
    EXPECT_EQ(loginPasswords(router), (std::vector<std::string>{"wrong", "secret"}));
    EXPECT_EQ(storedURL(), router.baseUrl());
    // Not remembered, so nothing is stored.
    EXPECT_EQ(storedPassword(), "");
}

TEST_F(PasswordDialogUnreachable, AddressDialogCancelledLeavesThePasswordDialogOpenWithoutMessage)
{
    WndPassword dialog;
    ModalDriver driver;
    driver.then<WndPassword>([](WndPassword* shown) { submitPassword(shown, QStringLiteral("secret"), Remember::Yes); })
        .then<WndAdresse>([](WndAdresse* shown) { click(shown, "btnAnnuler"); })
        .then<WndPassword>([](WndPassword* shown) {
            EXPECT_TRUE(messageBoxes().isEmpty());
            EXPECT_EQ(AppTest::child<QLineEdit>(shown, "txtPassword")->text(), QStringLiteral("secret"));
            click(shown, "btnAnnuler");
        });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(storedPassword(), "");
    // No login: nothing ever reached the router, and cancelling the address dialog stored nothing.
    EXPECT_EQ(router.loginCount(), 0);
}

} // namespace
