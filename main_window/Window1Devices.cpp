// Appareils tab: the devices list and the device actions.
#include "Confirmation.h"
#include "Desktop.h"
#include "DeviceRow.h"
#include "JsonRead.h"
#include "ListHelper.h"
#include "NetworkInterfaces.h"
#include "Window1.h"
#include "WndRenommer.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>

using namespace JsonRead;

namespace {

const QString kBlockedTag = QStringLiteral("wan-blocked");

// The devices list's help text promises Ctrl-click on every system; macOS turns
// it into a context-menu request on its own, the others need this filter.
class CtrlClickMenu final : public QObject {
    Q_OBJECT

public:
    CtrlClickMenu(QObject* parent, std::function<void(const QPoint&)> open)
        : QObject(parent)
        , mOpen(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
                mOpen(mouse->position().toPoint());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QPoint&)> mOpen;
};

QString DeviceText(const Window1::Json& device, const char* key)
{
    return TextOrEmpty(&device, key);
}

bool DeviceActive(const Window1::Json& device)
{
    return Boolean(&device, "Active").value_or(false);
}

QString NormalisedMac(QString mac)
{
    return mac.remove(QLatin1Char(':')).remove(QLatin1Char('-')).toUpper();
}

} // namespace

void Window1::FillDevices()
{
    // The context menu is wired on the first fill, which the window's opening makes.
    lstAppareils->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstAppareils, &QWidget::customContextMenuRequested, this, &Window1::lstAppareils_ConstructContextualMenu,
            Qt::UniqueConnection);
#ifndef Q_OS_MACOS
    if (lstAppareils->viewport()->findChild<CtrlClickMenu*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        auto* filter = new CtrlClickMenu(lstAppareils->viewport(),
                                         [this](const QPoint& position) { lstAppareils_ConstructContextualMenu(position); });
        lstAppareils->viewport()->installEventFilter(filter);
    }
#endif

    const ModuleLivebox::Reply devices = ModuleLivebox::GetDevices();
    if (!devices || !devices->is_array()) {
        Desktop::showMessageBox(QStringLiteral("Impossible de rafraîchir la liste : ")
                                + QString::fromStdString(ModuleLivebox::LastError())
                                + QStringLiteral("\n\nRéessayez dans quelques secondes."));
        return;
    }

    lstAppareils->clear();
    ListHelper::SetHeaders(lstAppareils, {QStringLiteral("Nom"), QStringLiteral("État"), QStringLiteral("Connexion"),
                                          QStringLiteral("Adresse IP"), QStringLiteral("Adresse MAC"),
                                          QStringLiteral("Dernière connexion")});
    ListHelper::SetColumnWidths(lstAppareils, QStringLiteral("160,80,95,100,125,*"));

    for (const bool activePass : {true, false}) {
        for (const Json& device : *devices) {
            // A record that is no object has nothing to show; the others still get their rows.
            if (!device.is_object() || DeviceActive(device) != activePass) {
                continue;
            }
            const QStringList cells{DeviceText(device, "Name"), DeviceEtat(device),      DeviceConnexion(device),
                                    DeviceIP(device),           DeviceText(device, "Key"), DeviceDerniereConnexion(device)};
            lstAppareils->addTopLevelItem(new DeviceRow(cells, device));
        }
    }
}

bool Window1::DeviceHasTag(const Json& device, const QString& word)
{
    const QString tags = QLatin1Char(' ') + DeviceText(device, "Tags") + QLatin1Char(' ');
    return tags.contains(QLatin1Char(' ') + word + QLatin1Char(' '), Qt::CaseInsensitive);
}

QString Window1::DeviceEtat(const Json& device)
{
    if (DeviceHasTag(device, kBlockedTag)) {
        return QStringLiteral("Bloqué");
    }
    return DeviceActive(device) ? QStringLiteral("Connecté") : QStringLiteral("Déconnecté");
}

