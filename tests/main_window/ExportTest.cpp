// The export: save dialog, file format line for line, replacing, cancelling and
// write errors, against the test router.

#include "Desktop.h"
#include "ListHelper.h"
#include "TabsRouterFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#endif

using kestrane::test::TestRouter;
using Record = Desktop::Testing::Record;

namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike; the tests that need content assert non-emptiness first.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary directory, removed with the fixture, so exported files never
// outlive a test or meet one another.
class Export : public TabsRouterTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first; a failed ASSERT here ends the test before its body
        // runs, so PathOf never points into a directory that was not created.
        TabsRouterTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Presses "Exporter..." with the save dialog answering `path` (empty: cancelled).
    void ExportTo(const QString& path)
    {
        // Nothing is queued for an empty path, which is how the cancelled answer is produced.
        if (!path.isEmpty()) {
            Desktop::Testing::queueSaveFileName(path);
        }
        // The tests read the file and the recorded dialogs right after this returns, so they rely
        // on the whole export, dialogs included, running within the click.
        QTest::mouseClick(window().btnExporter, Qt::LeftButton);
    }

    // The name may hold a subfolder; nothing creates it, which is what the write error test relies
    // on.
    QString PathOf(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Held as a member, so it lives for the whole test, from setup until the fixture is destroyed.
    ParisTime paris;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Export, DefaultRouterLineForLine)
{
    Window1& w = window();
    const QString path = PathOf(QStringLiteral("export.txt"));
    // The date is written to the second, so a write at 12:00:00.900 reads back as 12:00:00; a
    // lower bound taken at 12:00:00.500 would reject it, hence one second of slack.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    ExportTo(path);
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray bytes = ReadAll(path);
    ASSERT_FALSE(bytes.isEmpty());
    // No UTF-8 byte order mark, and every line ends with a bare newline, never a carriage return.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith("Tablette [Enfants] = Déconnecté | Wi-Fi 5 GHz | 192.168.1.47 | 22:6F:1B:90:4C:D3 | "
                               "13/12/2024 à 21:30\n"));

    // The text ends with a newline, so the split leaves an empty last element; the reference file
    // is split the same way, so both counts include it.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const QStringList expected =
        QString::fromUtf8(ReadAll(QStringLiteral(KESTRANE_TABS_TEST_DATA "/export_default_router.txt")))
            .split(QLatin1Char('\n'));
    // A missing reference file reads as empty and splits into one element, which would leave the
    // loop nothing to compare; this stops the test there instead.
    ASSERT_GT(expected.size(), 100);
    EXPECT_EQ(lines.size(), expected.size());
    // qMin keeps the loop in range when the sizes differ, a difference already reported just
    // above.
    for (int i = 0; i < qMin(lines.size(), expected.size()); ++i) {
        if (i == 1) {
            continue; // the date, checked below
        }
        EXPECT_EQ(lines.at(i), expected.at(i)) << "line " << i + 1;
    }
    ASSERT_TRUE(lines.value(1).startsWith(QStringLiteral("# Date : ")));
    // "# Date : " is 9 characters, so mid(9) leaves only the stamp.
    const QDateTime written = QDateTime::fromString(lines.value(1).mid(9), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(written.isValid()) << lines.value(1).toStdString();
    // 9 characters of prefix plus the 19 of yyyy-MM-dd HH:mm:ss make 28, which also rejects
    // anything written after the stamp.
    EXPECT_EQ(lines.value(1).size(), 28);
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);

    // The recorder keeps dialogs in the order they were shown: the save dialog, then the outcome
    // message.
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, Record::Kind::SaveFile);
    // Title, prompt and suggested file name, joined by newlines; the name carries the model with
    // its space turned into an underscore.
    EXPECT_EQ(records[0].text, QStringLiteral("Exporter les informations Livebox\nChoisissez l'emplacement du fichier\n"
                                              "Infos_Livebox_Livebox_7.txt"));
    EXPECT_EQ(records[0].directory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        << "the dialog opens in the user's documents, not in the working directory";
    EXPECT_EQ(records[1].kind, Record::Kind::MessageDialog);
    EXPECT_EQ(records[1].dialog.icon, Desktop::Icon::Note);
    EXPECT_EQ(records[1].dialog.message, QStringLiteral("Export réussi"));
    // The message ends with the absolute path of the written file.
    EXPECT_EQ(records[1].dialog.explanation,
              QStringLiteral("Les informations ont été enregistrées dans :\n\n") + QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(records[1].dialog.actionCaption, QStringLiteral("OK"));
    // An empty cancel caption means a single OK button.
    EXPECT_TRUE(records[1].dialog.cancelCaption.isEmpty());

    // The lists are written as shown: only the model is read again, once per use.
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"DeviceInfo/get", "DeviceInfo/get"}));
    // The list still holds its rows after the export, so writing did not empty what is shown.
    EXPECT_GT(w.lstWifiInfo->topLevelItemCount(), 0);
}

