// The real message dialog and message box (test mode off): router and server
// data inside a message is shown character for character, never read as HTML.

#include "AppTestSupport.h"

#include "Desktop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

using AppTest::ModalDriver;

// What the box showed: each non-empty label's text and whether it is plain text.
struct Shown {
    QStringList texts;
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
    Desktop::Testing::disable();

    struct Case {
        const char* what;
        QString message;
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
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_TRUE(shown.texts.contains(c.message)) << shown.texts.join(u'|').toStdString();
        if (!c.explanation.isNull()) {
            EXPECT_TRUE(shown.texts.contains(c.explanation)) << shown.texts.join(u'|').toStdString();
        }
        EXPECT_TRUE(shown.notPlain.isEmpty()) << shown.notPlain.join(u'|').toStdString();
    }
}

} // namespace