QString Window1::DeviceConnexion(const Json& device)
{
    if (DeviceHasTag(device, QStringLiteral("wifi"))) {
        QString band = DeviceText(device, "OperatingFrequencyBand");
        if (band.isEmpty()) {
            return QStringLiteral("Wi-Fi");
        }
        band.replace(QLatin1String("GHz"), QLatin1String(" GHz")).replace(QLatin1Char('.'), QLatin1Char(','));
        return QStringLiteral("Wi-Fi ") + band;
    }
    if (DeviceHasTag(device, QStringLiteral("eth"))) {
        return QStringLiteral("Ethernet");
    }
    return QString();
}

QString Window1::DeviceIP(const Json& device)
{
    const QString address = DeviceText(device, "IPAddress");
    if (!address.isEmpty() && address.contains(QLatin1Char('.'))) {
        return address;
    }
    if (const Json* addresses = Member(&device, "IPv4Address"); addresses != nullptr && addresses->is_array()) {
        return addresses->empty() ? QString() : TextOrEmpty(&addresses->front(), "Address");
    }
    return QString();
}

QString Window1::DeviceDerniereConnexion(const Json& device)
{
    const QString lastConnection = DeviceText(device, "LastConnection");
    if (lastConnection.isEmpty() || lastConnection.startsWith(QLatin1String("0001"))) {
        return QString();
    }
    const QString local = FormatDateISO(lastConnection);
    // dd/mm/yyyy à hh:mm:ss loses its seconds; any other form is shown whole.
    return local.size() == 21 ? local.left(18) : local;
}

