// Appareils tab: the devices list's context menu and the device actions.
#include "Confirmation.h"
#include "Desktop.h"
#include "DeviceList.h"
#include "DeviceRow.h"
#include "Window1.h"
#include "WndRenommer.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <string>
#include <utility>

// Fills the Appareils list from the router and runs the device actions chosen from its context
// menu. FillDevices wires the menu to right clicks, mouse filters and the keyboard, then hands the
// router's device array to DeviceList. The menu builds its entries from the clicked row's record;
// once it has closed, the chosen entry's tag dispatches to rename, forget or block. Each action
// reads the selected row, runs its router call under Desktop::whileBusy, and changes the row only
// on success; a failure shows a box with the router's last error and leaves the row as it was.
void Window1::FillDevices()
{
    // The context menu is wired on the first fill, which the window's opening makes.
    lstAppareils->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt::UniqueConnection keeps later fills from connecting the slot again, which would open the
    // menu once more per click.
    connect(lstAppareils, &QWidget::customContextMenuRequested, this, &Window1::lstAppareils_ConstructContextualMenu,
            Qt::UniqueConnection);
    const auto openMenu = [this](const QPoint& position) { lstAppareils_ConstructContextualMenu(position); };
    DeviceList::InstallMouseFilters(lstAppareils, openMenu);
    DeviceList::InstallKeyboardMenu(lstAppareils, openMenu);

    ModuleLivebox::Reply devices = ModuleLivebox::GetDevices();
    // A missing reply or anything other than a JSON array counts as a failure, and the list keeps
    // the rows of the previous fill.
    if (!devices || !devices->is_array()) {
        Desktop::showMessageBox(QStringLiteral("Impossible de rafraîchir la liste : ")
                                + QString::fromStdString(ModuleLivebox::LastError())
                                + QStringLiteral("\n\nRéessayez dans quelques secondes."));
        return;
    }

    DeviceList::Fill(lstAppareils, std::move(devices));
}

void Window1::lstAppareils_ConstructContextualMenu(const QPoint& position)
{
    QTreeWidgetItem* item = lstAppareils->itemAt(position);
    const DeviceRow* row = DeviceRow::From(item);
    // A click on empty space, or on an item that DeviceRow::From does not map to a row, opens no
    // menu.
    if (row == nullptr) {
        return;
    }
    // The actions read the selection, not the click position, so the clicked row is made current
    // before any entry can be chosen.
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
    // Forgetting is offered only for a device that DeviceList does not report as active.
    add(QStringLiteral("Oublier…"), QStringLiteral("oublier"), !DeviceList::DeviceIsActive(device));
    menu.addSeparator();
    // Both entries carry the tag "bloquer"; BloquerAppareil reads the record's blocked tag again
    // to decide which way to go.
    if (DeviceList::DeviceHasTag(device, DeviceList::kBlockedTag)) {
        add(QStringLiteral("Débloquer l'accès Internet"), QStringLiteral("bloquer"), true);
    } else {
        // Blocking is greyed out for a device where DeviceList::EstCeMac holds.
        add(QStringLiteral("Bloquer l'accès Internet…"), QStringLiteral("bloquer"), !DeviceList::EstCeMac(device));
    }

    // The flows run once the menu has closed, not inside its event loop.
    const QAction* chosen = menu.exec(lstAppareils->viewport()->mapToGlobal(position));
    // exec returns null when the menu is dismissed without a choice.
    if (chosen != nullptr) {
        lstAppareils_ContextualMenuItemSelected(chosen->data().toString());
    }
}

void Window1::lstAppareils_ContextualMenuItemSelected(const QString& tag)
{
    // Tags match without regard to case, and an unknown tag does nothing.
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
    // Only the first selected item counts, and nothing selected gives null, as does an item that
    // is not a device row.
    return selected.isEmpty() ? nullptr : DeviceRow::From(selected.first());
}

QString WithLastError(const QString& sentence)
{
    return sentence + QStringLiteral("\n\n") + QString::fromStdString(ModuleLivebox::LastError());
}

} // namespace

void Window1::RenommerAppareil()
{
    const ModuleLivebox::Action action;
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    const std::string key = DeviceList::DeviceKey(row->Record()).toStdString();
    // The name as the router sent it or as last renamed: the cell may show it cut.
    const QString shownName = row->WholeText(0);

    WndRenommer dialog;
    dialog.Afficher(shownName);
    // Cancelling, or a new name differing only in case (for example "tv" for "TV"), sends nothing
    // to the router.
    if (!dialog.Valide || dialog.NouveauNom.compare(shownName, Qt::CaseInsensitive) == 0) {
        return;
    }
    if (Desktop::whileBusy([&] { return ModuleLivebox::SetDeviceName(key, dialog.NouveauNom.toStdString()); })) {
        // The cell takes the new name only after the router has accepted it.
        row->setText(0, dialog.NouveauNom);
    } else {
        Desktop::showMessageBox(WithLastError(QStringLiteral("Impossible de renommer l'appareil.")));
    }
}

void Window1::OublierAppareil()
{
    const ModuleLivebox::Action action;
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    const std::string key = DeviceList::DeviceKey(row->Record()).toStdString();

    if (Confirmation::Ask(Desktop::Icon::Caution,
                          QStringLiteral("Oublier l'appareil « ") + row->WholeText(0) + QStringLiteral(" » ?"),
                          QStringLiteral("Il sera retiré de la liste de la Livebox, avec le nom que vous lui avez "
                                         "éventuellement donné.\n\nS'il se reconnecte plus tard, il réapparaîtra "
                                         "comme un nouvel appareil."),
                          QStringLiteral("Oublier"))
        != Desktop::Button::Action) {
        return;
    }
    if (Desktop::whileBusy([&] { return ModuleLivebox::DeleteDevice(key); })) {
        // Deleting the item also takes it out of the tree widget, so no refill is needed.
        delete row;
    } else {
        Desktop::showMessageBox(WithLastError(QStringLiteral("Impossible d'oublier l'appareil.")));
    }
}

void Window1::BloquerAppareil()
{
    const ModuleLivebox::Action action;
    DeviceRow* row = SelectedDevice(lstAppareils);
    if (row == nullptr) {
        return;
    }
    Json& device = row->Record();
    const std::string key = DeviceList::DeviceKey(device).toStdString();
    // The direction is read before the call: a blocked device is unblocked at once, while blocking
    // first asks for confirmation.
    const bool blocked = DeviceList::DeviceHasTag(device, DeviceList::kBlockedTag);

    bool done = false;
    if (blocked) {
        done = Desktop::whileBusy([&] { return ModuleLivebox::UnblockDevice(key); });
    } else {
        if (Confirmation::Ask(Desktop::Icon::Caution,
                              QStringLiteral("Bloquer l'accès Internet de « ") + row->WholeText(0)
                                  + QStringLiteral(" » ?"),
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
        Desktop::showMessageBox(
            WithLastError(QStringLiteral("Impossible de modifier l'accès Internet de l'appareil.")));
        return;
    }

    // The record's tag is flipped only after success, so the next menu offers the opposite entry
    // and column 1 shows the new state.
    DeviceList::SetDeviceBlocked(device, !blocked);
    row->setText(1, DeviceList::DeviceEtat(device));
}
