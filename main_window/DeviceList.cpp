#include "DeviceList.h"

#include "AsciiCase.h"
#include "DateText.h"
#include "Desktop.h"
#include "JsonRead.h"
#include "ListHelper.h"
#include "NetworkInterfaces.h"
#include "ShownText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShortcut>
#include <QStringDecoder>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using namespace JsonRead;

namespace DeviceList {

const QString kBlockedTag = QStringLiteral("wan-blocked");

namespace {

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

// The context menu from the keyboard, at the current row: the request comes as a
// keyboard context-menu event, from the windowing system or from the list's own
// shortcuts for the keys that the system does not turn into one.
class KeyboardMenu final : public QObject {
    Q_OBJECT

public:
    KeyboardMenu(QTreeWidget* list, std::function<void(const QPoint&)> open)
        : QObject(list),
          mList(list),
          mOpen(std::move(open))
    {
        for (const QKeySequence& key : Desktop::contextMenuKeys()) {
            auto* shortcut = new QShortcut(key, list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, &KeyboardMenu::request);
        }
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mList && event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // No current row: no menu, as for a click on no row.
            if (QTreeWidgetItem* item = mList->currentItem()) {
                mList->scrollToItem(item);
                const QRect row = mList->visualItemRect(item);
                mOpen(QPoint(row.left() + row.height() / 2, row.center().y()));
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void request()
    {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), mList->mapToGlobal(QPoint()));
        QCoreApplication::sendEvent(mList, &event);
    }

