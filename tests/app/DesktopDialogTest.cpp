// The real message dialog and message box (test mode off): router and server
// data inside a message is shown character for character, never read as HTML.

#include "AppTestSupport.h"
#include "Desktop.h"
#include "UserWait.h"
#include "WndAdresse.h"
#include "WndPassword.h"
#include "WndRenommer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using AppTest::ModalDriver;

// What the box showed: each non-empty label's text and whether it is plain text.
struct Shown {
    // Every non-empty label text, in the order findChildren returns them.
    QStringList texts;
    // The subset of those texts whose label may render rich text, which is any format other than
    // PlainText (Qt::AutoText included).
    QStringList notPlain;
};

Shown readLabels(const QMessageBox* box)
{
    Shown shown;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        shown.texts << label->text();
        if (label->textFormat() != Qt::PlainText) {
            shown.notPlain << label->text();
        }
    }
    return shown;
}

// Looks up the button by its visible caption. If none matches, the test fails and the box is
// rejected, so that its event loop still ends.
void clickButton(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
}

TEST(DesktopDialogs, RouterAndServerDataAreShownAsPlainText)
{
    // Turns off the recording test mode, so real QMessageBox windows come up and the driver
    // answers them.
    Desktop::Testing::disable();

    struct Case {
        const char* what;
        QString message;
        // A null explanation selects showMessageBox. Any other value goes through
        // showMessageDialog, with the explanation shown as a second text.
        QString explanation; // null: a simple message box
    };
    const std::vector<Case> cases = {
        {"device name in a confirmation", QStringLiteral("Oublier l'appareil « <b>TV</b> » ?"),
         QStringLiteral("Il sera retiré de la liste de la Livebox.")},
        {"server body in an explanation", QStringLiteral("Erreur lors de la vérification"),
         QStringLiteral("Format de version invalide reçu du serveur (<html><body>1.2</body></html>).")},
        {"message box", QStringLiteral("<i>Impossible</i> de renommer l'appareil."), QString()},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        // A fresh driver per case, so a step left unplayed in one case cannot answer the next
        // case's box.
        ModalDriver driver;
        if (c.explanation.isNull()) {
            driver.then<QMessageBox>([&](QMessageBox* box) {
                shown = readLabels(box);
                box->button(QMessageBox::Ok)->click();
            });
            Desktop::showMessageBox(c.message);
        } else {
            driver.then<QMessageBox>([&](QMessageBox* box) {
                shown = readLabels(box);
                // The dialog's action caption is "Oublier", and clicking it must come back as
                // Desktop::Button::Action.
                clickButton(box, QStringLiteral("Oublier"));
            });
            Desktop::MessageDialog dialog;
            dialog.icon = Desktop::Icon::Caution;
            dialog.message = c.message;
            dialog.explanation = c.explanation;
            dialog.actionCaption = QStringLiteral("Oublier");
            dialog.cancelCaption = QStringLiteral("Annuler");
            EXPECT_EQ(Desktop::showMessageDialog(dialog), Desktop::Button::Action);
        }
        // Zero pending steps shows that the box came up and was of the expected type.
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_TRUE(shown.texts.contains(c.message)) << shown.texts.join(u'|').toStdString();
        if (!c.explanation.isNull()) {
            EXPECT_TRUE(shown.texts.contains(c.explanation)) << shown.texts.join(u'|').toStdString();
        }
        // The texts carry markup such as <b>, <html> and <i>. Showing them literally requires
        // every label holding them to be PlainText, not AutoText.
        EXPECT_TRUE(shown.notPlain.isEmpty()) << shown.notPlain.join(u'|').toStdString();
    }
}

// ---- Qt's own texts --------------------------------------------------------

QStringList visibleTexts(const QWidget* parent)
{
    // Collects visible texts only, because a file dialog keeps hidden children whose texts would
    // make the checks pass or fail wrongly.
    QStringList texts;
    for (const QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            texts << button->text();
        }
    }
    for (const QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    return texts;
}

