#pragma once

// Small helpers the profile's sections share.

#include "ui/profile/private_details.h"
#include "ui/widgets/auto_field.h"

#include <functional>
#include <initializer_list>
#include <utility>

class Person;
class QLabel;
class QWidget;
class Repo;
class RepoBuilder;

namespace ProfileParts {
// A wrapping label in a text style of the theme.
QLabel* text(const QString& text, const char* style = "body");
// Null for text that is empty once trimmed.
Json trimmedOrNull(const QString& text);
// Rebuilds with the signed-in person, or the hint while the record is missing.
RepoBuilder* meBuilder(Repo& repo, std::function<QWidget*(const Person&, const PersonSave&)> build);
// A labelled field named "field-" + key.
QWidget* textField(const QString& key, const QString& label, const QString& value, std::function<void(const QString&)> save,
                   AutoFieldOptions options = {});
// The widgets side by side with their stretch factors.
QWidget* rowOf(std::initializer_list<std::pair<QWidget*, int>> parts);
} // namespace ProfileParts