    QTreeWidget* mList;
    std::function<void(const QPoint&)> mOpen;
};

using ModuleLivebox::DeviceMemberIndex;
using ModuleLivebox::kDeviceAddressMembers;
using ModuleLivebox::kDeviceMembers;

// The members the list reads, by their place among those the devices call keeps.
constexpr std::size_t kKey = DeviceMemberIndex(kDeviceMembers, "Key");
constexpr std::size_t kName = DeviceMemberIndex(kDeviceMembers, "Name");
constexpr std::size_t kActive = DeviceMemberIndex(kDeviceMembers, "Active");
constexpr std::size_t kTags = DeviceMemberIndex(kDeviceMembers, "Tags");
constexpr std::size_t kBand = DeviceMemberIndex(kDeviceMembers, "OperatingFrequencyBand");
constexpr std::size_t kIPAddress = DeviceMemberIndex(kDeviceMembers, "IPAddress");
constexpr std::size_t kIPv4Addresses = DeviceMemberIndex(kDeviceMembers, "IPv4Address");
constexpr std::size_t kLastConnection = DeviceMemberIndex(kDeviceMembers, "LastConnection");
// The member of an entry of "IPv4Address".
constexpr std::string_view kAddress = kDeviceAddressMembers[DeviceMemberIndex(kDeviceAddressMembers, "Address")];

const Json* DeviceMember(const Json& device, std::size_t member)
{
    return Member(&device, kDeviceMembers[member]);
}

QString DeviceText(const Json& device, std::size_t member)
{
    return Text(DeviceMember(device, member)).value_or(QString());
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The members a row reads, found in one pass over its record (JSON null counts as absent).
struct DeviceFields {
    explicit DeviceFields(const Json& device)
    {
        if (!device.is_object()) {
            return;
        }
        for (const auto& member : device.get_object()) {
            const std::string_view name = member.key();
            for (std::size_t i = 0; i < mMembers.size(); ++i) {
                if (name == kDeviceMembers[i]) {
                    mMembers[i] = member.value().is_null() ? nullptr : &member.value();
                    break;
                }
            }
        }
    }

    // The member at its place in kDeviceMembers; nullptr when absent.
    const Json* operator[](std::size_t member) const { return mMembers[member]; }

    bool isActive() const { return Boolean(mMembers[kActive]).value_or(false); }

    // Which of `words` the space-separated words of "Tags" hold, in any letter case,
    // in one pass over them.
    template <std::size_t N>
    std::array<bool, N> tagsHold(const std::array<QStringView, N>& words) const
    {
        std::array<bool, N> found{};
        const Json* tags = mMembers[kTags];
        if (tags == nullptr || !tags->is_string()) {
            return found;
        }
        std::string_view text = tags->get_string();
        while (true) {
            const std::size_t space = text.find(' ');
            const std::string_view tag = text.substr(0, space);
            const bool asciiTag = IsAscii(tag);
            for (std::size_t i = 0; i < N; ++i) {
                found[i] = found[i] || same(tag, asciiTag, words[i]);
            }
            if (space == std::string_view::npos) {
                return found;
            }
            text.remove_prefix(space + 1);
        }
    }
    bool hasTag(QStringView word) const { return tagsHold(std::array<QStringView, 1>{word})[0]; }

private:
    std::array<const Json*, std::size(kDeviceMembers)> mMembers{};

    // Unicode case folding matches ASCII letters only from other ASCII letters
    // when both sides are ASCII; anything else goes through Qt's comparison.
    static bool same(std::string_view tag, bool asciiTag, QStringView word)
    {
        const bool asciiWord = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (asciiTag && asciiWord) {
            return tag.size() == static_cast<std::size_t>(word.size())
                   && std::equal(tag.begin(), tag.end(), word.begin(), [](char a, QChar b) {
                          return AsciiCase::Lower(a) == AsciiCase::Lower(static_cast<char>(b.unicode()));
                      });
        }
        return QAnyStringView::compare(QUtf8StringView(tag.data(), static_cast<qsizetype>(tag.size())), word,
                                       Qt::CaseInsensitive)
               == 0;
    }
};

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

    void add(QStringView text)
    {
        const qreal estimate = estimateOf(text);
        if (mTop.size() == kKept && estimate <= mTop.back().first) {
            return;
        }
        const auto place =
            std::find_if(mTop.begin(), mTop.end(), [estimate](const auto& entry) { return estimate > entry.first; });
        mTop.insert(place, {estimate, text.toString()});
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

    qreal estimateOf(QStringView text)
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

// Writes a row's cells one after the other into one buffer, then into the row's
// text with one allocation.
class DeviceCellWriter final {
public:
    // The text of a string or number member, as the readers give it.
    void appendText(const Json* value)
    {
        if (value != nullptr && value->is_string() && !ReplyRead::LongIntegerDigits(*value)) {
            const std::string_view utf8 = value->get_string();
            // Never more UTF-16 units than UTF-8 bytes.
            const qsizetype used = mBuffer.size();
            mBuffer.resize(used + static_cast<qsizetype>(utf8.size()));
            QChar* end = mDecoder.appendToBuffer(mBuffer.data() + used,
                                                 QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
            mBuffer.resize(end - mBuffer.data());
        } else if (const std::optional<QString> text = Text(value)) {
            append(*text);
        }
    }
    void append(QStringView text) { mBuffer.append(text.data(), text.size()); }
    void append(QChar c) { mBuffer.append(c); }
    void append(QLatin1StringView text)
    {
        for (const char c : text) {
            mBuffer.append(QChar::fromLatin1(c));
        }
    }
    void endCell()
    {
        const qsizetype begin = mCell == 0 ? 0 : mCells.ends[mCell - 1];
        const qsizetype kept = ShownText::KeptLength(QStringView(mBuffer.constData() + begin, mBuffer.size() - begin));
        if (begin + kept < mBuffer.size()) {
            mCells.keepWhole(mCell, QString(mBuffer.constData() + begin, mBuffer.size() - begin));
            mBuffer.resize(begin + kept);
            mBuffer.append(QChar(0x2026));
        }
        mCells.ends[mCell++] = mBuffer.size();
    }
    DeviceRow::Cells take()
    {
        mCells.text = QString(mBuffer.constData(), mBuffer.size());
        return std::move(mCells);
    }

private:
    // Stateless, and a byte order mark kept as a character: the same text as QString::fromUtf8.
    QStringDecoder mDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QVarLengthArray<QChar, 256> mBuffer;
    DeviceRow::Cells mCells;
    int mCell = 0;
};

const QString kBlocked = QStringLiteral("Bloqué");
const QString kConnected = QStringLiteral("Connecté");
const QString kDisconnected = QStringLiteral("Déconnecté");

// The tags that decide a row's state and connection.
struct RowTags {
    bool blocked = false;
    bool wifi = false;
    bool eth = false;

    explicit RowTags(const DeviceFields& device)
    {
        const auto found = device.tagsHold(std::array<QStringView, 3>{kBlockedTag, u"wifi", u"eth"});
        blocked = found[0];
        wifi = found[1];
        eth = found[2];
    }
};

void WriteEtat(DeviceCellWriter& out, const DeviceFields& device, const RowTags& tags)
{
    if (tags.blocked) {
        out.append(kBlocked);
    } else {
        out.append(device.isActive() ? kConnected : kDisconnected);
    }
}

void WriteConnexion(DeviceCellWriter& out, const DeviceFields& device, const RowTags& tags)
{
    if (tags.wifi) {
        // "5GHz" reads "5 GHz", "2.4GHz" "2,4 GHz".
        const auto writeBand = [&out](auto band) {
            if (band.empty()) {
                out.append(u"Wi-Fi");
                return;
            }
            out.append(u"Wi-Fi ");
            for (std::size_t i = 0; i < band.size(); ++i) {
                if (i + 2 < band.size() && band[i] == 'G' && band[i + 1] == 'H' && band[i + 2] == 'z') {
                    out.append(u" GHz");
                    i += 2;
                } else {
                    out.append(band[i] == '.' ? QChar(u',') : QChar(static_cast<char16_t>(band[i])));
                }
            }
        };
        const Json* band = device[kBand];
        if (band != nullptr && band->is_string() && IsAscii(band->get_string())) {
            writeBand(std::string_view(band->get_string()));
        } else {
            const QString text = Text(band).value_or(QString());
            writeBand(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())));
        }
    } else if (tags.eth) {
        out.append(u"Ethernet");
    }
}

void WriteIP(DeviceCellWriter& out, const DeviceFields& device)
{
    const Json* address = device[kIPAddress];
    const Json* addresses = device[kIPv4Addresses];
    const bool usable =
        address != nullptr
        && (address->is_string() ? std::string_view(address->get_string()).find('.') != std::string_view::npos
                                 : Text(address).value_or(QString()).contains(QLatin1Char('.')));
    if (usable) {
        out.appendText(address);
    } else if (addresses != nullptr && addresses->is_array() && !Elements(*addresses).empty()) {
        out.appendText(Member(&Elements(*addresses).front(), kAddress));
    }
}

void WriteDerniereConnexion(DeviceCellWriter& out, const Json* lastConnection, DateText::LocalOffsets* offsets)
{
    // A local date loses its ":ss"; any other form is shown whole.
    constexpr qsizetype kWithoutSeconds = DateText::kTextLength - 3;
    if (lastConnection != nullptr && lastConnection->is_string() && offsets != nullptr) {
        const std::string_view text = lastConnection->get_string();
        std::array<QChar, DateText::kTextLength> local;
        if (text.empty() || text.starts_with("0001")) {
            return;
        }
        if (DateText::FormatDateISO(text, *offsets, local)) {
            out.append(QStringView(local.data(), kWithoutSeconds));
            return;
        }
    }
    const QString text = Text(lastConnection).value_or(QString());
    if (text.isEmpty() || text.startsWith(QLatin1String("0001"))) {
        return;
    }
    const QString local = DateText::FormatDateISO(text, offsets);
    out.append(local.size() == DateText::kTextLength ? QStringView(local).left(kWithoutSeconds) : QStringView(local));
}

// One cell's text on its own.
template <typename Write>
QString CellText(Write&& write)
{
    DeviceCellWriter out;
    write(out);
    out.endCell();
    return out.take().text;
}

QList<int> FillRows(QTreeWidget* list, ModuleLivebox::Reply devices)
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
    DateText::LocalOffsets offsets;

    // The rows share the parsed list and point into it.
    const auto records = std::make_shared<ModuleLivebox::Reply>(std::move(devices));
    auto& array = (*records)->get_array();
    // A record that is no object has nothing to show; the others still get their rows,
    // the active ones first. Each record is looked at once.
    enum : char { kNoRow, kActiveRow, kInactiveRow };
    std::vector<char> kinds(array.size(), kNoRow);
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i].is_object()) {
            kinds[i] = Boolean(DeviceMember(array[i], kActive)).value_or(false) ? kActiveRow : kInactiveRow;
        }
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(array.size()));
    for (const char pass : {kActiveRow, kInactiveRow}) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (kinds[i] != pass) {
                continue;
            }
            Json& device = array[i];
            DeviceRow::Cells cells = DeviceCells(device, &offsets);
            for (int column = kFirstFitted; column < columns && column < DeviceRow::kColumns; ++column) {
                widest[column].add(cells.cell(column));
            }
            rows.append(new DeviceRow(std::move(cells), records, device));
        }
    }
    list->addTopLevelItems(rows);

    QList<int> widths(columns, 0);
    for (int column = kFirstFitted; column < columns; ++column) {
        widths[column] = widest[column].width();
    }
    return widths;
}

