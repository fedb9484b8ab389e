// The start-up against the test router: the application object and its version
// data, the connection set-up of the Opening event with the dialogs it leads
// to, and the main window that opens only once that set-up has ended.

#include "StartUp.h"

#include "App.h"
#include "AppTestSupport.h"
#include "Desktop.h"
#include "EncryptionModule.h"
#include "KestraneConfig.h"
#include "MainMenuBar.h"
#include "ModuleLivebox.h"
#include "Settings.h"
#include "TestEnvironment.h"
#include "TestRouter.h"
#include "Window1.h"
#include "WndAdresse.h"
#include "WndPassword.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using AppTest::click;
using AppTest::mainWindow;
using AppTest::ModalDriver;
using AppTest::Remember;
using AppTest::storedURL;
using AppTest::submitPassword;
using AppTest::typeInto;
using kestrane::test::TestRouter;

// Turns a std::string into a QString so the router's and closed port's URLs can be compared with,
// or typed into, dialog fields.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each test gets a router that accepts only "secret" and a port with nothing listening; TearDown
// closes any main window the test opened, so the next test starts without one.
class StartUpCase : public ::testing::Test {
protected:
    // ASSERT here stops the test before any step runs against a router that failed to start.
    void SetUp() override { ASSERT_TRUE(router.start()); }
    void TearDown() override { AppTest::closeMainWindow(); }

    // The password is saved with whatever machine id source is in effect at the call, which
    // PasswordStoredOnAnotherMachineCountsAsNone relies on.
    void storeSettings(const std::string& url, const std::string& password)
    {
        ModuleLivebox::SaveURLToPrefs(url);
        ModuleLivebox::SavePasswordToPrefs(password);
        // What the next launch finds: the stored settings and nothing in memory.
        ModuleLivebox::Testing::Reset();
    }

    // Whether a session exists: a service call then goes out without a login.
    bool loggedIn()
    {
        // Example: 1 login before and 1 after the call gives true; 0 and 0 gives false, since no
        // session was ever opened; 1 then 2 gives false, because the call had to log in again.
        const int logins = router.loginCount();
        ModuleLivebox::GetWifiState();
        return router.loginCount() == logins && logins > 0;
    }

    // The password given here is the only one this router accepts, so steps that type "secret"
    // succeed and any other password is refused.
    TestRouter router{"secret"};
    // Nothing listens on this port, so its url() is an address where a connection fails at once;
    // StartUpUnreachable stores it as the router's address.
    AppTest::ClosedPort closed;
};

// The version constants must agree with what Qt reports: 1.1.0 in full, "1.1" short, a final stage
// with no non-release number.
TEST(AppObject, IsTheApplicationWithItsVersionData)
{
    ASSERT_NE(App::instance(), nullptr);
    EXPECT_EQ(App::instance(), QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.1.0"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Kestrane"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Kestrane"));
    EXPECT_EQ(App::MajorVersion, 1);
    EXPECT_EQ(App::MinorVersion, 1);
    EXPECT_EQ(App::BugVersion, 0);
    EXPECT_EQ(App::NonReleaseVersion, 0);
    EXPECT_EQ(App::StageCode, App::Stage::Final);
    EXPECT_STREQ(App::ShortVersion, "1.1");
}

// What the desktop and the system see of the application: the entry its windows belong to,
// their icon, and where its settings live.
TEST(AppObject, NamesItsDesktopEntryIconAndSettingsDomain)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("kestrane"));
    const QIcon icon = QApplication::windowIcon();
    // Each of the six square sizes must be present in the icon; the streamed size names the one
    // that is missing.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    }
    EXPECT_FALSE(icon.pixmap(48).isNull());
    // The domain Qt holds must be the one derived from the build's bundle identifier, and must not
    // be empty, so that identifier has an owner part.
    EXPECT_EQ(QCoreApplication::organizationDomain(), StartUp::OrganizationDomain(QStringLiteral(KESTRANE_BUNDLE_ID)));
    EXPECT_FALSE(QCoreApplication::organizationDomain().isEmpty());
}