bool Window1::EstCeMac(const Json& device)
{
    const QString address = DeviceText(device, "IPAddress");
    const QString key = NormalisedMac(DeviceText(device, "Key"));
    const QList<Platform::NetworkInterface> interfaces = Platform::NetworkInterfaces();
    for (const Platform::NetworkInterface& interface : interfaces) {
        if (!address.isEmpty() && address.compare(interface.ipAddress, Qt::CaseInsensitive) == 0) {
            return true;
        }
        const QString mac = NormalisedMac(interface.macAddress);
        if (!mac.isEmpty() && mac.compare(key, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void Window1::lstAppareils_ConstructContextualMenu(const QPoint& position)
{
    QTreeWidgetItem* item = lstAppareils->itemAt(position);
    const DeviceRow* row = DeviceRow::From(item);
    if (row == nullptr) {
        return;
    }
    lstAppareils->setCurrentItem(item);

    QMenu menu(lstAppareils);
    menu.setObjectName(QStringLiteral("mnuAppareil"));
    const auto add = [&menu](const QString& caption, const QString& tag, bool enabled) {
        QAction* action = menu.addAction(caption);
        action->setData(tag);
        action->setEnabled(enabled);
    };
    const Json& device = row->Record();
    add(QStringLiteral("Renommer…"), QStringLiteral("renommer"), true);
    add(QStringLiteral("Oublier…"), QStringLiteral("oublier"), !DeviceActive(device));
    menu.addSeparator();
    if (DeviceHasTag(device, kBlockedTag)) {
        add(QStringLiteral("Débloquer l'accès Internet"), QStringLiteral("bloquer"), true);
    } else {
        add(QStringLiteral("Bloquer l'accès Internet…"), QStringLiteral("bloquer"), !EstCeMac(device));
    }

    // The flows run once the menu has closed, not inside its event loop.
    const QAction* chosen = menu.exec(lstAppareils->viewport()->mapToGlobal(position));
    if (chosen != nullptr) {
        lstAppareils_ContextualMenuItemSelected(chosen->data().toString());
    }
}

void Window1::lstAppareils_ContextualMenuItemSelected(const QString& tag)
{
    if (tag.compare(QLatin1String("renommer"), Qt::CaseInsensitive) == 0) {
        RenommerAppareil();
    } else if (tag.compare(QLatin1String("oublier"), Qt::CaseInsensitive) == 0) {
        OublierAppareil();
    } else if (tag.compare(QLatin1String("bloquer"), Qt::CaseInsensitive) == 0) {
        BloquerAppareil();
    }
}

namespace {

DeviceRow* SelectedDevice(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : DeviceRow::From(selected.first());
}

QString WithLastError(const QString& sentence)
{
    return sentence + QStringLiteral("\n\n") + QString::fromStdString(ModuleLivebox::LastError());
}

} // namespace

void Window1::RenommerAppareil()
{
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    const std::string key = DeviceText(row->Record(), "Key").toStdString();
    const QString shownName = row->text(0);

    WndRenommer dialog;
    dialog.Afficher(shownName);
    if (!dialog.Valide || dialog.NouveauNom.compare(shownName, Qt::CaseInsensitive) == 0) {
        return;
    }
    if (Desktop::whileBusy([&] { return ModuleLivebox::SetDeviceName(key, dialog.NouveauNom.toStdString()); })) {
        row->setText(0, dialog.NouveauNom);
    } else {
        Desktop::showMessageBox(WithLastError(QStringLiteral("Impossible de renommer l'appareil.")));
    }
}

void Window1::OublierAppareil()
{
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    const std::string key = DeviceText(row->Record(), "Key").toStdString();

    if (Confirmation::Ask(Desktop::Icon::Caution,
                          QStringLiteral("Oublier l'appareil « ") + row->text(0) + QStringLiteral(" » ?"),
                          QStringLiteral("Il sera retiré de la liste de la Livebox, avec le nom que vous lui avez "
                                         "éventuellement donné.\n\nS'il se reconnecte plus tard, il réapparaîtra "
                                         "comme un nouvel appareil."),
                          QStringLiteral("Oublier"))
        != Desktop::Button::Action) {
        return;
    }
    if (Desktop::whileBusy([&] { return ModuleLivebox::DeleteDevice(key); })) {
        delete row;
    } else {
        Desktop::showMessageBox(WithLastError(QStringLiteral("Impossible d'oublier l'appareil.")));
    }
}

void Window1::BloquerAppareil()
{
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    Json& device = row->Record();
    const std::string key = DeviceText(device, "Key").toStdString();
    const bool blocked = DeviceHasTag(device, kBlockedTag);

    bool done = false;
    if (blocked) {
        done = Desktop::whileBusy([&] { return ModuleLivebox::UnblockDevice(key); });
    } else {
        if (Confirmation::Ask(Desktop::Icon::Caution,
                              QStringLiteral("Bloquer l'accès Internet de « ") + row->text(0) + QStringLiteral(" » ?"),
                              QStringLiteral("L'appareil ne pourra plus accéder à Internet, mais restera joignable "
                                             "sur votre réseau local.\n\nVous pourrez le débloquer à tout moment "
                                             "depuis ce même menu."),
                              QStringLiteral("Bloquer"))
            != Desktop::Button::Action) {
            return;
        }
        done = Desktop::whileBusy([&] { return ModuleLivebox::BlockDevice(key); });
    }
    if (!done) {
        Desktop::showMessageBox(WithLastError(QStringLiteral("Impossible de modifier l'accès Internet de l'appareil.")));
        return;
    }

    QString tags = DeviceText(device, "Tags");
    if (blocked) {
        // Every occurrence, whatever its case: DeviceHasTag finds the word in any case.
        tags = QLatin1Char(' ') + tags + QLatin1Char(' ');
        const QString word = QLatin1Char(' ') + kBlockedTag + QLatin1Char(' ');
        while (tags.contains(word, Qt::CaseInsensitive)) {
            tags.replace(word, QStringLiteral(" "), Qt::CaseInsensitive);
        }
        tags = tags.trimmed();
    } else {
        tags += QLatin1Char(' ') + kBlockedTag;
    }
    device["Tags"] = tags.toStdString();
    row->setText(1, DeviceEtat(device));
}

#include "Window1Devices.moc"
