/*
 * Dialog asking for the router's address after a failed login. On its first show it fills the
 * field with the address in use and selects it, and Valider is enabled only while the field holds
 * non-blank text. Valider puts the typed address in memory and logs in again: a success saves the
 * address in use to the preferences, sets the Connecte flag and accepts; an authentication refusal
 * also saves the address but rejects, leaving the password prompt to the caller; any other failure
 * shows the error and keeps the dialog open.
 */
#include "WndAdresse.h"

#include "Desktop.h"
#include "DialogSupport.h"
#include "ModuleLivebox.h"
#include "TextWrap.h"
#include "WindowLayout.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The router's customary LAN addresses: its default host name, the short one,
// and its default IP address.
QString aide()
{
    // The module's default URL comes first, then the two fixed alternatives.
    return QStringLiteral("Si elle est momentanément indisponible, patientez puis réessayez. "
                          "Sinon, essayez l’une de ces adresses : ")
           + QString::fromUtf8(ModuleLivebox::kDefaultURL) + QStringLiteral(", http://livebox/ ou http://192.168.1.1/");
}

} // namespace

// No close button: the dialog ends through "Valider" or "Annuler" (Escape).
WndAdresse::WndAdresse()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WndAdresse"));
    setWindowTitle(QStringLiteral("Adresse de la Livebox"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(450, 200);

    lblTitre = new QLabel(QStringLiteral("Impossible de joindre la Livebox."), this);
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    lblTitre->setTextFormat(Qt::PlainText);
    // Starts from the label's current font, so only the weight changes.
    lblTitre_Opening();

    lblAide = new QLabel(this);
    lblAide->setObjectName(QStringLiteral("lblAide"));
    lblAide->setTextFormat(Qt::PlainText);
    TextWrap::setWrappedText(lblAide, aide());

    lblAdresse = new QLabel(QStringLiteral("Adresse :"), this);
    lblAdresse->setObjectName(QStringLiteral("lblAdresse"));
    lblAdresse->setTextFormat(Qt::PlainText);

    txtAdresse = new QLineEdit(this);
    txtAdresse->setObjectName(QStringLiteral("txtAdresse"));
    lblAdresse->setBuddy(txtAdresse);

    // The row's buttons are kept in the public fields so the handlers below can reach them.
    const WindowLayout::ValidationRow buttons = WindowLayout::makeValidationRow(this);
    btnAnnuler = buttons.btnAnnuler;
    btnValider = buttons.btnValider;

    auto* field = new QHBoxLayout;
    field->addWidget(lblAdresse);
    field->addWidget(txtAdresse, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitre);
    layout->addWidget(lblAide);
    layout->addLayout(field);
    layout->addStretch();
    layout->addLayout(buttons.layout);

    setTabOrder(txtAdresse, btnValider);
    setTabOrder(btnValider, btnAnnuler);
    // Requested before the dialog shows; it takes effect when the dialog appears.
    txtAdresse->setFocus();

    connect(txtAdresse, &QLineEdit::textChanged, this, &WndAdresse::txtAdresse_TextChanged);
    connect(btnValider, &QPushButton::clicked, this, &WndAdresse::btnValider_Pressed);
    connect(btnAnnuler, &QPushButton::clicked, this, &WndAdresse::btnAnnuler_Pressed);

    WindowLayout::centreOnMainScreen(this);
}

WndAdresse::~WndAdresse() = default;

int WndAdresse::exec()
{
    // The guard lives through the whole modal loop, so the normal pointer lasts until the dialog
    // closes.
    const Desktop::NormalPointer pointer;
    return QDialog::exec();
}

void WndAdresse::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; mOpened lets Event_Opening run once, so showing the dialog
    // again does not overwrite what the user typed.
    if (!mOpened) {
        mOpened = true;
        Event_Opening();
    }
}

void WndAdresse::Event_Opening()
{
    // Read at first show, not in the constructor, so the address shown is the one in use when the
    // dialog opens.
    txtAdresse->setText(QString::fromStdString(ModuleLivebox::CurrentURL()));
    // Selecting the whole text lets typing replace it at once.
    txtAdresse->selectAll();
}

void WndAdresse::lblTitre_Opening()
{
    QFont bold = lblTitre->font();
    bold.setBold(true);
    lblTitre->setFont(bold);
}

void WndAdresse::txtAdresse_TextChanged()
{
    // Trimmed first, so a field of spaces alone, such as "   ", disables Valider.
    btnValider->setEnabled(!txtAdresse->text().trimmed().isEmpty());
}

void WndAdresse::btnValider_Pressed()
{
    // The text goes to memory untrimmed; only the button check trims.
    ModuleLivebox::SetURLInMemory(txtAdresse->text().toStdString());
    const bool connected = DialogSupport::Reconnect();

    // The current address may be the default gateway's by now.
    if (connected) {
        ModuleLivebox::SaveURLToPrefs(ModuleLivebox::CurrentURL());
        // Only this path sets mConnecte, so Connecte stays false after any reject.
        mConnecte = true;
        accept();
        return;
    }
    if (ModuleLivebox::LastErrorIsAuth()) {
        // A router answered there; the opener asks for the password.
        ModuleLivebox::SaveURLToPrefs(ModuleLivebox::CurrentURL());
        // Connecte is still false here; the caller checks LastErrorIsAuth to decide whether to
        // open the password dialog.
        reject();
        return;
    }
    // The dialog stays open so the user can edit the address and retry.
    Desktop::showMessageBox(QStringLiteral("La Livebox est toujours injoignable à cette adresse : ")
                            + QString::fromStdString(ModuleLivebox::LastError()));
}

void WndAdresse::btnAnnuler_Pressed()
{
    reject();
}
