/*
 * Tests a phone field that shows one stored text as a country list and a number, and joins the two
 * again when either changes. Owner plays the form around it: it records each report, stores it and
 * hands it straight back through setValue, so a test also shows that the field survives its own
 * output. Input goes through real key presses and the opened list, for which the window is made
 * active first.
 */
#include "ui/widgets/auto_field.h"
#include "ui/shared/people/phone_field.h"
#include "ui/widgets/field_column.h"
#include "ui_test_support.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

QLineEdit* editorOf(PhoneField* field) { return qobject_cast<QLineEdit*>(field->number()->editor()); }

// Types into the number field and presses Enter, which commits.
void typeNumber(PhoneField* field, const QString& text)
{
    // Selecting all and pressing Backspace empties the field first, so an empty text leaves it
    // blank and still commits.
    QLineEdit* edit = editorOf(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void chooseCountry(PhoneField* field, const QString& iso)
{
    QComboBox* list = field->prefixList();
    QTest::mouseClick(list, Qt::LeftButton);
    pump();
    // The entry is found by the country code in its item data, since several countries can share a
    // calling code.
    const QModelIndex entry = list->model()->index(list->findData(iso), 0);
    list->view()->setCurrentIndex(entry);
    QTest::keyClick(list->view(), Qt::Key_Return);
    pump();
}

// An owner that stores what the field reports and gives it back.
struct Owner {
    // Stays the first member: Owner owner{"..."} fills it by position.
    QString stored;
    QStringList reports;
    PhoneField* field = nullptr;
    std::function<void(const QString&)> onChanged()
    {
        // Captures the Owner and not the field, because the callback is made before the field
        // exists; the pointer is read when a report comes.
        return [this](const QString& text) {
            reports << text;
            stored = text;
            if (field) field->setValue(text);
        };
    }
};

} // namespace

TEST(PhoneField, SplitsASwissNumberIntoCountryAndDigitsAndJoinsThemBack)
{
    auto window = UiTest::shownWindow();
    QApplication::setActiveWindow(window.get());
    Owner owner{"0041 79 123 45 67"};
    owner.field = new PhoneField(owner.stored, owner.onChanged(), "Phone", window.get());
    owner.field->show();
    pump();
    EXPECT_EQ(owner.field->country().name, "Switzerland");
    EXPECT_EQ(owner.field->prefixList()->currentData().toString(), "CH");
    // The closed box shows flag and code only, while the open list adds the name, as in the
    // Italian entry below.
    EXPECT_EQ(owner.field->prefixList()->shownText(), PhoneCountry::split("+41").first.flag() + " +41");
    // "0041 79 123 45 67": 00 stands for +, 41 gives Switzerland, and the rest loses its spaces.
    EXPECT_EQ(owner.field->number()->text(), "791234567");
    EXPECT_EQ(owner.field->prefixList()->objectName(), "phone-prefix-Phone");
    EXPECT_EQ(owner.field->prefixList()->parentWidget()->width(), 118);
    EXPECT_EQ(owner.field->prefixList()->count(), 45);
    EXPECT_EQ(owner.field->prefixList()->itemText(0), PhoneCountry::italy().flag() + " Italy +39");

    // Another country takes the same number under its calling code.
    chooseCountry(owner.field, "AT");
    EXPECT_EQ(owner.stored, "+43 791234567");
    chooseCountry(owner.field, "CH");
    EXPECT_EQ(owner.stored, "+41 791234567");
}

TEST(PhoneField, ACallingCodeTypedInSwitchesTheCountry)
{
    auto window = UiTest::shownWindow();
    QApplication::setActiveWindow(window.get());
    Owner owner{"0044 20 7946 0000"};
    owner.field = new PhoneField(owner.stored, owner.onChanged(), "Phone", window.get());
    owner.field->show();
    pump();
    EXPECT_EQ(owner.field->country().name, "United Kingdom");
    EXPECT_EQ(owner.field->number()->text(), "2079460000");

    // The typed code wins over the chosen country: 0049 moves the field from the United Kingdom to
    // Germany and is cut from the number.
    typeNumber(owner.field, "0049 30 123");
    EXPECT_EQ(owner.field->country().name, "Germany");
    EXPECT_EQ(owner.reports.last(), "+49 30123");

    // Clearing the number stores nothing.
    typeNumber(owner.field, "");
    EXPECT_EQ(owner.reports.last(), "");
    EXPECT_EQ(owner.field->country().name, "Germany"); // a blank value keeps the country
}

TEST(PhoneField, ANumberWithoutCodeIsItalianAndKeepsItsSpaces)
{
    auto window = UiTest::shownWindow();
    QApplication::setActiveWindow(window.get());
    Owner owner{"333 12 34"};
    owner.field = new PhoneField(owner.stored, owner.onChanged(), "Emergency contact phone", window.get());
    owner.field->show();
    pump();
    EXPECT_EQ(owner.field->country().iso, "IT");
    EXPECT_EQ(owner.field->number()->text(), "333 12 34");
    typeNumber(owner.field, "333 12 35");
    // Without a code in the text the spaces stay, and the report puts +39 in front.
    EXPECT_EQ(owner.reports.last(), "+39 333 12 35");

    // +1 reads as Canada; the list still offers the United States on its own.
    owner.field->setValue("+1 555 0100");
    EXPECT_EQ(owner.field->country().iso, "CA");
    EXPECT_GE(owner.field->prefixList()->findData("US"), 0);
    chooseCountry(owner.field, "US");
    // The Owner has just handed back "+1 5550100", which read afresh would mean Canada; the field
    // keeps the chosen country when the code is the same.
    EXPECT_EQ(owner.field->country().iso, "US");
    EXPECT_EQ(owner.reports.last(), "+1 5550100");

    // With no number, choosing a country reports nothing.
    Owner empty;
    empty.field = new PhoneField("", empty.onChanged(), "Phone", window.get());
    empty.field->show();
    chooseCountry(empty.field, "FR");
    EXPECT_TRUE(empty.reports.isEmpty());
    // The choice is kept in the field even though nothing was reported.
    EXPECT_EQ(empty.field->country().iso, "FR");
}