void FitColumns(QTreeWidget* list, const QList<int>& textWidths)
{
    // Past the name column, the columns show their whole texts, and the list scrolls sideways
    // when they no longer fit. A cell's text has the style's focus margin and
    // one pixel on each side.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int columns = list->columnCount();
    QList<int> minimums(columns, 0);
    for (int column = 1; column < columns; ++column) {
        const int text = column < textWidths.size() ? textWidths[column] : 0;
        // The last column takes what the others leave: it gives way (to the vertical
        // scroll bar, say) down to its widest cell, its header title elided, rather
        // than make the list scroll sideways for a few pixels of that title.
        const bool last = column == columns - 1;
        minimums[column] = last ? text + margins : qMax(text + margins, list->header()->sectionSizeHint(column));
    }
    ListHelper::SetMinimumColumnWidths(list, minimums);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
}

} // namespace

void InstallMouseFilters(QTreeWidget* list, const std::function<void(const QPoint&)>& openMenu)
{
    QWidget* viewport = list->viewport();
    if (viewport->findChild<KeepSelectionOnEmptyRightPress*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        viewport->installEventFilter(new KeepSelectionOnEmptyRightPress(list));
    }
#ifndef Q_OS_MACOS
    if (viewport->findChild<CtrlClickMenu*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        viewport->installEventFilter(new CtrlClickMenu(viewport, openMenu));
    }
#else
    static_cast<void>(openMenu);
#endif
}

