#pragma once

// Which helicopter type the map draws procedures for: automatic (the type of the helicopter of
// the user's duty), every type ("*"), or one fixed type. The choice is one for the whole
// program and kept on this device under "map.procedureHelicopter".

#include "model/duty.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;
class Repo;

class ProcedureHelicopter : public QObject {
    Q_OBJECT
public:
    static inline const QString metaKey = QStringLiteral("map.procedureHelicopter");
    static inline const QString all = QStringLiteral("*");

    // The program's, kept with its store.
    static ProcedureHelicopter& of(const Repo& repo);
    // None: automatic.
    const std::optional<QString>& chosen() const { return chosen_; }

    // A model trimmed and in upper case.
    static QString typeKey(const QString& model);
    // Restores the choice; a stored helicopter id becomes its type.
    static void load(Repo& repo);
    // Sets the choice (listeners hear at once), then stores it; none removes the key.
    static void choose(Repo& repo, const std::optional<QString>& key);
    // The type the procedures are chosen by; none for all, and when automatic finds no type.
    static std::optional<QString> effective(const Repo& repo, const std::optional<Duty>& currentDuty);

    struct Type {
        QString key;
        QStringList registrations;
    };
    // The distinct types of the active helicopters with registration and model, by key.
    static QList<Type> types(const RecordLookup& lookup);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> chosen_;
};
