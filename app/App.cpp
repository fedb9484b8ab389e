#include "App.h"

#include "Desktop.h"
#include "MainMenuBar.h"
#include "ModuleLivebox.h"
#include "WndAdresse.h"
#include "WndPassword.h"

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
{}

App::~App()
{
    // The menu bar outlives every window but not the application.
    MainMenuBar::destroyInstance();
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

void App::Event_Opening()
{
    ModuleLivebox::LoadURLFromPrefs();

    // Nothing stored, or stored on another machine: ask before any login.
    if (!ModuleLivebox::LoadPasswordFromPrefs()) {
        WndPassword().exec();
        return;
    }

    if (Desktop::whileBusy(&ModuleLivebox::Connect)) {
        return;
    }

    if (ModuleLivebox::LastErrorIsAuth()) {
        WndPassword().exec();
        return;
    }

    // Unreachable at the stored address and at the default gateway.
    WndAdresse adresse;
    adresse.exec();
    if (adresse.Connecte()) {
        return;
    }
    if (ModuleLivebox::LastErrorIsAuth()) {
        WndPassword().exec();
    }
}

bool App::_mnuAbout_Action()
{
    return Extras::MenuAbout();
}

bool App::_mnuCheckUpdate_Action()
{
    return Extras::MenuCheckUpdate();
}

bool App::_mnuDonate_Action()
{
    return Extras::MenuDonate();
}

bool App::CheckUpdate(Extras::UpdateError& error)
{
    return Extras::CheckUpdate(error);
}
