#pragma once

// Filling the program's fields by keyboard and mouse, as a person does.

#include "ui/widgets/auto_field.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace UiTest {

// Replaces the text of the field's box (select all, erase, type) and leaves it with Enter.
inline void typeIntoField(AutoField* field, const QString& text, const QString& what = {})
{
    ASSERT_TRUE(field) << "no field " << what.toStdString();
    auto* edit = qobject_cast<QLineEdit*>(field->editor());
    ASSERT_TRUE(edit) << "no text box in " << what.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
}

inline void clickButton(QAbstractButton* button, const QString& what = {})
{
    ASSERT_TRUE(button) << "no button " << what.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    pump();
}

} // namespace UiTest
