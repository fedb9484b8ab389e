#pragma once

// The per-user settings store: texts by key, a fresh store object per access.

#include <QSettings>
#include <QString>

#include <memory>
#include <string>

namespace Settings {

inline constexpr const char* kLiveboxURL = "LiveboxURL";
inline constexpr const char* kLiveboxPassword = "LiveboxPassword";

std::unique_ptr<QSettings> open();

std::string readString(const char* key);                     // empty text when nothing is stored
void writeString(const char* key, const std::string& value); // written and flushed
void remove(const char* key);                                // removed, not flushed

namespace Testing {
// Points every later access at an INI file inside dir (empty: back to the user's store).
void SetDirectory(const QString& dir);
} // namespace Testing

} // namespace Settings
