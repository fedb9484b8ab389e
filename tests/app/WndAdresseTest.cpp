// The address dialog against the test router: what it shows, the enabling rule
// of "Valider", what it stores after a success or a refusal, an address still
// unreachable, cancelling, and a router found at the default gateway instead.

#include "WndAdresse.h"

#include "AppTestSupport.h"
#include "ModuleLivebox.h"
#include "TestRouter.h"
#include "TextWrap.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using AppTest::click;
using AppTest::messageBoxes;
using AppTest::ModalDriver;
using AppTest::storedURL;
using AppTest::typeInto;
using kestrane::test::TestRouter;

// Finds the address field by its object name.
QLineEdit* field(QWidget* dialog)
{
    return AppTest::child<QLineEdit>(dialog, "txtAdresse");
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The password and the closed port's address are set in memory only, so the dialog opens on an
// unreachable address and settings stay empty until the dialog stores one.
class AddressDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ModuleLivebox::SetPasswordInMemory("secret");
        ModuleLivebox::SetURLInMemory(closed.url());
    }

    // Opens a dialog, plays the steps on it, and returns whether it was accepted.
    bool run(WndAdresse& dialog, const std::function<void(WndAdresse*)>& step)
    {
        ModalDriver driver;
        driver.then<WndAdresse>(step);
        // exec blocks until the driver's step closes the dialog.
        const int result = dialog.exec();
        // EXPECT rather than ASSERT, as this helper returns a value.
        EXPECT_EQ(driver.pending(), 0);
        return result == QDialog::Accepted;
    }

    TestRouter router{"secret"};
    AppTest::ClosedPort closed;
};

