#pragma once

// The line on a card or row that says the server refused what the person did there, with the
// server's reason: the store has shown its own copy again meanwhile, and the line says why the
// change is gone. A line is made with the card (a rebuilt card shows it again) and hides once
// the person acts on those records again.

#include <QHash>
#include <QLabel>
#include <QStringList>

#include <optional>

class Repo;

namespace RefusalLineDetail {

// The refusals the person has not acted past, by record: one board per store, told by the
// store as each answer is applied.
class Board : public QObject {
    Q_OBJECT
public:
    static Board& of(Repo& repo);

    std::optional<QString> reason(const QString& id) const;
    void forget(const QStringList& ids);

Q_SIGNALS:
    void changed();

private:
    explicit Board(Repo& repo);
    QHash<QString, QString> reasons_;
};

} // namespace RefusalLineDetail

class RefusalLine : public QLabel {
    Q_OBJECT
public:
    // Named after the card's name with "-refused".
    RefusalLine(Repo& repo, QStringList recordIds, const QString& cardName, QWidget* parent = nullptr);

    // The person acts on the records again: an earlier refusal is no longer what they see.
    void acted();

    // The latest refusal of the record since the person last acted on it on this device.
    static std::optional<QString> refusalOf(Repo& repo, const QString& recordId);

private:
    void refresh();

    Repo& repo_;
    QStringList ids_;
};