// Everything before the last dot is the owner, and its parts are reversed:
// "fr.exemple.outils.Kestrane" drops "Kestrane" and gives "outils.exemple.fr"; a single word or an
// empty string has no owner and gives an empty domain.
TEST(AppObject, OrganizationDomainIsTheBundleIdentifiersOwnerReversed)
{
    const struct {
        const char* bundleIdentifier;
        const char* domain;
    } cases[] = {
        {"example.kestrane.Kestrane", "kestrane.example"},
        {"fr.exemple.outils.Kestrane", "outils.exemple.fr"},
        {"Kestrane", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartUp::OrganizationDomain(QString::fromLatin1(c.bundleIdentifier)), QString::fromLatin1(c.domain))
            << c.bundleIdentifier;
    }
}

#ifndef Q_OS_DARWIN
// The domain only matters to macOS: elsewhere the settings file stays where it always was.
TEST(AppObject, SettingsFileStaysUnderTheOrganisationsName)
{
    // An empty directory sends Settings back to its default place for this one read; the test
    // folder is set again before the comparison, so the remaining tests keep writing there.
    Settings::Testing::SetDirectory(QString());
    const QString fileName = Settings::open()->fileName();
    Settings::Testing::SetDirectory(TestEnvironment::settingsDirectory());
    EXPECT_EQ(fileName, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + QStringLiteral("/Kestrane/Kestrane.conf"));
}
#endif

// Nothing stored: the password dialog opens at the default address before any
// login and before the main window exists; the main window opens after it,
// with the one menu bar.
TEST_F(StartUpCase, FirstLaunchAsksForThePasswordThenOpensTheMainWindow)
{
    // Maps livebox.home on port 80 to the test router's local port, so the default address reaches
    // the router.
    ModuleLivebox::Testing::SetConnectTo({"livebox.home:80:127.0.0.1:" + std::to_string(router.port())});
    // The driver plays each step on the matching modal dialog as it opens; pending() counts the
    // steps not yet played and seen() lists the class names of the dialogs that opened.
    ModalDriver driver;
    driver.then<WndPassword>([&](WndPassword* shown) {
        EXPECT_EQ(router.loginCount(), 0);
        EXPECT_EQ(ModuleLivebox::CurrentURL(), ModuleLivebox::kDefaultURL);
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(shown->parentWidget(), nullptr);
        submitPassword(shown, QStringLiteral("secret"));
    });
    // _LateStartup is passed as the step that follows the framework's set-up; the checks below run
    // once the dialog has closed and the main window exists.
    StartUp::_InitialiseFramework(&StartUp::_LateStartup);
    // Zero pending proves the password dialog did open, since otherwise its step would still be
    // waiting.
    EXPECT_EQ(driver.pending(), 0);

    QWidget* window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Window1::instance()->menuBar(), MainMenuBar::instance());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Kestrane v1.1")));
    ASSERT_FALSE(router.requests().empty());
    EXPECT_TRUE(router.requests().front().isLogin);
    // The default address that worked is not written to settings.
    EXPECT_EQ(storedURL(), "");
    EXPECT_TRUE(loggedIn());
}

TEST_F(StartUpCase, StoredPasswordAcceptedOpensNoDialog)
{
    storeSettings(router.baseUrl(), "secret");
    ModalDriver driver;
    // Event_Opening alone runs the connection set-up without the framework, so no main window is
    // checked here.
    App::instance()->Event_Opening();
    EXPECT_TRUE(driver.seen().isEmpty());
    // One login: the stored password was sent once, and loggedIn then shows the session it opened
    // still holds.
    EXPECT_EQ(router.loginCount(), 1);
    EXPECT_TRUE(loggedIn());
}

