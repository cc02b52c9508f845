#pragma once

// What the alpine report's editors share: who may change it and the note shown to the others.

#include "forms/form_context.h"

#include <QString>

class QWidget;
class Repo;

namespace AlpineParts {
// Only the duty's alpine rescuer, or a creator.
bool canFill(Repo& repo, const FormContext& ctx);
// "Only " + who + " can change this.", with a lock.
QWidget* lockedNote(const QString& who, const QString& name, QWidget* parent);
} // namespace AlpineParts
