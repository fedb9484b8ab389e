/*
 * Dialog asking for the router's administrator password; unlike the address dialog it keeps a
 * close button. Valider trims the input, refuses it when empty, puts it in memory and logs in
 * again. On success the password is saved or cleared according to chkMemoriser before accepting.
 * On a refusal the error is shown and the dialog stays open. When the router is unreachable the
 * address dialog opens, and if it logs in, the password is finished the same way. Cancel or close
 * only rejects, leaving the last tried password in memory.
 */
#include "WndPassword.h"

#include "Desktop.h"
#include "DialogSupport.h"
#include "ModuleLivebox.h"
#include "WindowLayout.h"
#include "WndAdresse.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

WndPassword::WndPassword()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WndPassword"));
    setWindowTitle(QStringLiteral("Connexion à la Livebox"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(450, 159);

    lblTitre = new QLabel(QStringLiteral("Veuillez saisir le mot de passe administrateur de votre Livebox :"), this);
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    lblTitre->setTextFormat(Qt::PlainText);

    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblTitre->setBuddy(txtPassword);

    chkMemoriser = new QCheckBox(QStringLiteral("Mémoriser le mot de passe"), this);
    chkMemoriser->setObjectName(QStringLiteral("chkMemoriser"));

    chkAfficher = new QCheckBox(QStringLiteral("Afficher le mot de passe"), this);
    chkAfficher->setObjectName(QStringLiteral("chkAfficher"));

    // chkAfficher is handed to the button row, which is why the column layout below does not add
    // it.
    const WindowLayout::ValidationRow buttons = WindowLayout::makeValidationRow(this, chkAfficher);
    btnAnnuler = buttons.btnAnnuler;
    btnValider = buttons.btnValider;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitre);
    layout->addWidget(txtPassword);
    layout->addWidget(chkMemoriser);
    layout->addStretch();
    layout->addLayout(buttons.layout);

    setTabOrder(txtPassword, chkMemoriser);
    setTabOrder(chkMemoriser, chkAfficher);
    setTabOrder(chkAfficher, btnValider);
    setTabOrder(btnValider, btnAnnuler);
    txtPassword->setFocus();

    connect(chkAfficher, &QCheckBox::toggled, this, &WndPassword::chkAfficher_ValueChanged);
    connect(btnAnnuler, &QPushButton::clicked, this, &WndPassword::btnAnnuler_Pressed);
    connect(btnValider, &QPushButton::clicked, this, &WndPassword::btnValider_Pressed);

    WindowLayout::centreOnMainScreen(this);
}

WndPassword::~WndPassword() = default;

int WndPassword::exec()
{
    const Desktop::NormalPointer pointer;
    return QDialog::exec();
}

void WndPassword::chkAfficher_ValueChanged()
{
    // Reads the box's current state, so the field always matches the tick.
    txtPassword->setEchoMode(chkAfficher->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void WndPassword::btnAnnuler_Pressed()
{
    reject();
}

void WndPassword::btnValider_Pressed()
{
    // Trimmed, so outer spaces are never sent or saved: " abc " logs in as "abc".
    const QString password = txtPassword->text().trimmed();
    if (password.isEmpty()) {
        Desktop::showMessageBox(QStringLiteral("Veuillez saisir un mot de passe."));
        return;
    }

    // Must come before Reconnect, which logs in with the password held in memory.
    ModuleLivebox::SetPasswordInMemory(password.toStdString());
    if (DialogSupport::Reconnect()) {
        TerminerConnexion(password);
        return;
    }

    // Refused by the router: the dialog stays open so the user can retype.
    if (ModuleLivebox::LastErrorIsAuth()) {
        Desktop::showMessageBox(QStringLiteral("Connexion impossible : ")
                                + QString::fromStdString(ModuleLivebox::LastError())
                                + QStringLiteral("\n\nVeuillez vérifier le mot de passe."));
        return;
    }

    // Unreachable: ask for the address, then carry on with the same password.
    WndAdresse adresse;
    // The address dialog logs in by itself, using the password already in memory.
    adresse.exec();
    // A session exists at the new address, so the password is finished exactly as after a direct
    // success.
    if (adresse.Connecte()) {
        TerminerConnexion(password);
    } else if (ModuleLivebox::LastErrorIsAuth()) {
        Desktop::showMessageBox(QStringLiteral("La Livebox a été trouvée, mais elle refuse ce mot de passe.\n\n"
                                               "Veuillez vérifier le mot de passe."));
    }
}

void WndPassword::TerminerConnexion(const QString& password)
{
    // An unticked box clears the stored password, so one saved earlier is forgotten.
    if (chkMemoriser->isChecked()) {
        ModuleLivebox::SavePasswordToPrefs(password.toStdString());
    } else {
        ModuleLivebox::ClearStoredPassword();
    }
    accept();
}