// Settings an older version left readable by others (a stored password among
// them) are the owner's only once the launch has read them, though a session
// that goes well writes nothing.
TEST_F(StartUpCase, LaunchMakesOlderSettingsPrivateWithoutWritingThem)
{
    storeSettings(router.baseUrl(), "secret");
    const QString folder = TestEnvironment::settingsDirectory();
    const QString file = QDir(folder).filePath(QStringLiteral("Kestrane.ini"));
    const auto fileOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto folderOnly = fileOnly | QFile::ExeOwner;
    const auto group = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
    const auto other = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The file readable by group and others, and the folder readable and enterable by them, as an
    // older version could leave them.
    ASSERT_TRUE(QFile::setPermissions(file, fileOnly | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(folder, folderOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::ExeOther));
    // Content and modification time are taken before the launch to show afterwards that only the
    // permissions changed.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();
    const QDateTime written = QFileInfo(file).lastModified();

    ModalDriver driver;
    App::instance()->Event_Opening();
    EXPECT_TRUE(driver.seen().isEmpty());
    EXPECT_TRUE(loggedIn());
    // Masking keeps only the owner, group and other bits, dropping the others Qt reports, so the
    // file must end with exactly owner read and write and the folder with owner read, write and
    // execute.
    EXPECT_EQ(QFile::permissions(file) & (folderOnly | group | other), fileOnly);
    EXPECT_EQ(QFile::permissions(folder) & (folderOnly | group | other), folderOnly);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), content);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
}

TEST_F(StartUpCase, StoredPasswordRefusedAsksForTheNewOne)
{
    // The router expects "secret", so the stored "old" is refused at the launch's one login.
    storeSettings(router.baseUrl(), "old");
    // The stored form is kept to show the refusal does not overwrite it before the dialog's new
    // password is accepted.
    const std::string stored = AppTest::storedPassword();
    ModalDriver driver;
    driver.then<WndPassword>([&](WndPassword* shown) {
        EXPECT_EQ(router.loginCount(), 1);
        EXPECT_EQ(AppTest::storedPassword(), stored);
        submitPassword(shown, QStringLiteral("secret"), Remember::Yes);
    });
    App::instance()->Event_Opening();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(loggedIn());
    // With Remember::Yes the accepted password is stored encrypted with the test machine id.
    EXPECT_EQ(EncryptionModule::Decrypt(TestEnvironment::kMachineId, AppTest::storedPassword()), "secret");
}

TEST_F(StartUpCase, PasswordStoredOnAnotherMachineCountsAsNone)
{
    // Builds a machine id source that writes the given id into its first argument and reports
    // success; the second argument is left alone.
    const auto machine = [](const char* id) {
        return [id](std::string& out, std::string&) {
            out = id;
            return true;
        };
    };
    // The password is saved while another id is in effect, then the test id is restored, so the
    // launch cannot use what is stored.
    EncryptionModule::Testing::SetMachineIdSource(machine("FEDCBA9876543210FEDCBA9876543210"));
    storeSettings(router.baseUrl(), "secret");
    EncryptionModule::Testing::SetMachineIdSource(machine(TestEnvironment::kMachineId));

    ModalDriver driver;
    driver.then<WndPassword>([&](WndPassword* shown) {
        // No login before the dialog: the password stored for the other id was never sent.
        EXPECT_EQ(router.loginCount(), 0);
        click(shown, "btnAnnuler");
    });
    App::instance()->Event_Opening();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(router.loginCount(), 0);
}

