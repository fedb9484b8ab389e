#include "StartUp.h"

#include "App.h"
#include "KestraneConfig.h"
#include "MainMenuBar.h"
#include "ModuleLivebox.h"
#include "QtTranslation.h"
#include "Window1.h"

#include <QAction>
#include <QIcon>
#include <QStringList>

#include <algorithm>
#include <memory>

// The pictures are compiled into a static library: register them before first use.
static void initialiseResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace StartUp {

namespace {

// Items are found by name only: a renamed item simply has no handler.
void bindMenuItem(const char* name, bool (App::*handler)())
{
    App* app = App::instance();
    const auto items = MainMenuBar::instance()->findChildren<QAction*>(QLatin1String(name));
    for (QAction* item : items) {
        QObject::connect(item, &QAction::triggered, app, [app, handler] { (app->*handler)(); });
    }
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/kestrane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace

QString OrganizationDomain(const QString& bundleIdentifier)
{
    QStringList labels = bundleIdentifier.split(u'.');
    labels.removeLast(); // the application's own name
    std::reverse(labels.begin(), labels.end());
    return labels.join(u'.');
}

App* _EarlyStartup(int& argc, char** argv)
{
    // High-resolution displays and the dark appearance are on by default in
    // Qt 6, and the application declares no file types.
    App* app = _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
    return app;
}

App* _NewAppInstance(int& argc, char** argv)
{
    auto* app = new App(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrane"));
    // macOS keeps the settings in the user-defaults domain Qt derives from this one: the bundle's.
    QCoreApplication::setOrganizationDomain(OrganizationDomain(QStringLiteral(KESTRANE_BUNDLE_ID)));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRANE_VERSION));
    // Desktops match the windows to the installed kestrane.desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrane"));
    initialiseResources();
    QApplication::setWindowIcon(applicationIcon());
    QtTranslation::installFrench();
    // Parentless, it is the application's menu bar (macOS) until the main window shows it.
    MainMenuBar::instance();
    return app;
}

void _ApplicationAddMenuHandlers()
{
    bindMenuItem("mnuAbout", &App::_mnuAbout_Action);
    bindMenuItem("mnuCheckUpdate", &App::_mnuCheckUpdate_Action);
    bindMenuItem("mnuDonate", &App::_mnuDonate_Action);
}

void _InitialiseFramework(const std::function<void()>& lateStartup)
{
    // The launch's login and the main window's opening are one action: a password
    // the router refused at launch and the user did not replace is not sent again
    // by each call of the opening.
    const ModuleLivebox::Action action;
    // The Opening handler runs to its end, dialogs included, before any window exists.
    App::instance()->Event_Opening();
    lateStartup();
}

void _LateStartup()
{
    _MakeDefaultView();
}

void _MakeDefaultView()
{
    Window1* window = Window1::instance();
    window->setMenuBar(MainMenuBar::instance());
    window->show();
}

int _Main(int& argc, char** argv)
{
    const std::unique_ptr<App> app(_EarlyStartup(argc, argv));
    _InitialiseFramework(&_LateStartup);
    const int exitCode = App::exec();
    Window1::destroyInstance();
    return exitCode;
}

} // namespace StartUp
