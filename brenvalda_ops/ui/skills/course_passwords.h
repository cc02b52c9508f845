#pragma once

// Course platform passwords in the system keychain, kept in memory for the program's life;
// memory only on a system without a keychain.

#include "skills/skills.h"

#include <QHash>

class KeychainCoursePasswords final : public CoursePasswords
{
public:
    explicit KeychainCoursePasswords(QString service = QStringLiteral("Brenvalda Ops course platforms"));

    std::optional<QString> read(const QString& key) const override;
    bool write(const QString& key, const QString& password) override;

private:
    bool keychainUsable() const;

    QString service_;
    mutable QHash<QString, std::optional<QString>> cache_;
    mutable bool keychain_ = true;
    mutable bool probed_ = false;
};