// The launch and the main window's opening are one action: once the router has refused
// a password there, the opening's calls do not send it again. "Valider" sends it each time.
TEST_F(StartUpCase, CancellingThePasswordDialogLeavesTheRefusedLoginsOfTheDialogAlone)
{
    const QString devicesRefused = QStringLiteral("Impossible de rafraîchir la liste : Mot de passe refusé par la "
                                                  "Livebox\n\nRéessayez dans quelques secondes.");
    const QString passwordRefused = QStringLiteral("Connexion impossible : Mot de passe refusé par la Livebox\n\n"
                                                   "Veuillez vérifier le mot de passe.");
    // Example: "first launch, nothing typed" sends no login before "Annuler", so the opening's
    // list refresh makes the one refused login; with "old" stored and one wrong password typed,
    // the launch and the dialog each make one, 2 in all, and the opening adds none.
    const struct {
        const char* name;
        const char* stored; // nullptr: nothing stored
        int validations;    // of a wrong password, before "Annuler"
        int refusedLogins;  // in all
    } cases[] = {
        {"first launch, a wrong password typed", nullptr, 1, 1},
        {"first launch, a wrong password typed and confirmed twice", nullptr, 2, 2},
        {"first launch, nothing typed", nullptr, 0, 1},
        {"stored password the router refuses", "old", 0, 1},
        {"stored password the router refuses, then a wrong one typed", "old", 1, 2},
    };
    ModuleLivebox::Testing::SetConnectTo({"livebox.home:80:127.0.0.1:" + std::to_string(router.port())});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppTest::closeMainWindow();
        // The password is removed in both branches so a case with nothing stored does not keep the
        // previous case's password.
        Settings::remove(Settings::kLiveboxPassword);
        if (c.stored != nullptr) {
            storeSettings(router.baseUrl(), c.stored);
        } else {
            // Without a stored address or anything in memory, the launch uses the default address,
            // which SetConnectTo maps to the router.
            Settings::remove(Settings::kLiveboxURL);
            ModuleLivebox::Testing::Reset();
        }
        // The router's log is cleared so the counts below cover this case only.
        router.clearRequests();
        Desktop::Testing::reset();

        ModalDriver driver;
        driver.then<WndPassword>([&](WndPassword* shown) {
            for (int i = 0; i < c.validations; ++i) {
                submitPassword(shown, QStringLiteral("wrong"));
            }
            click(shown, "btnAnnuler");
        });
        StartUp::_InitialiseFramework(&StartUp::_LateStartup);
        EXPECT_EQ(driver.pending(), 0);
        ASSERT_NE(mainWindow(), nullptr);

        EXPECT_EQ(router.refusedLoginCount(), c.refusedLogins);
        // Login count equal to refused count: every login of the case was refused, and no service
        // call went out.
        EXPECT_EQ(router.loginCount(), c.refusedLogins);
        EXPECT_TRUE(router.serviceCalls().empty());
        // One password message per "Valider", then the list refresh message once, in that order.
        QStringList expected;
        for (int i = 0; i < c.validations; ++i) {
            expected << passwordRefused;
        }
        expected << devicesRefused;
        EXPECT_EQ(AppTest::messageBoxes(), expected);
        EXPECT_TRUE(ModuleLivebox::LastErrorIsAuth());
    }
}

// The closed port's address is stored with the right password, so each launch first fails to reach
// the router and opens the address dialog.
class StartUpUnreachable : public StartUpCase {
protected:
    void SetUp() override
    {
        StartUpCase::SetUp();
        storeSettings(closed.url(), "secret");
    }
};

TEST_F(StartUpUnreachable, WorkingAddressConfirmedEndsTheLaunchLoggedIn)
{
    ModalDriver driver;
    driver.then<WndAdresse>([&](WndAdresse* shown) {
        // The field opens on the stored address that could not be reached.
        EXPECT_EQ(AppTest::child<QLineEdit>(shown, "txtAdresse")->text(), qs(closed.url()));
        typeInto(shown, "txtAdresse", qs(router.baseUrl()));
        click(shown, "btnValider");
    });
    App::instance()->Event_Opening();
    EXPECT_EQ(driver.pending(), 0);
    // Only the address dialog opened: the stored password worked at the address typed there.
    EXPECT_EQ(driver.seen(), QStringList{QStringLiteral("WndAdresse")});
    EXPECT_EQ(storedURL(), router.baseUrl());
    EXPECT_TRUE(loggedIn());
}

