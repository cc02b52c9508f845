/*
 * Holds two helpers for dialogs: one unwraps the cause from a failed chip read, the other builds a
 * title row.
 */
#include "ui/people/new_person_parts.h"

#include "services/id_chip.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

// The error itself, or the cause a failed read wraps.
std::exception_ptr NewPersonParts::causeOf(std::exception_ptr error)
{
    try {
        // An exception_ptr shows its type only when rethrown, and rethrowing a null one is
        // undefined.
        if (error) std::rethrow_exception(error);
    } catch (const ChipReadException& e) {
        return e.cause();
    } catch (...) {
    }
    // Reached for null and for errors of other types.
    return error;
}

QHBoxLayout* NewPersonParts::titleRow(const QString& icon, const QString& title, const QColor& colour)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(icon, 28, colour));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialog-title"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    heading->setWordWrap(true);
    row->addWidget(heading, 1);
    return row;
}
