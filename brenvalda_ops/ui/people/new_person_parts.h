#pragma once

// What the chip dialogs and the new-person card share.

#include <QColor>
#include <QString>

#include <exception>

class QHBoxLayout;

namespace NewPersonParts {
// The error itself, or the cause a failed read wraps.
std::exception_ptr causeOf(std::exception_ptr error);
// Whether the error is an E.
template <typename E>
bool is(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}
// A dialog's title beside its icon.
QHBoxLayout* titleRow(const QString& icon, const QString& title, const QColor& colour = {});
} // namespace NewPersonParts