// The save dialog Linux shows (Qt's own, with no platform theme) and its
// overwrite question speak French and open in the folder they are given.
TEST(DesktopDialogs, SaveDialogAndOverwriteQuestionAreFrenchAndStartInTheGivenFolder)
{
    Desktop::Testing::disable();
    // Forces Qt's own widget-based dialog, so its children and texts can be inspected on every
    // platform.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Creating the suggested file beforehand makes accepting it raise the overwrite question.
    QFile existing(folder.filePath(QStringLiteral("Infos_Livebox_.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString startFolder;
    QString name;
    QStringList dialogTexts;
    QString question;
    QStringList questionButtons;
    ModalDriver driver;
    driver
        .then<QFileDialog>([&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            // fileNameEdit is the object name of the name field inside Qt's own file dialog.
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialogTexts = visibleTexts(dialog);
            // Called through QDialog, the virtual accept still reaches the file dialog's own
            // handling, which asks before overwriting.
            static_cast<QDialog*>(dialog)->accept(); // the suggested file exists: the dialog asks first
        })
        .then<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            for (const QAbstractButton* button : box->buttons()) {
                questionButtons << button->text();
            }
            // Answering No returns to the file dialog, which the third step then rejects. The call
            // therefore returns an empty path.
            box->button(QMessageBox::No)->click();
        })
        .then<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    const QString path = Desktop::getSaveFileName(QStringLiteral("Exporter les informations Livebox"),
                                                  QStringLiteral("Choisissez l'emplacement du fichier"), folder.path(),
                                                  QStringLiteral("Infos_Livebox_.txt"));
    // Restored so that later tests get the platform's dialogs again.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);

    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(startFolder, QDir(folder.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("Infos_Livebox_.txt"));
    const QString all = dialogTexts.join(u'|');
    // The ampersands are the mnemonic markers Qt keeps in the texts.
    for (const char* text : {"&Enregistrer", "Annuler", "Voir dans :", "Fichiers de type :"}) {
        EXPECT_TRUE(dialogTexts.contains(QString::fromUtf8(text))) << text << " not in " << all.toStdString();
    }
    for (const char* english : {"&Save", "Cancel", "Look in:", "Files of type:"}) {
        EXPECT_FALSE(dialogTexts.contains(QLatin1String(english))) << english;
    }
    EXPECT_TRUE(question.contains(QStringLiteral("existe déjà"))) << question.toStdString();
    EXPECT_TRUE(questionButtons.contains(QStringLiteral("&Oui"))) << questionButtons.join(u'|').toStdString();
    EXPECT_TRUE(questionButtons.contains(QStringLiteral("&Non"))) << questionButtons.join(u'|').toStdString();
}

TEST(DesktopDialogs, TextFieldContextMenuIsFrench)
{
    QLineEdit field(QStringLiteral("Livebox"));
    // createStandardContextMenu hands the menu to the caller, who must delete it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Keeps only the text before the tab; after it Qt places the shortcut, which varies by
            // platform.
            items << action->text().section(u'\t', 0, 0);
        }
    }
    const QStringList expected = {QStringLiteral("&Annuler"),         QStringLiteral("&Rétablir"),
                                  QStringLiteral("Co&uper"),          QStringLiteral("Cop&ier"),
                                  QStringLiteral("Co&ller"),          QStringLiteral("Supprimer"),
                                  QStringLiteral("Tout sélectionner")};
    // Comparing the joined strings checks both the items and their order, and prints both lists
    // when they differ.
    EXPECT_EQ(items.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// ---- Size ---------------------------------------------------------------------

// A server that answers with a whole web page must not push the box's buttons
// off the screen: the box stays on screen and the page stays readable in full.
TEST(DesktopDialogs, ATallTextKeepsTheBoxAndItsButtonOnScreen)
{
    Desktop::Testing::disable();
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><body>\n");
    // 200 paragraphs make the text far taller than any screen.
    for (int i = 0; i < 200; ++i) {
        page += QStringLiteral("<p>Service momentanément indisponible, merci de réessayer plus tard.</p>\n");
    }
    page += QStringLiteral("</body></html>");
    const QString explanation = u"Format de version invalide reçu du serveur (" + page + u").";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    for (const bool simpleBox : {false, true}) {
        SCOPED_TRACE(simpleBox ? "message box" : "message dialog");
        QSize boxSize;
        QRect button;
        QString details;
        QStringList texts;
        ModalDriver driver;
        driver.then<QMessageBox>([&](QMessageBox* box) {
            boxSize = box->frameGeometry().size();
            // The box has a single button here, so the first one is the OK button.
            QAbstractButton* ok = box->buttons().constFirst();
            // The button's rectangle is mapped into the box's coordinates, so it can be compared
            // with the box's height.
            button = QRect(ok->mapTo(box, QPoint()), ok->size());
            details = box->detailedText();
            texts = readLabels(box).texts;
            ok->click();
        });
        if (simpleBox) {
            Desktop::showMessageBox(explanation);
        } else {
            Desktop::MessageDialog dialog;
            dialog.icon = Desktop::Icon::Stop;
            dialog.message = QStringLiteral("Erreur lors de la vérification");
            dialog.explanation = explanation;
            Desktop::showMessageDialog(dialog);
        }
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_LE(boxSize.height(), screen.height());
        EXPECT_LE(boxSize.width(), screen.width());
        EXPECT_GE(button.top(), 0);
        EXPECT_LE(button.bottom(), boxSize.height()) << "the button is inside the box";
        // The full text must be found in the box's detailed text, while the label checked below
        // shows only the start followed by an ellipsis.
        EXPECT_EQ(details, explanation) << "the whole text stays readable";
        EXPECT_TRUE(texts.contains(QStringLiteral("Format de version invalide reçu du serveur (<!DOCTYPE html> …")))
            << texts.join(u'|').toStdString();
    }
}

// ---- Busy cursor ----------------------------------------------------------

TEST(DesktopBusyCursor, ShownDuringTheCallOnlyAndGivesTheResultBack)
{
    // Precondition: no override cursor is set, or the checks below would read it.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Qt::CursorShape during = Qt::ArrowCursor;
    const bool result = Desktop::whileBusy([&] {
        during = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        return true;
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored after the call";
    {
        const Desktop::BusyCursor outer;
        // The busy call inside an already busy phase removes only what it set itself, so the outer
        // wait cursor stays.
        Desktop::whileBusy([] { return 0; });
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "nested: the outer one still shows";
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A dialog that comes in the middle of busy work waits for the user: it shows the
// normal pointer, and every cursor it lifted is back, in its order, once it has closed.
// The wait is marked as it begins and as it ends, for the router client.
TEST(DesktopBusyCursor, LiftedWhileADialogShowsAndBackAfterIt)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // The shape of the cursor on top, or the normal pointer when none is set.
    const auto shown = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    };
    struct Case {
        const char* what;
        // In test mode nothing is shown; the setOnShow callback stands where the dialog would
        // appear and reads the cursor there.
        bool testMode;                            // the recorded dialogs, else the real ones
        std::function<void(ModalDriver&)> answer; // real dialogs: how the driver closes it
        std::function<void()> show;
    };
    Qt::CursorShape during = Qt::WaitCursor;
    std::uint64_t marksDuring = 0;
    // The real dialogs' steps read the cursor and the UserWait counter while the dialog is up,
    // then reject it.
    const auto note = [&](QWidget* dialog) {
        during = shown();
        marksDuring = UserWait::Marks();
        static_cast<QDialog*>(dialog)->reject();
    };
    const std::vector<Case> cases = {
        {"recorded message box", true, {}, [] { Desktop::showMessageBox(QStringLiteral("Impossible")); }},
        {"recorded message dialog", true, {}, [] { Desktop::showMessageDialog({}); }},
        {"recorded save dialog",
         true,
         {},
         [] {
             Desktop::getSaveFileName(QStringLiteral("t"), QStringLiteral("p"), QDir::tempPath(), QStringLiteral("f"));
         }},
        {"message box", false, [&](ModalDriver& d) { d.then<QMessageBox>([&](QMessageBox* box) { note(box); }); },
         [] { Desktop::showMessageBox(QStringLiteral("Impossible")); }},
        {"message dialog", false, [&](ModalDriver& d) { d.then<QMessageBox>([&](QMessageBox* box) { note(box); }); },
         [] { Desktop::showMessageDialog({}); }},
        {"save dialog", false, [&](ModalDriver& d) { d.then<QFileDialog>([&](QFileDialog* dialog) { note(dialog); }); },
         [] {
             Desktop::getSaveFileName(QStringLiteral("t"), QStringLiteral("p"), QDir::tempPath(), QStringLiteral("f"));
         }},
        {"password window", false, [&](ModalDriver& d) { d.then<WndPassword>([&](WndPassword* w) { note(w); }); },
         [] { WndPassword().exec(); }},
        {"address window", false, [&](ModalDriver& d) { d.then<WndAdresse>([&](WndAdresse* w) { note(w); }); },
         [] { WndAdresse().exec(); }},
        {"rename window", false, [&](ModalDriver& d) { d.then<WndRenommer>([&](WndRenommer* w) { note(w); }); },
         [] { WndRenommer().exec(); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset each round, so a case whose dialog never appears fails the arrow check instead of
        // keeping the last case's value.
        during = Qt::WaitCursor;
        if (c.testMode) {
            Desktop::Testing::enable();
            Desktop::Testing::setOnShow([&](const Desktop::Testing::Record&) {
                during = shown();
                marksDuring = UserWait::Marks();
            });
        } else {
            Desktop::Testing::disable();
        }
        ModalDriver driver;
        if (c.answer) {
            c.answer(driver);
        }
        // Another cursor set before two nested busy phases: it is lifted too, and put back under them.
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        {
            const Desktop::BusyCursor outer;
            const Desktop::BusyCursor inner;
            const std::uint64_t marksBefore = UserWait::Marks();
            c.show();
            EXPECT_EQ(during, Qt::ArrowCursor) << "while the dialog shows";
            EXPECT_EQ(shown(), Qt::WaitCursor) << "once it has closed";
            // Marks must grow once as the dialog opens and again as it closes. For example, 4
            // before, 5 during and 6 after.
            EXPECT_GT(marksDuring, marksBefore) << "the wait began with the dialog";
            EXPECT_GT(UserWait::Marks(), marksDuring) << "and ended with it";
        }
        EXPECT_EQ(shown(), Qt::PointingHandCursor) << "the busy phases ended, the others' cursor stays";
        QGuiApplication::restoreOverrideCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "nothing more was set";
        EXPECT_EQ(driver.pending(), 0);
        // Cleared so that no later recorded dialog calls this test's lambda after its locals are
        // gone.
        Desktop::Testing::setOnShow(nullptr);
    }
    // Leaves test mode on and native dialogs allowed, the state the other tests start from.
    Desktop::Testing::enable();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

} // namespace
