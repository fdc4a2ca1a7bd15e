// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_box.h"
#include "controls.h"
#include "support/fixtures.h"
#include "support/interface_font.h"
#include "support/interface_language.h"
#include "support/modal.h"
#include "wizard/picture_canvas.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The place and the flags are read once the box is exposed, when it has its real position on the
// screen.
TEST(AboutBox, IsAnUntitledFixedBoxInTheMiddleOfTheScreen) {
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    EXPECT_EQ(box.size(), QSize(285, 240));
    // Equal minimum and maximum sizes are what keeps a Qt window from being resized.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowTitle().isEmpty());
    EXPECT_TRUE(box.isModal());
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));
    // QRect::center() rounds to whole pixels, so two centres can differ slightly for even and odd
    // sizes; a length of 2 allows one pixel on each axis. The available geometry leaves out panels
    // and docks.
    const QPoint offCentre =
        box.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
}

TEST(AboutBox, ControlsSitWhereTheLayoutPutsThemInTheirFonts) {
    const struct {
        const char* name;
        QRect geometry;
        QString text;
        Qt::Alignment alignment;
        int pixelSize; // 0: the system font's size
        bool bold;
        bool underline;
    } labels[] = {
        {"Label1", {58, 96, 169, 20}, QStringLiteral("Lunavel!"), Qt::AlignCenter, 0, true, false},
        {"Label_version",
         {106, 128, 82, 20},
         QStringLiteral("Version " LUNAVEL_VERSION),
         Qt::AlignLeft | Qt::AlignVCenter,
         11,
         false,
         false},
        {"Label_url",
         {20, 151, 245, 20},
         QStringLiteral("Cliquez ici pour visiter notre site web"),
         Qt::AlignCenter,
         11,
         false,
         true},
    };
    AboutBox box;
    const QFont system = box.font();

    for (const auto& expected : labels) {
        SCOPED_TRACE(expected.name);
        const auto* label = FindControl<QLabel>(box, QString::fromLatin1(expected.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), expected.geometry);
        EXPECT_EQ(label->text(), expected.text);
        EXPECT_EQ(label->alignment(), expected.alignment);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->font().family(), system.family());
        EXPECT_EQ(label->font().pixelSize(),
                  expected.pixelSize == 0 ? system.pixelSize() : expected.pixelSize);
        EXPECT_EQ(label->font().bold(), expected.bold);
        EXPECT_EQ(label->font().underline(), expected.underline);
    }
    const auto* url = FindControl<QLabel>(box, QStringLiteral("Label_url"));
    EXPECT_EQ(url->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    const auto* notice = FindControl<QLabel>(box, QStringLiteral("Label4"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->geometry(), QRect(20, 190, 240, 41));
    EXPECT_EQ(notice->alignment(), Qt::AlignCenter);
    EXPECT_EQ(notice->font().pixelSize(), 10);
    // The maker's notice, then the licence.
    const QStringList lines = notice->text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.back(), QStringLiteral("Licence : GNU GPL version 3 ou ultérieure"));
    EXPECT_LE(notice->fontMetrics().lineSpacing() * 3, notice->height());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.isEmpty());
        EXPECT_LE(notice->fontMetrics().horizontalAdvance(line), notice->width())
            << line.toStdString();
    }

    const auto* canvas = FindControl<PictureCanvas>(box, QStringLiteral("Canvas1"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->geometry(), QRect(113, 20, 64, 64));
    EXPECT_EQ(canvas->picture(), QStringLiteral("icon_32x322x"));
    EXPECT_FALSE(canvas->autoFillBackground());
    EXPECT_EQ(ClippedTexts(box), std::vector<std::string>());
}

// In a font with taller lines than the layout was drawn for (Noto Sans, the default of many
// systems, is one), every text still shows whole, the box growing as it must.
TEST(AboutBox, EveryTextShowsWholeInTallerFonts) {
    InEachTallerFont([&](const QString& family) {
        for (const bool french : {true, false}) {
            SCOPED_TRACE(family.toStdString() + (french ? ", French" : ", English"));
            SetInterfaceFrench(french);
            AboutBox box;
            box.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            const auto* notice = FindControl<QLabel>(box, QStringLiteral("Label4"));
            ASSERT_TRUE(notice->fontInfo().family().startsWith(family))
                << notice->fontInfo().family().toStdString();
            EXPECT_EQ(ClippedTexts(box), std::vector<std::string>());
            EXPECT_EQ(box.width(), 285);
            EXPECT_GE(box.height(), 240);
            EXPECT_EQ(box.minimumSize(), box.maximumSize());
        }
    });
}

// Where the desktop cannot open a web address (as here, without a window system), the press says
// so instead of doing nothing, and the About box stays.
TEST(AboutBox, APressOnTheLinkThatCannotOpenTheSiteSaysSo) {
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // In place before the press, because a modal message opened from the press handler would hold
    // up mousePress() until something answers it.
    ModalAnswerer answerer(QStringLiteral("OK"));

    // There is no release, so the label has to act on the press alone.
    QTest::mousePress(FindControl<QLabel>(box, QStringLiteral("Label_url")), Qt::LeftButton);

    // Asserted, since the next check takes the first answer by index.
    ASSERT_TRUE(answerer.wait());
    EXPECT_EQ(answerer.answered()[0].texts,
              (QStringList{QStringLiteral("Le site web n'a pas pu être ouvert."),
                           QStringLiteral(LUNAVEL_WEBSITE_URL)}));
    EXPECT_TRUE(box.isVisible());
}

} // namespace
} // namespace lunavel
