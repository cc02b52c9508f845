#include "ui/widgets/app_fonts.h"
#include "ui/widgets/material_icon.h"

#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>

TEST(MaterialIcon, NamesDrawAsOneGlyphIncludingVariantNames)
{
    struct Case { const char* name; const char* ligature; };
    const Case cases[] = {
        {"cloud_off", "cloud_off"},
        {"cloud_done_outlined", "cloud_done"},
        {"no_photography_outlined", "no_photography"},
        {"image_outlined", "image"},
        {"lock_outline", "lock_outline"},
        {"task_alt", "task_alt"},
        {"apps", "apps"},
        {"warning_amber", "warning_amber"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(materialLigature(name), QString::fromLatin1(c.ligature)) << c.name;
        EXPECT_TRUE(hasMaterialIcon(materialLigature(name))) << c.name;
    }
    EXPECT_FALSE(hasMaterialIcon(QStringLiteral("no_such_icon_name")));
}

TEST(MaterialIcon, DrawsInTheGivenColour)
{
    const QImage image = materialIconPixmap(QStringLiteral("circle"), 24, Qt::red).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::red));      // a filled circle's centre
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);               // corners stay clear
    const QImage twice = materialIcon(QStringLiteral("circle"), Qt::blue).pixmap(QSize(24, 24), 2.0).toImage();
    EXPECT_EQ(twice.size(), QSize(48, 48));
    EXPECT_EQ(twice.pixelColor(24, 24), QColor(Qt::blue));
}

TEST(MaterialIcon, ReadOnAWorkThreadTheFontsAreReadyForTheWindow)
{
    AppFonts::prepare();
    AppFonts::prepare();
    AppFonts::ready();
    EXPECT_TRUE(QFontDatabase::families().contains(materialIconFont(24).family()));
    EXPECT_TRUE(hasMaterialIcon(QStringLiteral("home")));
    EXPECT_EQ(materialIconPixmap(QStringLiteral("circle"), 24, Qt::red).toImage().pixelColor(12, 12), QColor(Qt::red));
}
