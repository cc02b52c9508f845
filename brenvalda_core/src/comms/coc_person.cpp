#include "comms/coc_person.h"

#include "model/person.h"

namespace CocPerson {

bool isCoc(const Person& person) { return person.hasRole(UserRole::coc); }
QString cocRegionId(const Person& person) { return person.record().str("cocRegion").value_or(QString()); }

} // namespace CocPerson
