#pragma once

// The application's one menu bar: File, Edit, Window and Help. Built once and
// shared by the application and the main window; the three application items
// get their handlers by name at start-up.

#include <QMenuBar>

class MainMenuBar final : public QMenuBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainMenuBar)

public:
    // The one menu bar, created and built on the first call.
    static MainMenuBar* instance();
    // Deletes it when it still exists (at the end of the application).
    static void destroyInstance();

private:
    MainMenuBar();
    ~MainMenuBar() override;

    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // Window
    void Untitled3(); // Help
};
