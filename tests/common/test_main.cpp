#include "Desktop.h"
#include "EncryptionModule.h"
#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "NetworkAvailability.h"
#include "QtTranslation.h"
#include "Settings.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> gSettingsDir;

TestEnvironment::ApplicationFactory& applicationFactory()
{
    static TestEnvironment::ApplicationFactory factory = nullptr;
    return factory;
}

class ResetEachTest final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TestEnvironment::resetAll(); }
};

} // namespace

namespace TestEnvironment {

void resetAll()
{
    gSettingsDir = std::make_unique<QTemporaryDir>();
    Settings::Testing::SetDirectory(gSettingsDir->path());
    ModuleLivebox::Testing::Reset();
    ModuleLivebox::Testing::SetGatewayCandidates([] { return std::vector<std::string>{}; });
    ModuleLivebox::Testing::SetConnectTo({});
    ModuleLivebox::Testing::SetTimeoutMs(ModuleLivebox::kTimeoutMs);
    ModuleLivebox::Testing::SetMaxReplyBytes(Http::kMaxBodyBytes);
    // The suite runs where only loopback is up: without this every refused or
    // unresolved address would read as "no network".
    Platform::Testing::SetUsableNetwork([] { return true; });
    EncryptionModule::Testing::SetMachineIdSource([](std::string& id, std::string&) {
        id = kMachineId;
        return true;
    });
    Desktop::Testing::enable();
    Desktop::Testing::reset();
}

bool setApplicationFactory(ApplicationFactory factory)
{
    applicationFactory() = factory;
    return true;
}

QString settingsDirectory()
{
    return gSettingsDir ? gSettingsDir->path() : QString();
}

} // namespace TestEnvironment

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const TestEnvironment::ApplicationFactory factory = applicationFactory();
    const std::unique_ptr<QApplication> app(factory ? factory(argc, argv) : new QApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's own texts in French, as the application shows them.
    QtTranslation::installFrench();
    // Seams first, so that nothing in a test binary can reach a real gateway.
    TestEnvironment::resetAll();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEachTest);
    const int result = RUN_ALL_TESTS();
    gSettingsDir.reset();
    return result;
}