void InstallKeyboardMenu(QTreeWidget* list, const std::function<void(const QPoint&)>& openMenu)
{
    if (list->findChild<KeyboardMenu*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new KeyboardMenu(list, openMenu);
    }
}

void Fill(QTreeWidget* list, ModuleLivebox::Reply devices)
{
    FitColumns(list, FillRows(list, std::move(devices)));
}

DeviceRow::Cells DeviceCells(const Json& device, DateText::LocalOffsets* offsets)
{
    const DeviceFields fields(device);
    const RowTags tags(fields);
    DeviceCellWriter out;
    out.appendText(fields[kName]);
    out.endCell();
    WriteEtat(out, fields, tags);
    out.endCell();
    WriteConnexion(out, fields, tags);
    out.endCell();
    WriteIP(out, fields);
    out.endCell();
    out.appendText(fields[kKey]);
    out.endCell();
    WriteDerniereConnexion(out, fields[kLastConnection], offsets);
    out.endCell();
    return out.take();
}

bool DeviceHasTag(const Json& device, const QString& word)
{
    return DeviceFields(device).hasTag(word);
}

QString DeviceEtat(const Json& device)
{
    return CellText([&](DeviceCellWriter& out) {
        const DeviceFields fields(device);
        WriteEtat(out, fields, RowTags(fields));
    });
}

QString DeviceConnexion(const Json& device)
{
    return CellText([&](DeviceCellWriter& out) {
        const DeviceFields fields(device);
        WriteConnexion(out, fields, RowTags(fields));
    });
}

QString DeviceIP(const Json& device)
{
    return CellText([&](DeviceCellWriter& out) { WriteIP(out, DeviceFields(device)); });
}

QString DeviceDerniereConnexion(const Json& device, DateText::LocalOffsets* offsets)
{
    return CellText(
        [&](DeviceCellWriter& out) { WriteDerniereConnexion(out, DeviceFields(device)[kLastConnection], offsets); });
}

bool EstCeMac(const Json& device)
{
    const QString address = DeviceText(device, kIPAddress);
    const QString key = NormalisedMac(DeviceText(device, kKey));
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

QString DeviceKey(const Json& device)
{
    return DeviceText(device, kKey);
}

bool DeviceIsActive(const Json& device)
{
    return DeviceFields(device).isActive();
}

void SetDeviceBlocked(Json& device, bool blocked)
{
    QString tags = DeviceText(device, kTags);
    if (blocked) {
        tags += QLatin1Char(' ') + kBlockedTag;
    } else {
        // Every occurrence, whatever its case: DeviceHasTag finds the word in any case.
        QStringList words = tags.split(QLatin1Char(' '));
        words.removeIf([](const QString& word) { return word.compare(kBlockedTag, Qt::CaseInsensitive) == 0; });
        tags = words.join(QLatin1Char(' ')).trimmed();
    }
    SetText(device, kDeviceMembers[kTags], tags);
}

} // namespace DeviceList

#include "DeviceList.moc"