// The four lists are emptied and filled by hand, so the text depends only on the rows below: a
// label holding "──" becomes a "# " heading with the marks removed and its value dropped, after an
// empty line; a blank row gives an empty line; a device row joins its non-empty columns with " |
// "; each list but the last is followed by one empty line.
TEST_F(Export, RowRules)
{
    Window1& w = window();
    for (QTreeWidget* list : {w.lstLiveboxInfo, w.lstWifiInfo, w.lstLANInfo, w.lstAppareils}) {
        list->clear();
    }
    ListHelper::AddRow(w.lstLiveboxInfo, QStringLiteral("a"), QStringLiteral("1"));
    ListHelper::AddBlank(w.lstLiveboxInfo);
    ListHelper::AddRow(w.lstLiveboxInfo, QStringLiteral("x ── y ──"), QStringLiteral("ignored"));
    ListHelper::AddSection(w.lstWifiInfo, QString()); // "── Bande " without a band, as the Wi-Fi tab writes it
    ListHelper::AddRow(w.lstWifiInfo, QStringLiteral("  Détail"), QString());
    ListHelper::AddBlank(w.lstWifiInfo);
    ListHelper::AddSection(w.lstWifiInfo, QStringLiteral("Bande 5GHz"));
    ListHelper::AddRow(w.lstAppareils,
                       {QString(), QStringLiteral("Déconnecté"), QString(), QStringLiteral("192.168.1.2"), QString(),
                        QStringLiteral("01/01/2025 à 10:00")});
    ListHelper::AddRow(w.lstAppareils, {QStringLiteral("Seul"), QString(), QString(), QString(), QString(), QString()});

    // The second line carries the current time, so it is replaced before the whole list is
    // compared.
    QStringList lines = Window1Testing::GenererExport(w).split(QLatin1Char('\n'));
    lines[1] = QStringLiteral("# Date : (now)");
    EXPECT_EQ(lines, Texts({
                         "# Export généré par Kestrane",
                         "# Date : (now)",
                         "# Modèle : Livebox 7",
                         "",
                         "### Informations Livebox",
                         "a = 1",
                         "",
                         "",
                         "# x  y",
                         "",
                         "### Informations Wi-Fi",
                         "",
                         "# ",
                         "  Détail = ",
                         "",
                         "",
                         "# Bande 5GHz",
                         "",
                         "### Informations LAN",
                         "",
                         "### Appareils",
                         " = Déconnecté | 192.168.1.2 | 01/01/2025 à 10:00",
                         "Seul = ",
                         "",
                     }));
}

// Without ProductClass the model line keeps its label with nothing after it and the suggested name
// keeps its underscore; an empty device list leaves the heading as the file's last line.
TEST_F(Export, EmptyDevicesListAndNoModel)
{
    router.editState([](TestRouter::Json& state) {
        state["deviceInfo"].erase("ProductClass");
        state["devices"] = TestRouter::Json::array();
    });
    const QString path = PathOf(QStringLiteral("export.txt"));
    ExportTo(path);

    const QString text = QString::fromUtf8(ReadAll(path));
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Modèle : \n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n### Appareils\n")));
    ASSERT_FALSE(Desktop::Testing::records().empty());
    EXPECT_TRUE(Desktop::Testing::records().front().text.endsWith(QStringLiteral("\nInfos_Livebox_.txt")));
}

// The old file is far longer than the export, so any run of 'x' left after the new text would show
// the file was written over without being cut to the new length.
TEST_F(Export, ReplacesAnExistingFile)
{
    const QString path = PathOf(QStringLiteral("export.txt"));
    {
        // The scope closes the file before the export opens it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    ExportTo(path);
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("# Export généré par Kestrane\n"));
    EXPECT_FALSE(bytes.contains("xxx"));
}

TEST_F(Export, CancelWritesAndShowsNothing)
{
    window();
    ExportTo(QString());
    // Nothing reaches the disk, not even an empty file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // Only the save dialog was shown: no success or error message follows a cancel.
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records().front().kind, Record::Kind::SaveFile);
    // One DeviceInfo/get where a completed export makes two: cancelling stops before the second
    // read.
    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"DeviceInfo/get"});
}

