// Reading the Linux machine identifier: absent, empty, unreadable.

#include "MachineId.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef __linux__

namespace {

// Creates or truncates the named file in the temporary directory and returns its full path; a
// failed open is recorded as a test failure.
std::string write(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName().toStdString();
}

} // namespace

TEST(MachineIdFiles, AbsentEmptyAndUnreadable)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("missing")).toStdString();
    const std::string empty = write(dir, "empty", "\n");
    const std::string second = write(dir, "second", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    const std::string aDirectory = dir.path().toStdString();

    std::string id = "stale";
    std::string error;
    // Files are tried in order and the first with content wins. All absent is success with an
    // empty identifier and no error, and the stale value is cleared. A file holding only a line
    // end counts as empty and is passed over.
    EXPECT_TRUE(Platform::ReadMachineIdFromFiles({missing, missing}, id, error));
    EXPECT_EQ(id, "");
    EXPECT_EQ(error, "");

    EXPECT_TRUE(Platform::ReadMachineIdFromFiles({missing, empty, second}, id, error));
    EXPECT_EQ(id, "3d1219c7c4c5404aaa1f6d2a48adfda4");

    EXPECT_TRUE(Platform::ReadMachineIdFromFiles({second, missing}, id, error));
    EXPECT_EQ(id, "3d1219c7c4c5404aaa1f6d2a48adfda4");

    // Present but not readable as a file: a failure with its reason, not an absence.
    EXPECT_FALSE(Platform::ReadMachineIdFromFiles({aDirectory, second}, id, error));
    // The identifier is cleared on failure too, and the error begins with the path followed by " :
    // ".
    EXPECT_EQ(id, "");
    EXPECT_TRUE(error.starts_with(aDirectory + " : ")) << error;
}

#endif