TEST(WndAdresseLayout, ShowsItsTextsAndControlsWithoutCloseButton)
{
    WndAdresse dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Adresse de la Livebox"));
    EXPECT_EQ(dialog.size(), QSize(450, 200));
    // Equal minimum and maximum sizes fix the dialog at 450 by 200.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // A customised frame with a title but no close, minimise or maximise button leaves only the
    // dialog's own buttons, and Escape, to close it.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(AppTest::isCentred(&dialog));
    dialog.show();
    // Not connected before any "Valider".
    EXPECT_FALSE(dialog.Connecte());

    auto* titre = AppTest::child<QLabel>(&dialog, "lblTitre");
    EXPECT_EQ(titre->text(), QStringLiteral("Impossible de joindre la Livebox."));
    EXPECT_TRUE(titre->font().bold());
    EXPECT_EQ(TextWrap::withoutJoiners(AppTest::child<QLabel>(&dialog, "lblAide")->text()),
              QStringLiteral("Si elle est momentanément indisponible, patientez puis réessayez. Sinon, essayez "
                             "l’une de ces adresses : http://livebox.home/, http://livebox/ ou http://192.168.1.1/"));
    // The default address is the first one the help text lists.
    EXPECT_EQ(QStringLiteral("http://livebox.home/"), QString::fromUtf8(ModuleLivebox::kDefaultURL));
    EXPECT_EQ(AppTest::child<QLabel>(&dialog, "lblAdresse")->text(), QStringLiteral("Adresse :"));
    EXPECT_EQ(field(&dialog)->echoMode(), QLineEdit::Normal);
    auto* annuler = AppTest::child<QPushButton>(&dialog, "btnAnnuler");
    auto* valider = AppTest::child<QPushButton>(&dialog, "btnValider");
    EXPECT_EQ(annuler->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(valider->text(), QStringLiteral("Valider"));
    EXPECT_TRUE(valider->isDefault());
    EXPECT_FALSE(annuler->autoDefault());
    EXPECT_LT(annuler->x(), valider->x());
    // Tab goes from the field to "Valider" then to "Annuler".
    EXPECT_EQ(AppTest::tabOrder(&dialog),
              (QStringList{QStringLiteral("txtAdresse"), QStringLiteral("btnValider"), QStringLiteral("btnAnnuler")}));
}

TEST_F(AddressDialog, OpensWithTheCurrentAddressSelected)
{
    ModuleLivebox::SetURLInMemory("http://192.0.2.7:8080/box/");
    WndAdresse dialog;
    run(dialog, [](WndAdresse* shown) {
        EXPECT_EQ(field(shown)->text(), QStringLiteral("http://192.0.2.7:8080/box/"));
        // The whole address is selected, so typing replaces it.
        EXPECT_EQ(field(shown)->selectedText(), QStringLiteral("http://192.0.2.7:8080/box/"));
        EXPECT_TRUE(AppTest::child<QPushButton>(shown, "btnValider")->isEnabled());
        click(shown, "btnAnnuler");
    });
}

// "Valider" is enabled exactly when the trimmed text is not empty; when it is
// disabled, Return does nothing; Escape cancels.
TEST_F(AddressDialog, ValiderNeedsAnAddressAndEscapeCancels)
{
    // Example: "    " trims to empty and disables "Valider"; " livebox " trims to "livebox" and
    // enables it.
    const std::vector<std::pair<QString, bool>> cases = {
        {QString(), false},
        {QStringLiteral("    "), false},
        {QStringLiteral(" livebox "), true},
        {QStringLiteral("x"), true},
    };
    WndAdresse dialog;
    const bool accepted = run(dialog, [&](WndAdresse* shown) {
        auto* valider = AppTest::child<QPushButton>(shown, "btnValider");
        for (const auto& [typed, enabled] : cases) {
            typeInto(shown, "txtAdresse", typed);
            EXPECT_EQ(valider->isEnabled(), enabled) << typed.toStdString();
            if (!enabled) {
                // Return with "Valider" disabled leaves the dialog open.
                QTest::keyClick(field(shown), Qt::Key_Return);
                EXPECT_TRUE(shown->isVisible());
            }
        }
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.Connecte());
    // Escape changed nothing: no login, no message, nothing stored, and the address in memory is
    // still the closed port's.
    EXPECT_EQ(router.loginCount(), 0);
    EXPECT_TRUE(messageBoxes().isEmpty());
    EXPECT_EQ(storedURL(), "");
    EXPECT_EQ(ModuleLivebox::CurrentURL(), closed.url());
}

// Typed without scheme or final "/", the address is stored in its cleaned form.
TEST_F(AddressDialog, WorkingAddressIsStoredCleanedAndConnected)
{
    // Host and port only, with no scheme and no final "/".
    const std::string typed = "127.0.0.1:" + std::to_string(router.port());
    WndAdresse dialog;
    const bool accepted = run(dialog, [&](WndAdresse* shown) {
        typeInto(shown, "txtAdresse", QStringLiteral("  ") + qs(typed));
        QTest::keyClick(field(shown), Qt::Key_Return);
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dialog.Connecte());
    EXPECT_TRUE(messageBoxes().isEmpty());
    EXPECT_EQ(storedURL(), "http://" + typed + "/");
    EXPECT_EQ(ModuleLivebox::CurrentURL(), "http://" + typed + "/");
    EXPECT_EQ(router.loginCount(), 1);
}

TEST_F(AddressDialog, RouterRefusingThePasswordThereIsStoredAndLeftToTheOpener)
{
    ModuleLivebox::SetPasswordInMemory("wrong");
    WndAdresse dialog;
    const bool accepted = run(dialog, [&](WndAdresse* shown) {
        typeInto(shown, "txtAdresse", qs(router.baseUrl()));
        click(shown, "btnValider");
    });
    // Rejected and not connected, with the refusal kept as the last error and no message, yet the
    // address is stored for the opener to ask for a password there.
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.Connecte());
    EXPECT_TRUE(ModuleLivebox::LastErrorIsAuth());
    EXPECT_TRUE(messageBoxes().isEmpty());
    EXPECT_EQ(storedURL(), router.baseUrl());
}

TEST_F(AddressDialog, StillUnreachableIsReportedAndKeepsTheDialogOpen)
{
    AppTest::ClosedPort other;
    const std::string typed = other.url().substr(std::string("http://").size());
    WndAdresse dialog;
    const bool accepted = run(dialog, [&](WndAdresse* shown) {
        typeInto(shown, "txtAdresse", qs(typed));
        click(shown, "btnValider");
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(field(shown)->text(), qs(typed));
        EXPECT_EQ(messageBoxes(), QStringList{QStringLiteral("La Livebox est toujours injoignable à cette adresse : "
                                                             "impossible de se connecter à cette adresse.")});
        click(shown, "btnAnnuler");
    });
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.Connecte());
    EXPECT_EQ(storedURL(), "");
    // The typed address stays in use for this run, though nothing was stored.
    EXPECT_EQ(ModuleLivebox::CurrentURL(), other.url());
}

// The router client tries the default gateway after the typed address fails:
// the gateway's address is what gets stored.
TEST_F(AddressDialog, RouterFoundAtTheDefaultGatewayIsStored)
{
    ModuleLivebox::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    ModuleLivebox::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});
    WndAdresse dialog;
    const bool accepted = run(dialog, [&](WndAdresse* shown) {
        typeInto(shown, "txtAdresse", qs(closed.url()));
        click(shown, "btnValider");
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dialog.Connecte());
    EXPECT_TRUE(messageBoxes().isEmpty());
    // What gets stored is the gateway's address, not the typed one.
    EXPECT_EQ(storedURL(), "http://192.168.1.1/");
    EXPECT_EQ(ModuleLivebox::CurrentURL(), "http://192.168.1.1/");
}

} // namespace
