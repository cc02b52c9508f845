/*
 * Lets tests run form code without screens or a running application loop: awaitTask() turns a
 * coroutine into a plain call, TableForm takes its sections from the test, and FormsFixture writes
 * people, authors and signatures into the store. The field helpers make the definitions that a
 * test returns from TableForm::build. The fixture's clock is fixed, so results that depend on the
 * time stay the same from run to run.
 */
#pragma once

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/lookups.h"
#include "support/entity_fixture.h"
#include "util/dates.h"
#include "util/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QEventLoop>
#include <QTimeZone>

#include <exception>
#include <functional>

// Runs a task to its end in a nested event loop and gives its value or throws its exception
// (QCoro::waitFor never returns when the task throws).
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> out;
    bool done = false;
    QEventLoop loop;
    // The coroutine uses the captures of this lambda after it resumes, so the lambda is a named
    // local that lives until the loop has ended.
    auto run = [&]() -> QCoro::Task<> {
        try {
            out = co_await task;
        } catch (...) {
            // Caught here so that done and quit() below are still reached; otherwise a throwing
            // task would leave the loop running.
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that never suspends has finished by now, and its quit() came before the loop ran.
    // Entering exec() then would wait forever.
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    // Without an error the value is set; it is moved out, so T may be a type that cannot be
    // copied.
    return std::move(*out);
}

// A form type whose sections a test sets, for checking the framework on its own.
class TableForm : public FormType
{
public:
    // Both functions may stay unset: sections() and extraMissing() then give empty lists, where
    // calling an empty std::function would throw.
    std::function<QList<SectionDef>(const FormContext&)> build;
    std::function<QStringList(const FormContext&)> extra;

    QString id() const override { return QStringLiteral("table"); }
    QString title() const override { return QStringLiteral("Table form"); }
    QString description() const override { return QStringLiteral("A form for tests."); }
    QString reference() const override { return QStringLiteral("REF-1"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override { return build ? build(ctx) : QList<SectionDef>{}; }
    QCoro::Task<QByteArray> buildPdf(const FormContext&, const PdfResources&, LoadBlob) const override { co_return {}; }
    QString fileName(const FormContext& ctx, const QDateTime& time) const override { return standardName(ctx, time, "Table"); }
    QStringList extraMissing(const FormContext& ctx) const override { return extra ? extra(ctx) : QStringList{}; }
};

inline FieldDef formField(const QString& key, FieldKind kind, bool required = true, ContextValue derive = {})
{
    FieldDef f;
    f.key = key;
    f.label = key.toUpper();
    f.kind = kind;
    f.required = required;
    f.derive = std::move(derive);
    return f;
}

inline FieldDef signatureField(const QString& key, std::optional<QString> signer, bool required = true)
{
    FieldDef f = formField(key, FieldKind::signature, required);
    // Captures the signer by value, because the field keeps this function after the helper has
    // returned. Every context gets the same answer, nullopt included.
    f.signer = [signer](const FormContext&) { return signer; };
    return f;
}

// Records written the way devices write them: each patch under its author.
struct FormsFixture : EntityFixture {
    // 5 March 2024 07:05 local.
    QDateTime now{QDate(2024, 3, 5), QTime(7, 5), QTimeZone("Europe/Rome")};

    const SyncRecord& putAs(const QString& author, const QString& type, const QString& id, const JsonObject& fields)
    {
        store.setAuthor(author);
        const SyncRecord& r = put(type, id, fields);
        // Clears the author, so a later plain put() is not written under this one.
        store.setAuthor(std::nullopt);
        return r;
    }

    void person(const QString& id, const QString& first, const QString& last, JsonObject more = {})
    {
        // Set after the extra fields, so the name arguments win over names in `more`.
        more["firstName"] = toJson(first);
        more["lastName"] = toJson(last);
        put("user", id, more);
    }

    // A signature of the key written by `author`.
    void sign(const QString& formId, const QString& key, const QString& author, const QString& userId,
              const std::optional<QString>& onBehalfBy = std::nullopt, const QString& at = "2024-03-05T06:01:00.000Z")
    {
        // The default time is 07:01 in Rome, which is on UTC+1 in early March, four minutes before
        // `now`. The author of the patch and the userId in the mark are separate, so a test can
        // make them differ.
        JsonObject mark{{"userId", toJson(userId)}, {"at", toJson(at)}};
        if (onBehalfBy) mark["onBehalfBy"] = toJson(*onBehalfBy);
        putAs(author, "form", formId, {{("sig." + key).toStdString(), mark}});
    }
};
