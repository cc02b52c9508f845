#pragma once

// The private details of a person's "user" record: home address, birth data, nationality, tax
// code and emergency contact. Only those Person::personalVisibleTo admits are served them.

#include <QStringView>

namespace PrivateDetails {

inline bool isPrivateKey(QStringView key)
{
    return key.startsWith(u"address.") || key.startsWith(u"emergency.") || key == u"birthDate" ||
           key == u"birthPlace" || key == u"nationality" || key == u"taxCode";
}

} // namespace PrivateDetails