TEST_F(StartUpUnreachable, RouterRefusingTheStoredPasswordThereLeadsToThePasswordDialog)
{
    // The router now expects "changed", so the stored "secret" is refused once the address typed
    // reaches it.
    router.setPassword("changed");
    ModalDriver driver;
    driver
        .then<WndAdresse>([&](WndAdresse* shown) {
            typeInto(shown, "txtAdresse", qs(router.baseUrl()));
            click(shown, "btnValider");
        })
        .then<WndPassword>([](WndPassword* shown) { submitPassword(shown, QStringLiteral("changed")); });
    App::instance()->Event_Opening();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(storedURL(), router.baseUrl());
    // No message box: the refusal at the new address leads straight to the password dialog.
    EXPECT_TRUE(AppTest::messageBoxes().isEmpty());
    EXPECT_TRUE(loggedIn());
}

// A router that does not answer the login costs the launch one time-out before the
// address dialog, one for each "Valider" there, and the opening one after it.
TEST_F(StartUpUnreachable, SilentRouterCostsOneTimeOutBeforeTheAddressDialogAndOneAfter)
{
    using Fault = TestRouter::Fault;
    // The time-out text both expected messages end with.
    const QString timedOut = QStringLiteral("la Livebox ne répond pas (délai dépassé).");
    const struct {
        const char* name;
        Fault fault; // of the login
        int validations;
    } cases[] = {
        {"router stalled", Fault::Stall, 0},
        {"login slow, the same address confirmed once", Fault::Slow, 1},
    };
    // The client waits 300 ms while the router stalls 1 s or answers the login after 1000 ms, both
    // longer, so every login times out.
    ModuleLivebox::Testing::SetTimeoutMs(300);
    router.setStallSeconds(1);
    router.setSlowMilliseconds(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppTest::closeMainWindow();
        storeSettings(router.baseUrl(), "secret");
        // The fault is set on sah.Device.Information's createContext, the login, so only logins
        // are delayed.
        router.setFault("sah.Device.Information", "createContext", c.fault);
        router.clearRequests();
        Desktop::Testing::reset();

        ModalDriver driver;
        driver.then<WndAdresse>([&](WndAdresse* shown) {
            for (int i = 0; i < c.validations; ++i) {
                click(shown, "btnValider");
            }
            click(shown, "btnAnnuler");
        });
        StartUp::_InitialiseFramework(&StartUp::_LateStartup);
        EXPECT_EQ(driver.pending(), 0);
        ASSERT_NE(mainWindow(), nullptr);

        // Example: stalled, 1 + 0 + 1 = 2 logins, one before the dialog and one at the opening;
        // slow with one "Valider", 1 + 1 + 1 = 3.
        EXPECT_EQ(router.loginCount(), 1 + c.validations + 1);
        EXPECT_TRUE(router.serviceCalls().empty());
        QStringList expected;
        for (int i = 0; i < c.validations; ++i) {
            expected << QStringLiteral("La Livebox est toujours injoignable à cette adresse : ") + timedOut;
        }
        expected << QStringLiteral("Impossible de rafraîchir la liste : ") + timedOut
                        + QStringLiteral("\n\nRéessayez dans quelques secondes.");
        EXPECT_EQ(AppTest::messageBoxes(), expected);
    }
}

// Cancelled: no session, yet the main window opens, after the dialog has gone,
// and the event loop runs on.
TEST_F(StartUpUnreachable, CancelledLaunchStillOpensTheMainWindow)
{
    ModalDriver driver;
    driver.then<WndAdresse>([](WndAdresse* shown) {
        // The main window does not exist while the address dialog is open.
        EXPECT_EQ(mainWindow(), nullptr);
        click(shown, "btnAnnuler");
    });
    StartUp::_InitialiseFramework(&StartUp::_LateStartup);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(driver.seen(), QStringList{QStringLiteral("WndAdresse")});
    // Zero logins: no connection to the closed port reaches the router, and the opening's attempt
    // goes to that address too.
    EXPECT_EQ(router.loginCount(), 0);

    QWidget* window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Window1::instance()->menuBar(), MainMenuBar::instance());

    // Closing the dialog did not end the application before its event loop started.
    QTimer::singleShot(0, [] { QCoreApplication::exit(42); });
    // exec returns the code given to exit, so 42 shows the loop ran until the timer fired.
    EXPECT_EQ(QApplication::exec(), 42);
}

} // namespace
