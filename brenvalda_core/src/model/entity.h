#pragma once

#include "model/sync_record.h"

#include <QString>

// Base of the typed read-only views over records. A view holds a pointer to a record owned
// by the store and reads it on every access; it never writes. Text getters give the empty
// text for an absent field.
class Entity
{
public:
    explicit Entity(const SyncRecord& record) : record_(&record) {}

    const SyncRecord& record() const { return *record_; }
    const QString& id() const { return record_->id; }

    bool isDeleted() const { return record_->isDeleted(); }
    // False when the field "active" is the boolean false or the record is deleted.
    bool active() const;
    // The numeric field "order" cut to a whole number; 0 when absent or no number.
    int order() const;

    QString date() const { return text("date"); }
    QString time() const { return text("time"); }
    QString name() const { return text("name"); }
    QString notes() const { return text("notes"); }
    QString baseId() const { return text("baseId"); }
    QString phone() const { return text("phone"); }
    QString city() const { return text("city"); }
    QString email() const { return text("email"); }

    bool operator==(const Entity& other) const { return record_ == other.record_; }

protected:
    // The field as text, "" when absent.
    QString text(FieldKey key) const { return record_->str(key).value_or(QString()); }
    // The field as trimmed text, "" when absent.
    QString trimmed(FieldKey key) const { return text(key).trimmed(); }
    // The field as text when that is not empty; nullopt otherwise.
    std::optional<QString> nonEmpty(FieldKey key) const;
    // The field when it is a non-empty text, else the name ("" when both are absent).
    QString textOrName(FieldKey key) const;

private:
    const SyncRecord* record_;
};

// A trimmed text, nullopt when nothing is left.
std::optional<QString> nonBlank(const std::optional<QString>& text);
