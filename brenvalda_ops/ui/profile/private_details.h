#pragma once

// The private details of a person (home address, birth data, nationality, tax code, emergency
// contact) and the gender choice, as the profile and the office's person page show them.

#include "util/json.h"

#include <QString>

#include <functional>

class Person;
class QWidget;
class SectionCard;

using PersonSave = std::function<void(const QString& key, const Json& value)>;

// Home address, birth data, nationality, tax code and emergency contact of any person, saved
// through the function given; whoever shows it decides who may.
SectionCard* makePrivateDetailsCard(const Person& person, PersonSave save, const QString& note = {});
QWidget* makeGenderField(const Person& person, PersonSave save);

// The label of a private-detail field.
QString privateDetailLabel(const QString& key);
