#pragma once

// What one running program keeps in memory beside its records, for as long as its store lives,
// in place of a function-local static that every window and every test of the process would
// share: state a screen keeps across its rebuilds (a draft, a choice, a post under way), a choice
// screens share (the helicopter picked, the mission being edited), and the platform seams tests
// replace (a file picker, a client getter). One value of each type per store, made on first use
// and owned by the store, so it goes with the services that own the store; a test replaces a
// seam in the store it builds, and the next test's store starts afresh.
//
//   struct MyDrafts { QHash<QString, Draft> byId; };
//   MyDrafts& drafts = StoreState::of<MyDrafts>(repo);
//
// Types are told apart by their name: give a type in an unnamed namespace a name no other file
// uses.
//
// What belongs to the running application and to no store (the look in force in every window,
// the application's own event filters, pictures decoded for every store) is kept the same way
// by the application object: AppState::of<T>(). It goes with the application, so a test's next
// application starts afresh.

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <typeinfo>

namespace StoreState {

namespace Detail {

template <typename T>
class Holder : public QObject {
public:
    explicit Holder(QObject* owner) : QObject(owner) {}
    T value{};
};

template <typename T>
const QString& key()
{
    static const QString name = QStringLiteral("store-state:") + QString::fromLatin1(typeid(T).name());
    return name;
}

} // namespace Detail

// The store's value of type T. The state is not the store's data, so a store seen as const
// still keeps it.
template <typename T>
T& of(const QObject& store)
{
    auto& owner = const_cast<QObject&>(store);
    const QString& name = Detail::key<T>();
    if (auto* found = owner.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return static_cast<Detail::Holder<T>*>(found)->value;
    auto* made = new Detail::Holder<T>(&owner);
    made->setObjectName(name);
    return made->value;
}

} // namespace StoreState

namespace AppState {

// The running application's value of type T; there must be an application.
template <typename T>
T& of()
{
    Q_ASSERT(QCoreApplication::instance());
    return StoreState::of<T>(*QCoreApplication::instance());
}

} // namespace AppState
