// The open-source licences page: every shipped part comes with the text of the licence it names,
// and the page shows that text on request.
#include "ui/settings/licences_screen.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A phrase only the named licence's text holds (and, for the BSD ones, what tells them apart).
struct LicenceMark {
    const char* licence;
    const char* phrase;
    // Null means there is nothing to rule out. The BSD 2-Clause row needs it because the 3-Clause
    // text holds the same redistribution phrase, so only the missing "Neither the name" tells the
    // two apart.
    const char* absent = nullptr;
};

// Rows are tried in this order and matched as prefixes of the licence name, so a row whose name
// begins with another row's name has to stand before it.
const LicenceMark kLicenceMarks[] = {
    {"GNU Lesser General Public License v3", "Version 3, 29 June 2007"},
    {"GNU Lesser General Public License v2.1", "Version 2.1, February 1999"},
    {"Apache License 2.0", "Apache License"},
    {"MIT License", "Permission is hereby granted, free of charge"},
    {"BSD 2-Clause License", "Redistribution and use in source and binary forms", "Neither the name"},
    {"BSD 3-Clause License", "Neither the name"},
    {"Boost Software License 1.0", "Boost Software License - Version 1.0"},
    {"Public domain", "public domain"},
    {"ISC License", "Permission to use, copy, modify, and/or distribute this software"},
    {"zlib License", "This software is provided 'as-is'"},
    {"SIL Open Font License 1.1", "SIL OPEN FONT LICENSE Version 1.1"},
    {"Creative Commons Attribution 4.0 International", "Attribution 4.0 International"},
};

// Matching the beginning lets a component add words after the licence name, such as "MIT License"
// followed by a remark. The result points into the static table, or is null when no row fits.
const LicenceMark* licenceMarkOf(const QString& licence)
{
    for (const LicenceMark& mark : kLicenceMarks)
        if (licence.startsWith(QString::fromLatin1(mark.licence))) return &mark;
    return nullptr;
}

} // namespace

TEST(Licences, EveryShippedPartCarriesTheTextOfTheLicenceItNames)
{
    QStringList names;
    for (const Licences::Component& c : Licences::shipped()) {
        names << c.name;
        const QString text = Licences::text(c);
        // A missing text ends the test at that part, while a wrong phrase further down is recorded
        // and the loop goes on to the next part.
        ASSERT_FALSE(text.isEmpty()) << qPrintable(c.name) << " has no licence text";
        const LicenceMark* mark = licenceMarkOf(c.licence);
        // A part under a licence new to the table fails here until a row is added; the lines below
        // dereference the mark.
        ASSERT_NE(mark, nullptr) << qPrintable(c.licence) << " has no mark in this test";
        EXPECT_TRUE(text.contains(QString::fromLatin1(mark->phrase))) << qPrintable(c.name);
        if (mark->absent) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(mark->absent))) << qPrintable(c.name);
        }
    }
    // Shipped inside the program for the 3D terrain page.
    EXPECT_TRUE(names.contains(QStringLiteral("MapLibre GL JS")));
    // removeDuplicates returns how many entries it took out, so 0 means no part is listed twice.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(Licences, ThePageShowsALicenceTextOnRequest)
{
    auto window = UiTest::shownWindow(900, 700);
    auto* screen = new LicencesScreen(window.get());
    screen->resize(900, 700);
    screen->show();
    UiTest::pump();
    // The buttons share one object name, so their number can be compared with the number of
    // shipped parts.
    const QList<QPushButton*> buttons = screen->findChildren<QPushButton*>(QStringLiteral("licence-show"));
    ASSERT_EQ(buttons.size(), qsizetype(Licences::shipped().size()));
    EXPECT_EQ(screen->findChild<QPlainTextEdit*>(QStringLiteral("licence-text")), nullptr) << "texts wait for a request";

    buttons.first()->click();
    UiTest::pump();
    auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("licence-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    // Comparing with front() relies on the page listing the parts in the order of shipped().
    EXPECT_EQ(text->toPlainText(), Licences::text(Licences::shipped().front()));
    buttons.first()->click();
    UiTest::pump();
    // The text widget is still read after the second click, so the page has to hide it and not
    // delete it.
    EXPECT_FALSE(text->isVisible());
}
