// The about box.

#include "Desktop.h"
#include "Extras.h"
#include "KestraneConfig.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Desktop::Testing::Record;

TEST(AboutBox, ShowsNameVersionAndDescription)
{
    // The per-case reset leaves the dialog queue empty and test mode on, so the box is recorded
    // rather than shown, and nothing else, such as opening the site, may be recorded after it.
    EXPECT_TRUE(Extras::MenuAbout());

    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    ASSERT_EQ(records[0].kind, Record::Kind::MessageDialog);
    const Desktop::MessageDialog& d = records[0].dialog;
    EXPECT_EQ(d.icon, Desktop::Icon::Note);
    EXPECT_EQ(d.title.toStdString(), "À propos de Kestrane");
    EXPECT_EQ(d.message.toStdString(), "Kestrane 1.1.0");
    EXPECT_EQ(d.explanation.toStdString(),
              "Application de contrôle pour les routeurs Orange Livebox 4, 5, 6, 7, W7 et S.\n\n"
              "Permet la gestion du Wi-Fi, des sauvegardes, de la luminosité des LED, du DECT et des actions "
              "système de votre Livebox.");
    EXPECT_EQ(d.actionCaption.toStdString(), "Visiter le site");
    EXPECT_EQ(d.cancelCaption.toStdString(), "OK");
    // The OK button, not the site link, is the default one.
    EXPECT_TRUE(d.cancelIsDefault);
    EXPECT_TRUE(d.alternateCaption.isEmpty());
}

// One choice in the box: the button the queued answer presses, and whether an OpenUrl record must
// follow the dialog record.
struct AboutCase {
    const char* name;
    Desktop::Button pressed;
    bool opensSite;
};

// Prints only the case's name, so failures name the case instead of its bytes.
void PrintTo(const AboutCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutBoxButton : public ::testing::TestWithParam<AboutCase> {};

// Chosen twice in a row: each time the box shows again and only "Visiter le site" opens the site.
TEST_P(AboutBoxButton, OnlyTheActionOpensTheSite)
{
    // Two rounds show that the first choice leaves nothing that changes the second showing; the
    // reset empties the records, so each round's records start at index 0.
    for (int round = 0; round < 2; ++round) {
        Desktop::Testing::reset();
        Desktop::Testing::queueButton(GetParam().pressed);
        Extras::MenuAbout();

        const auto& records = Desktop::Testing::records();
        ASSERT_EQ(records.size(), GetParam().opensSite ? 2U : 1U) << "round " << round;
        EXPECT_EQ(records[0].kind, Record::Kind::MessageDialog);
        if (GetParam().opensSite) {
            EXPECT_EQ(records[1].kind, Record::Kind::OpenUrl);
            EXPECT_EQ(records[1].text.toStdString(), KESTRANE_WEBSITE);
        }
    }
}

// The generator turns each case's name into the test's suffix, as in
// Buttons/AboutBoxButton.OnlyTheActionOpensTheSite/VisitSite.
INSTANTIATE_TEST_SUITE_P(Buttons, AboutBoxButton,
                         ::testing::Values(AboutCase{"VisitSite", Desktop::Button::Action, true},
                                           AboutCase{"Ok", Desktop::Button::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
