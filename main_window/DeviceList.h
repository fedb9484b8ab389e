#pragma once

// The devices list of the Appareils tab: its rows filled from the router's device
// records, their cells' texts, and the device facts the window's menu and actions
// read or change in a row's record.

#include "DateText.h"
#include "DeviceRow.h"
#include "ModuleLivebox.h"

#include <QString>

#include <functional>

class QPoint;
class QTreeWidget;

namespace DeviceList {

using Json = ModuleLivebox::Json;

// The tag of a device whose Internet access is blocked.
extern const QString kBlockedTag;

// The list's mouse handling around its context menu: Ctrl-click opens it (macOS
// does so on its own), a right press on no row keeps the selection. Once per
// list: a second call adds nothing.
void InstallMouseFilters(QTreeWidget* list, const std::function<void(const QPoint&)>& openMenu);
// The Menu key and Shift+F10 open it at the current row (`openMenu` gets a point of
// that row, in the list's viewport). Once per list.
void InstallKeyboardMenu(QTreeWidget* list, const std::function<void(const QPoint&)>& openMenu);

// The rows of a devices list from the router's array of device records, the
// active ones first, and its columns widened to their widest texts.
void Fill(QTreeWidget* list, ModuleLivebox::Reply devices);

// The one place that makes a row's cells; a fill keeps its offsets from row to row.
DeviceRow::Cells DeviceCells(const Json& device, DateText::LocalOffsets* offsets = nullptr);

// The cells' texts one by one.
QString DeviceEtat(const Json& device);
QString DeviceConnexion(const Json& device);
QString DeviceIP(const Json& device);
QString DeviceDerniereConnexion(const Json& device, DateText::LocalOffsets* offsets = nullptr);

// Whether the space-separated words of "Tags" hold `word`, in any letter case.
bool DeviceHasTag(const Json& device, const QString& word);
// Whether the device is this computer, by its IP address or its MAC key.
bool EstCeMac(const Json& device);
QString DeviceKey(const Json& device);
bool DeviceIsActive(const Json& device);
// "Tags" as a block (`blocked`) or an unblock leaves them.
void SetDeviceBlocked(Json& device, bool blocked);

} // namespace DeviceList
