#include "ui/skills/course_passwords.h"

#include "services/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

// Runs a keychain job to its end; the access card reads while it builds, so it waits here.
QKeychain::Error coursePasswordsRun(QKeychain::Job* job)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, &done] {
        done = true;
        loop.quit();
    });
    job->setAutoDelete(false);
    job->start();
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job->error();
}

bool coursePasswordsNoKeychain(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

} // namespace

KeychainCoursePasswords::KeychainCoursePasswords(QString service) : service_(std::move(service)) {}

bool KeychainCoursePasswords::keychainUsable() const
{
    // A keychain that would first have the person create a keyring is not asked at all.
    if (keychain_ && !probed_) keychain_ = keychainWouldAskForAKeyring().isEmpty();
    probed_ = true;
    return keychain_;
}

std::optional<QString> KeychainCoursePasswords::read(const QString& key) const
{
    if (const auto hit = cache_.constFind(key); hit != cache_.cend()) return *hit;
    std::optional<QString> value;
    if (keychainUsable()) {
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(key);
        const QKeychain::Error e = coursePasswordsRun(&job);
        if (e == QKeychain::NoError) value = job.textData();
        else if (coursePasswordsNoKeychain(e)) keychain_ = false;
    }
    cache_.insert(key, value);
    return value;
}

bool KeychainCoursePasswords::write(const QString& key, const QString& password)
{
    if (keychainUsable()) {
        QKeychain::Error e = QKeychain::NoError;
        if (password.isEmpty()) {
            QKeychain::DeletePasswordJob job(service_);
            job.setKey(key);
            e = coursePasswordsRun(&job);
            if (e == QKeychain::EntryNotFound) e = QKeychain::NoError;
        } else {
            QKeychain::WritePasswordJob job(service_);
            job.setKey(key);
            job.setTextData(password);
            e = coursePasswordsRun(&job);
        }
        if (e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser) return false;
        if (coursePasswordsNoKeychain(e)) keychain_ = false;
    }
    cache_.insert(key, password.isEmpty() ? std::nullopt : std::optional<QString>(password));
    return true;
}
