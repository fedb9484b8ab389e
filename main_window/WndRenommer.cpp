/*
 * Builds the modal rename dialog and wires its field and two buttons. Afficher puts the current
 * name in the field, sets the Valider button to match it and runs the dialog modally. Valider is
 * enabled only while the trimmed text is non-empty. Valider stores the trimmed name in NouveauNom,
 * sets Valide and accepts. Annuler or closing the window rejects and leaves Valide false, so
 * callers read both fields after Afficher returns.
 */
#include "WndRenommer.h"

#include "Desktop.h"
#include "WindowLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

WndRenommer::WndRenommer()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WndRenommer"));
    setWindowTitle(QStringLiteral("Renommer l’appareil"));
    setModal(true);
    setFixedSize(400, 130);

    lblInfo = new QLabel(QStringLiteral("Nouveau nom de l’appareil :"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    txtNom = new QLineEdit(this);
    txtNom->setObjectName(QStringLiteral("txtNom"));
    // The buddy links the label to the field for keyboard and accessibility use.
    lblInfo->setBuddy(txtNom);
    txtNom->setAccessibleName(QStringLiteral("Nouveau nom de l’appareil"));

    const WindowLayout::ValidationRow buttons = WindowLayout::makeValidationRow(this);
    btnAnnuler = buttons.btnAnnuler;
    btnValider = buttons.btnValider;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(txtNom);
    layout->addStretch(1);
    layout->addLayout(buttons.layout);

    setTabOrder(txtNom, btnValider);
    setTabOrder(btnValider, btnAnnuler);

    connect(txtNom, &QLineEdit::textChanged, this, &WndRenommer::txtNom_TextChanged);
    connect(btnValider, &QPushButton::clicked, this, &WndRenommer::btnValider_Pressed);
    connect(btnAnnuler, &QPushButton::clicked, this, &WndRenommer::btnAnnuler_Pressed);
}

WndRenommer::~WndRenommer() = default;

int WndRenommer::exec()
{
    // Lifts any busy cursor while the dialog waits for the user, and puts it back on return.
    const Desktop::NormalPointer pointer;
    return QDialog::exec();
}

void WndRenommer::Afficher(const QString& name)
{
    txtNom->setText(name);
    // Must come after setText: a name equal to the field's current text emits no textChanged.
    txtNom_TextChanged(); // an unchanged text emits nothing: set the button in every case
    txtNom->selectAll();
    txtNom->setFocus();
    WindowLayout::centreOnMainScreen(this);
    exec();
}

void WndRenommer::txtNom_TextChanged()
{
    btnValider->setEnabled(!txtNom->text().trimmed().isEmpty());
}

void WndRenommer::btnValider_Pressed()
{
    // Leading and trailing spaces go: "  Salon " is stored as "Salon".
    NouveauNom = txtNom->text().trimmed();
    Valide = true;
    accept();
}

void WndRenommer::btnAnnuler_Pressed()
{
    reject();
}
