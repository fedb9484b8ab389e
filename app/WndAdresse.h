#pragma once

// Asks for the router's address when the router cannot be reached, logs in
// there and stores the address when a router answers. Connecte tells whether a
// session exists once it has closed.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class WndAdresse final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WndAdresse)
    Q_PROPERTY(bool Connecte READ Connecte)

public:
    WndAdresse();
    ~WndAdresse() override;
    // Shows the window modally, with the normal pointer even in the middle of busy work.
    int exec() override;

    // True only when a login at the confirmed address has succeeded.
    bool Connecte() const { return mConnecte; }

    QLabel* lblTitre = nullptr;
    QLabel* lblAide = nullptr;
    QLabel* lblAdresse = nullptr;
    QLineEdit* txtAdresse = nullptr;
    QPushButton* btnAnnuler = nullptr;
    QPushButton* btnValider = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Event_Opening();
    void lblTitre_Opening();
    void txtAdresse_TextChanged();
    void btnValider_Pressed();
    void btnAnnuler_Pressed();

    bool mConnecte = false;
    bool mOpened = false;
};
