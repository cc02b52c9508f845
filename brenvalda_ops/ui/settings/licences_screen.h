#pragma once

// The open-source licences page: every library, font, icon set and data set the program ships,
// what it is used for, its licence and, where the licence asks for one, its credit line.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace Licences {

struct Component {
    QString name;
    QString use;
    QString licence;
    QString credit; // empty where the licence asks for none beyond its name
};

// In the order shown: the toolkit, then libraries, fonts and icons, then data.
const std::vector<Component>& shipped();
// The files under ":/licences" that hold a component's licence text, in the order shown.
const QStringList& textsOf(const QString& name);
// Those files' texts, one after the other.
QString text(const Component& component);

} // namespace Licences

class LicencesScreen : public QWidget {
    Q_OBJECT
public:
    explicit LicencesScreen(QWidget* parent = nullptr);
};
