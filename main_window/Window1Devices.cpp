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
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QtMath>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using namespace JsonRead;

namespace {

const QString kBlockedTag = QStringLiteral("wan-blocked");

// The devices list's help text promises Ctrl-click on every system; macOS turns
// it into a context-menu request on its own, the others need this filter.
class CtrlClickMenu final : public QObject {
    Q_OBJECT

public:
    CtrlClickMenu(QObject* parent, std::function<void(const QPoint&)> open)
        : QObject(parent),
          mOpen(std::move(open))
    {}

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

// A right press on no row would clear the selection before the context-menu
// request, which opens nothing there: the selection stays where it was.
class KeepSelectionOnEmptyRightPress final : public QObject {
    Q_OBJECT

public:
    explicit KeepSelectionOnEmptyRightPress(QAbstractItemView* list)
        : QObject(list->viewport()),
          mList(list)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && !mList->indexAt(mouse->position().toPoint()).isValid()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* mList;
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

// The widest of many texts without laying each one out: the sum of the
// characters' advances (each character measured once) ranks them, and only the
// few that rank highest are measured whole.
class WidestText final {
public:
    explicit WidestText(const QFontMetricsF& metrics)
        : mMetrics(metrics)
    {}

    void add(const QString& text)
    {
        const qreal estimate = estimateOf(text);
        if (mTop.size() == kKept && estimate <= mTop.back().first) {
            return;
        }
        const auto place =
            std::find_if(mTop.begin(), mTop.end(), [estimate](const auto& entry) { return estimate > entry.first; });
        mTop.insert(place, {estimate, text});
        if (mTop.size() > kKept) {
            mTop.pop_back();
        }
    }

    int width() const
    {
        qreal widest = mTop.empty() ? 0 : mTop.front().first;
        for (const auto& entry : mTop) {
            widest = qMax(widest, mMetrics.horizontalAdvance(entry.second));
        }
        return qCeil(widest);
    }

private:
    static constexpr std::size_t kKept = 8;

    static std::array<qreal, 256> filled(qreal value)
    {
        std::array<qreal, 256> advances;
        advances.fill(value);
        return advances;
    }

    qreal estimateOf(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < mLatin1.size()) {
                qreal& advance = mLatin1[code];
                if (advance < 0) {
                    advance = mMetrics.horizontalAdvance(c);
                }
                sum += advance;
                continue;
            }
            auto found = mOthers.constFind(code);
            if (found == mOthers.constEnd()) {
                found = mOthers.insert(code, mMetrics.horizontalAdvance(c));
            }
            sum += found.value();
        }
        return sum;
    }

    QFontMetricsF mMetrics;
    std::array<qreal, 256> mLatin1 = filled(-1);
    QHash<char16_t, qreal> mOthers;
    std::vector<std::pair<qreal, QString>> mTop;
};

} // namespace

void Window1::FillDevices()
{
    // The context menu is wired on the first fill, which the window's opening makes.
    lstAppareils->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstAppareils, &QWidget::customContextMenuRequested, this, &Window1::lstAppareils_ConstructContextualMenu,
            Qt::UniqueConnection);
    if (lstAppareils->viewport()->findChild<KeepSelectionOnEmptyRightPress*>(QString(), Qt::FindDirectChildrenOnly)
        == nullptr) {
        lstAppareils->viewport()->installEventFilter(new KeepSelectionOnEmptyRightPress(lstAppareils));
    }
#ifndef Q_OS_MACOS
    if (lstAppareils->viewport()->findChild<CtrlClickMenu*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        auto* filter = new CtrlClickMenu(lstAppareils->viewport(), [this](const QPoint& position) {
            lstAppareils_ConstructContextualMenu(position);
        });
        lstAppareils->viewport()->installEventFilter(filter);
    }
#endif

    ModuleLivebox::Reply devices = ModuleLivebox::GetDevices();
    if (!devices || !devices->is_array()) {
        Desktop::showMessageBox(QStringLiteral("Impossible de rafraîchir la liste : ")
                                + QString::fromStdString(ModuleLivebox::LastError())
                                + QStringLiteral("\n\nRéessayez dans quelques secondes."));
        return;
    }

    fitDevicesColumns(FillDevicesList(lstAppareils, std::move(devices)));
}

