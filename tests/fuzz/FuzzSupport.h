#pragma once

// What every fuzz target shares: the input as text, the seams that keep a target
// away from the network and the user's settings, and a check that stops the run.

#include "EncryptionModule.h"
#include "ModuleLivebox.h"
#include "ReplyRead.h"
#include "Settings.h"
#include "TestEnvironment.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// A property every input must keep; a broken one ends the run as a crash would.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace FuzzSupport {

using Json = ModuleLivebox::Json;

inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// The text before the first line feed and the text after it.
inline std::pair<std::string, std::string> SplitAtFirstLine(const std::string& text)
{
    const auto newline = text.find('\n');
    if (newline == std::string::npos) {
        return {text, std::string()};
    }
    return {text.substr(0, newline), text.substr(newline + 1)};
}

// Once per process: no gateway lookup, a fixed machine identifier, settings in a
// folder that is not the user's, and no address but the unreachable default.
inline void Isolate()
{
    static const bool done = [] {
        Settings::Testing::SetDirectory(QDir::tempPath() + QStringLiteral("/kestrane-fuzz-settings"));
        ModuleLivebox::Testing::Reset();
        ModuleLivebox::Testing::SetGatewayCandidates([] { return std::vector<std::string>{}; });
        ModuleLivebox::Testing::SetConnectTo({});
        EncryptionModule::Testing::SetMachineIdSource([](std::string& id, std::string&) {
            id = TestEnvironment::kMachineId;
            return true;
        });
        return true;
    }();
    static_cast<void>(done);
}

// Visits every value of a reply, depth first, without recursion: a reply can be
// nested far deeper than the stack allows.
template <typename Visit>
void ForEachValue(const Json& root, Visit&& visit)
{
    std::vector<const Json*> pending{&root};
    while (!pending.empty()) {
        const Json* value = pending.back();
        pending.pop_back();
        visit(*value);
        if (value->is_object()) {
            for (const auto& member : value->get_object()) {
                pending.push_back(&member.value());
            }
        } else if (value->is_array()) {
            for (const auto& element : value->get_array()) {
                pending.push_back(&element);
            }
        }
    }
}

} // namespace FuzzSupport
