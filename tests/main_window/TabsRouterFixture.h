#pragma once

// A window opened against a fresh test router, for the tests of the tabs, the
// devices list and the export.

#include "ModuleLivebox.h"
#include "NetworkInterfaces.h"
#include "TabsTesting.h"
#include "TestRouter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

// Last connections are shown in local time: the tests read them in Paris.
class ParisTime final {
public:
    ParisTime()
        : mHad(qEnvironmentVariableIsSet("TZ"))
        , mSaved(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
    }
    ~ParisTime()
    {
        if (mHad) {
            qputenv("TZ", mSaved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ParisTime(const ParisTime&) = delete;
    ParisTime& operator=(const ParisTime&) = delete;

private:
    bool mHad;
    QByteArray mSaved;
};

class TabsRouterTest : public ::testing::Test {
protected:
    using Fault = kestrane::test::TestRouter::Fault;

    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ModuleLivebox::SetURLInMemory(router.baseUrl());
        ModuleLivebox::SetPasswordInMemory(router.password());
        // This machine is none of the router's devices unless a test says so.
        Platform::Testing::SetNetworkInterfaces([] { return QList<Platform::NetworkInterface>{}; });
    }

    void TearDown() override
    {
        Window1::destroyInstance();
        Platform::Testing::SetNetworkInterfaces({});
        router.stop();
    }

    // The window, opened on first use; the requests of its opening are forgotten.
    Window1& window()
    {
        if (mWindow == nullptr) {
            mWindow = Window1::instance();
            router.clearRequests();
        }
        return *mWindow;
    }

    // A fixed reply {"result": {"status": <status>}} (or with "data") for one service method.
    void replyStatus(const std::string& service, const std::string& method, const std::string& status)
    {
        router.setRawReply(service, method, 200, R"({"result":{"status":)" + status + "}}");
    }
    void replyData(const std::string& service, const std::string& method, const std::string& data)
    {
        router.setRawReply(service, method, 200, R"({"result":{"status":true,"data":)" + data + "}}");
    }

    kestrane::test::TestRouter router;

private:
    Window1* mWindow = nullptr;
};
