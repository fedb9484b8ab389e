#pragma once

// Reading router replies for the main window's lists. Routers differ in what they
// send: a member that is missing, JSON null or of another kind than the one read
// counts as absent, so that the row showing it is simply left out.

#include "ModuleLivebox.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace JsonRead {

using Json = ModuleLivebox::Json;

// The member of `object` under `key`: nullptr when `object` is null or no object,
// lacks the member, or the member holds JSON null.
const Json* Member(const Json* object, const char* key);
// The same, found ignoring letter case when the exact key is absent.
const Json* MemberIgnoringCase(const Json* object, const QString& key);
// The member when it is an object, else nullptr.
const Json* Object(const Json* object, const char* key);
// Follows object members from `root` ("result", "status", …); nullptr when a step is not an object.
const Json* ObjectPath(const Json* root, std::initializer_list<const char*> path);
// `value` itself when it is an object, else nullptr.
const Json* AsObject(const Json* value);

// A value as text: a string as sent, a number in decimal; nothing for any other kind.
std::optional<QString> Text(const Json* value);
// A value as a signed 64-bit integer: an integral number, or a fraction truncated toward zero.
std::optional<qint64> Integer(const Json* value);
// A value as a Boolean: JSON true or false only.
std::optional<bool> Boolean(const Json* value);

// Member readers built on the above.
inline std::optional<QString> Text(const Json* object, const char* key) { return Text(Member(object, key)); }
inline std::optional<qint64> Integer(const Json* object, const char* key) { return Integer(Member(object, key)); }
inline std::optional<bool> Boolean(const Json* object, const char* key) { return Boolean(Member(object, key)); }
// The member as text, or the empty text.
inline QString TextOrEmpty(const Json* object, const char* key) { return Text(object, key).value_or(QString()); }

} // namespace JsonRead
