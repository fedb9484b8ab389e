#pragma once

// The window fixture with this machine kept out of the router's devices, for the
// tests of the tabs, the devices list and the export.

#include "NetworkInterfaces.h"
#include "ScopedTimeZone.h"
#include "TabsTesting.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <string>

class TabsRouterTest : public WindowFixture {
protected:
    using Fault = kestrane::test::TestRouter::Fault;

    void SetUp() override
    {
        WindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // This machine is none of the router's devices unless a test says so.
        Platform::Testing::SetNetworkInterfaces([] { return QList<Platform::NetworkInterface>{}; });
    }

    void TearDown() override
    {
        WindowFixture::TearDown();
        Platform::Testing::SetNetworkInterfaces({});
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

private:
    Window1* mWindow = nullptr;
};
