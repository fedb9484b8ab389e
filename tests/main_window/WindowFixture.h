#pragma once

// A main window opened against a fresh test router. The router is started and
// the router client pointed at it before each case; open() creates the window
// (its opening sequence runs against the router) and the fixture destroys it.

#include "Desktop.h"
#include "ModuleLivebox.h"
#include "QStringPrinter.h"
#include "TestRouter.h"
#include "Window1.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class WindowFixture : public ::testing::Test {
protected:
    using Json = kestrane::test::TestRouter::Json;
    using Calls = std::vector<std::string>;

    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ModuleLivebox::SetURLInMemory(router.baseUrl());
        ModuleLivebox::SetPasswordInMemory(router.password());
    }

    void TearDown() override
    {
        Window1::destroyInstance();
        router.stop();
    }

    Window1* open()
    {
        Window1* window = Window1::instance();
        QCoreApplication::processEvents();
        return window;
    }

    // A fixed reply whose "result" → "status" is the given value.
    void replyStatus(const std::string& service, const std::string& method, const Json& status)
    {
        router.setRawReply(service, method, 200, Json{{"result", {{"status", status}}}}.dump());
    }

    // Parameters of the calls to service/method, in order.
    std::vector<Json> parametersOf(const std::string& service, const std::string& method) const
    {
        std::vector<Json> found;
        for (const auto& request : router.requests()) {
            if (!request.isLogin && request.service == service && request.method == method) {
                found.push_back(request.parameters);
            }
        }
        return found;
    }

    static std::vector<Desktop::Testing::Record> dialogs()
    {
        std::vector<Desktop::Testing::Record> found;
        for (const auto& record : Desktop::Testing::records()) {
            if (record.kind == Desktop::Testing::Record::Kind::MessageDialog) {
                found.push_back(record);
            }
        }
        return found;
    }

    static int quitCount()
    {
        const auto& records = Desktop::Testing::records();
        return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& record) {
            return record.kind == Desktop::Testing::Record::Kind::Quit && record.exitCode == 0;
        }));
    }

    kestrane::test::TestRouter router;
};

// The calls of one pass that sets the Actions tab from the router.
inline std::vector<std::string> refreshCalls(bool withLights)
{
    std::vector<std::string> calls = {
        "NMC.NetworkConfig/get",
        "NMC.NetworkConfig/get",
        "NMC.NetworkConfig/get",
        "PowerManagement/getProfiles",
        "VoiceService.VoiceApplication/getCallList",
        "NMC.Wifi/get",
        "NMC.Guest/get",
        "NMC.NetworkConfig/get",
        "PowerManagement/getProfiles",
        "Screen/getShowWifiPassword",
        "Screen/getShowWifiPassword",
        "NMC.NetworkConfig/get",
        "LEDs.LED.Orange/get",
    };
    if (withLights) {
        calls.push_back("LEDs.LED.Orange/get");
        calls.push_back("LEDs.LED.White/get");
    }
    calls.push_back("NMC.Reboot.Reboot/get");
    return calls;
}

// The texts of the dialogs and message boxes shown, in order; the save dialog and
// quitting as "(save dialog)" and "(quit)".
inline QStringList messagesShown()
{
    using Record = Desktop::Testing::Record;
    QStringList texts;
    for (const Record& record : Desktop::Testing::records()) {
        switch (record.kind) {
        case Record::Kind::MessageBox:
            texts << record.text;
            break;
        case Record::Kind::MessageDialog:
            texts << record.dialog.message;
            break;
        case Record::Kind::SaveFile:
            texts << QStringLiteral("(save dialog)");
            break;
        case Record::Kind::Quit:
            texts << QStringLiteral("(quit)");
            break;
        case Record::Kind::OpenUrl:
            texts << record.text;
            break;
        }
    }
    return texts;
}