QList<int> Window1::FillDevicesList(QTreeWidget* list, ModuleLivebox::Reply devices)
{
    list->clear();
    ListHelper::SetHeaders(list, {QStringLiteral("Nom"), QStringLiteral("État"), QStringLiteral("Connexion"),
                                  QStringLiteral("Adresse IP"), QStringLiteral("Adresse MAC"),
                                  QStringLiteral("Dernière connexion")});
    ListHelper::SetColumnWidths(list, QStringLiteral("160,80,95,100,125,*"));

    // The name column keeps its width and elides; the others are measured from
    // the cells as they are made, never read back from the rows.
    constexpr int kFirstFitted = 1;
    const int columns = list->columnCount();
    std::vector<WidestText> widest(columns, WidestText(QFontMetricsF(list->font())));
    LocalOffsets offsets;

    // The rows share the parsed list and point into it.
    const auto records = std::make_shared<ModuleLivebox::Reply>(std::move(devices));
    auto& array = (*records)->get_array();
    // A record that is no object has nothing to show; the others still get their rows,
    // the active ones first. Each record is looked at once.
    enum : char { kNoRow, kActive, kInactive };
    std::vector<char> kinds(array.size(), kNoRow);
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i].is_object()) {
            kinds[i] = DeviceActive(array[i]) ? kActive : kInactive;
        }
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(array.size()));
    for (const char pass : {kActive, kInactive}) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (kinds[i] != pass) {
                continue;
            }
            Json& device = array[i];
            const QStringList cells = DeviceCells(device, &offsets);
            for (int column = kFirstFitted; column < columns && column < cells.size(); ++column) {
                widest[column].add(cells[column]);
            }
            rows.append(new DeviceRow(cells, records, device));
        }
    }
    list->addTopLevelItems(rows);

    QList<int> widths(columns, 0);
    for (int column = kFirstFitted; column < columns; ++column) {
        widths[column] = widest[column].width();
    }
    return widths;
}

QStringList Window1::DeviceCells(const Json& device, LocalOffsets* offsets)
{
    return {DeviceText(device, "Name"), DeviceEtat(device),        DeviceConnexion(device),
            DeviceIP(device),           DeviceText(device, "Key"), DeviceDerniereConnexion(device, offsets)};
}

void Window1::fitDevicesColumns(const QList<int>& textWidths)
{
    // Past the name column, the columns show their whole texts, and the list scrolls sideways
    // when they no longer fit. A cell's text has the style's focus margin and
    // one pixel on each side.
    const int margins =
        2 * (lstAppareils->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstAppareils) + 1);
    const int columns = lstAppareils->columnCount();
    QList<int> minimums(columns, 0);
    for (int column = 1; column < columns; ++column) {
        const int text = column < textWidths.size() ? textWidths[column] : 0;
        minimums[column] = qMax(text + margins, lstAppareils->header()->sectionSizeHint(column));
    }
    ListHelper::SetMinimumColumnWidths(lstAppareils, minimums);
    lstAppareils->header()->setSectionResizeMode(QHeaderView::Interactive);
}

bool Window1::DeviceHasTag(const Json& device, const QString& word)
{
    // The words of "Tags" are separated by single spaces; no text is built to look.
    std::string_view tags = TextView(&device, "Tags");
    while (true) {
        const std::size_t space = tags.find(' ');
        const std::string_view tag = tags.substr(0, space);
        if (QAnyStringView::compare(QUtf8StringView(tag.data(), static_cast<qsizetype>(tag.size())), word,
                                    Qt::CaseInsensitive)
            == 0) {
            return true;
        }
        if (space == std::string_view::npos) {
            return false;
        }
        tags.remove_prefix(space + 1);
    }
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
        return Elements(*addresses).empty() ? QString() : TextOrEmpty(&Elements(*addresses).front(), "Address");
    }
    return QString();
}

QString Window1::DeviceDerniereConnexion(const Json& device, LocalOffsets* offsets)
{
    const QString lastConnection = DeviceText(device, "LastConnection");
    if (lastConnection.isEmpty() || lastConnection.startsWith(QLatin1String("0001"))) {
        return QString();
    }
    const QString local = FormatDateISO(lastConnection, offsets);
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
        Desktop::showMessageBox(
            WithLastError(QStringLiteral("Impossible de modifier l'accès Internet de l'appareil.")));
        return;
    }

    QString tags = DeviceText(device, "Tags");
    if (blocked) {
        // Every occurrence, whatever its case: DeviceHasTag finds the word in any case.
        QStringList words = tags.split(QLatin1Char(' '));
        words.removeIf([](const QString& word) { return word.compare(kBlockedTag, Qt::CaseInsensitive) == 0; });
        tags = words.join(QLatin1Char(' ')).trimmed();
    } else {
        tags += QLatin1Char(' ') + kBlockedTag;
    }
    SetText(device, "Tags", tags);
    row->setText(1, DeviceEtat(device));
}

#include "Window1Devices.moc"
