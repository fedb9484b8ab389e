#pragma once

// Asks for the router's administrator password, logs in with it and stores or
// forgets it as the user chooses. Closes once a session exists, or on cancel.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class WndPassword final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WndPassword)

public:
    WndPassword();
    ~WndPassword() override;
    // Shows the window modally, with the normal pointer even in the middle of busy work.
    int exec() override;

    QLabel* lblTitre = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkMemoriser = nullptr;
    QCheckBox* chkAfficher = nullptr;
    QPushButton* btnAnnuler = nullptr;
    QPushButton* btnValider = nullptr;

private:
    void chkAfficher_ValueChanged();
    void btnAnnuler_Pressed();
    void btnValider_Pressed();
    void TerminerConnexion(const QString& password);
};
