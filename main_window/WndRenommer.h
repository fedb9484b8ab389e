#pragma once

// The small modal dialog in which the user types a device's new name. Each rename
// creates one; the caller reads Valide and NouveauNom once Afficher has returned.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class WndRenommer final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WndRenommer)

public:
    WndRenommer();
    ~WndRenommer() override;
    // Shows the window modally, with the normal pointer even in the middle of busy work.
    int exec() override;

    // Shows the dialog with the name in its field, wholly selected, and returns once it has closed.
    void Afficher(const QString& name);

    bool Valide = false;
    QString NouveauNom;

    QLabel* lblInfo = nullptr;
    QLineEdit* txtNom = nullptr;
    QPushButton* btnValider = nullptr;
    QPushButton* btnAnnuler = nullptr;

private:
    void txtNom_TextChanged();
    void btnValider_Pressed();
    void btnAnnuler_Pressed();
};