TEST_F(Export, WriteErrorShowsTheStopDialog)
{
    // The subfolder is never created, so opening the file for writing fails.
    const QString path = PathOf(QStringLiteral("missing-folder/export.txt"));
    ExportTo(path);

    EXPECT_FALSE(QFileInfo::exists(path));
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 2u);
    const Desktop::MessageDialog& dialog = records[1].dialog;
    EXPECT_EQ(records[1].kind, Record::Kind::MessageDialog);
    EXPECT_EQ(dialog.icon, Desktop::Icon::Stop);
    EXPECT_EQ(dialog.message, QStringLiteral("Erreur d'écriture"));
    const QString prefix = QStringLiteral("Impossible d'enregistrer le fichier :\n");
    ASSERT_TRUE(dialog.explanation.startsWith(prefix)) << dialog.explanation.toStdString();
    // The text after the prefix gives the reason for the failure; its wording is not fixed here,
    // so it only has to be non-blank.
    EXPECT_FALSE(dialog.explanation.mid(prefix.size()).trimmed().isEmpty());
    EXPECT_EQ(dialog.actionCaption, QStringLiteral("OK"));
    EXPECT_TRUE(dialog.cancelCaption.isEmpty());
}

#ifdef Q_OS_LINUX
namespace {

// A 64 kB file system mounted on `where`, seen by this thread alone (a private
// mount namespace, root only), which the test can fill up.
class TinyFileSystem final {
public:
    // Each step runs only if the one before it succeeded; making "/" recursively private keeps the
    // tmpfs mount from propagating out of the new namespace. Without root the first step fails,
    // mMounted stays false and the test skips.
    explicit TinyFileSystem(const QString& where)
        : mPath(QFile::encodeName(where))
    {
        mMounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                   && ::mount("tmpfs", mPath.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyFileSystem()
    {
        // Detached lazily, so the unmount goes through even while a file on it is still open;
        // nothing is attempted when the mount never happened.
        if (mMounted) {
            ::umount2(mPath.constData(), MNT_DETACH);
        }
    }
    // Not copyable, so one mount is detached by one destructor only.
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return mMounted; }

    // Fills the space with one file, then gives back `spare` bytes of it.
    bool fillLeaving(const QString& filler, off_t spare) const
    {
        // O_TRUNC starts the filler from zero bytes even if it already exists.
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            return false;
        }
        const QByteArray chunk(4096, 'f');
        off_t size = 0;
        // Writes 4096-byte chunks until a write returns 0 or -1; the last successful one may be
        // partial just before the disk reports full.
        for (ssize_t n; (n = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()))) > 0;) {
            size += n;
        }
        // errno still holds the failing write's error; the result is true only when space ran out
        // and at least spare bytes were written. Stopping at S bytes with spare 4096 truncates the
        // filler to S − 4096, giving about 4096 bytes back.
        const bool full = errno == ENOSPC && size >= spare && ::ftruncate(fd, size - spare) == 0;
        ::close(fd);
        return full;
    }

private:
    // Kept in the file system encoding for the unmount in the destructor.
    QByteArray mPath;
    bool mMounted = false;
};

// The parameter is the number of bytes fillLeaving gives back.
class ExportOnAFullDisk : public Export, public ::testing::WithParamInterface<int> {};

TEST_P(ExportOnAFullDisk, KeepsTheEarlierFileAndShowsTheError)
{
    const QString folder = PathOf(QStringLiteral("disk"));
    // The folder must exist before anything can be mounted on it.
    ASSERT_TRUE(QDir().mkpath(folder));
    const TinyFileSystem disk(folder);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no private mount namespace (needs root)";
    }
    // Built directly so its size can be compared with the space left before exporting.
    const QByteArray text = Window1Testing::GenererExport(window()).toUtf8();
    ASSERT_GT(text.size(), GetParam()); // more than the space left: the write must fail

    const QString path = QDir(folder).filePath(QStringLiteral("export.txt"));
    QByteArray earlier;
    // 200 lines of 30 to 32 bytes (each é takes two), 6290 bytes in all; written before the filler
    // so it already holds its space when the disk fills.
    for (int line = 0; line < 200; ++line) {
        earlier += "# Export précédent, ligne " + QByteArray::number(line) + "\n";
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    ASSERT_TRUE(disk.fillLeaving(QDir(folder).filePath(QStringLiteral("filler")), GetParam()));

    // Clears what was recorded so far, so indexes 0 and 1 are this export's save dialog and
    // message.
    Desktop::Testing::reset();
    ExportTo(path);

    // The failed export must leave the earlier file exactly as it was, byte for byte.
    EXPECT_EQ(ReadAll(path), earlier);
    // Only the two files remain: no partly written or temporary file is left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("export.txt"), QStringLiteral("filler")}));
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].dialog.icon, Desktop::Icon::Stop);
    EXPECT_EQ(records[1].dialog.message, QStringLiteral("Erreur d'écriture"));
    EXPECT_TRUE(records[1].dialog.explanation.startsWith(QStringLiteral("Impossible d'enregistrer le fichier :\n")));
}

// Runs once with no space left and once with 4096 bytes, named None and 4096Bytes.
INSTANTIATE_TEST_SUITE_P(SpaceLeft, ExportOnAFullDisk, ::testing::Values(0, 4096),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("None") : std::to_string(info.param) + "Bytes";
                         });

} // namespace
#endif
