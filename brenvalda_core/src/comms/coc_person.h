#pragma once

#include <QString>

class Person;

// The operation-centre side of a person.
namespace CocPerson {

bool isCoc(const Person& person);
// At least one role, and every role is coc.
bool isCocOnly(const Person& person);
// An operation-centre user or a people manager.
bool canUseCoc(const Person& person);
// Opens the operation-centre view (a new mission at a point of the map): canUseCoc, or the page
// right pageCoc.
bool canOpenCocView(const Person& person);
// A people manager may act for an active operation-centre user.
bool canActFor(const Person& person, const Person& other);
// The person's "cocRegion", "" when missing.
QString cocRegionId(const Person& person);
bool isAlpineCentre(const Person& person);

} // namespace CocPerson
