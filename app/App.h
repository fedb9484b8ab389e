#pragma once

// The application object: version data, the Opening handler that sets up the
// router session, and the handlers of the three application-menu items.

#include "Extras.h"
#include "KestraneConfig.h"

#include <QApplication>

class App final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(App)

public:
    // Version data, fixed at build time and only read afterwards.
    enum class Stage { Development, Alpha, Beta, Final };
    static constexpr int MajorVersion = KESTRANE_VERSION_MAJOR;
    static constexpr int MinorVersion = KESTRANE_VERSION_MINOR;
    static constexpr int BugVersion = KESTRANE_VERSION_BUG;
    static constexpr int NonReleaseVersion = 0;
    static constexpr Stage StageCode = Stage::Final;
    static constexpr const char* ShortVersion = KESTRANE_VERSION_SHORT;

    App(int& argc, char** argv);
    ~App() override;

    // The one application object, or null when the running application is not an App.
    static App* instance();

    // The Opening event: sets up the router session before the main window exists.
    void Event_Opening();

    // Application-menu handlers, bound by item name at start-up.
    bool _mnuAbout_Action();
    bool _mnuCheckUpdate_Action();
    bool _mnuDonate_Action();

    bool CheckUpdate(Extras::UpdateError& error);
};
