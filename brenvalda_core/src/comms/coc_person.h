#pragma once

#include <QString>

class Person;

namespace CocPerson {

bool isCoc(const Person& person);
// The person's "cocRegion", "" when missing.
QString cocRegionId(const Person& person);

} // namespace CocPerson
