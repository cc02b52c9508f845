/*
 * Collects signature images through modal dialogs and writes signature marks into form records.
 * signSlots() and signFor() read the signature mode, gather an image where the mode asks for one,
 * and store the marks through writeFields() at the very end, so leaving a dialog midway changes
 * nothing on the form. Images are stored as blobs, and a mark holds the blob's id with the signer,
 * the time and the person who signed on their behalf. Both functions watch the page with a
 * QPointer and give up when it has gone during a wait.
 */
#include "ui/shared/forms/form_signing.h"

#include "model/form_record.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "model/settings.h"
#include "services/repo.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/signature_canvas.h"
#include "ui/widgets/signature_image.h"
#include "util/json.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString utcNowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QString quotedLabel(const FieldDef& f) { return QStringLiteral("\"") + f.label + QStringLiteral("\""); }

// A first name of blanks counts as missing. The dialog for signing on behalf then says "they" in
// its text and the full name on its button.
QString firstNameOr(const Person& p, const QString& fallback)
{
    const QString first = p.firstName().trimmed();
    return first.isEmpty() ? fallback : first;
}

// Gives the awaiting coroutine an answer on both ways out. destroyed covers a dialog deleted while
// open, for instance together with its page; without it the coroutine would wait for an answer
// that cannot come.
ModalResult<bool> openSigningDialog(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// The drawing stored as a blob; none when nothing was drawn.
QCoro::Task<std::optional<QString>> drawnSignatureBlob(QWidget* page, Repo& repo, QString title, QString prompt)
{
    const auto bytes = co_await drawSignature(page, false, title, prompt);
    if (!bytes) co_return std::nullopt;
    co_return repo.addBlob(*bytes, QStringLiteral("image/png"));
}

// The people and the field come in as references, so the caller has to keep them alive until the
// task ends. signFor() does so by awaiting it on the spot.
QCoro::Task<bool> onBehalfDialog(QWidget* page, Repo& repo, const Person& me, const Person& person, const FieldDef& field)
{
    const QString first = firstNameOr(person, QStringLiteral("they"));
    auto* dialog = new AskDialog(page, QStringLiteral("You are signing for ") + person.fullName(),
                                 QStringLiteral("Sign for ") + firstNameOr(person, person.fullName()));
    dialog->setObjectName(QStringLiteral("on-behalf-dialog"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    auto* text = new QLabel(QStringLiteral("This is not your signature: the signature of ") + person.fullName() +
                                QStringLiteral(" from their profile will be placed on ") + quotedLabel(field) + QStringLiteral(".\n") +
                                QStringLiteral("Only continue if ") + first + QStringLiteral(" confirmed it") +
                                (me.isStation() ? QStringLiteral(" in person") : QStringLiteral(" and cannot sign on their own device")) +
                                QStringLiteral(". The document records that ") + me.fullName() + QStringLiteral(" signed on their behalf."),
                            body);
    text->setObjectName(QStringLiteral("on-behalf-text"));
    text->setWordWrap(true);
    l->addWidget(text);
    auto* panel = new QWidget(body);
    // A child widget does not paint its palette's Window colour by itself; without this the paper
    // colour set below would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ScreenColours::now().paper);
    panel->setPalette(pal);
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(new SignatureImage(repo, person.signatureId(), 56, panel));
    l->addWidget(panel);
    dialog->setBody(body);
    dialog->actionButton()->setStyleSheet(
        QStringLiteral("background:%1;color:%2;").arg(cssColour(ScreenColours::now().orange), cssColour(ScreenColours::now().ink)));
    const std::optional<bool> ok = co_await openSigningDialog(dialog);
    co_return ok.value_or(false);
}

} // namespace

QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget* context, bool profile, QString title, QString prompt)
{
    if (profile) {
        title = QStringLiteral("Your signature");
        prompt = QStringLiteral("Draw your signature in the box. It is saved in your profile and placed on your documents.");
    }
    auto* dialog = new AskDialog(context, title, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("signature-pad"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    auto* text = new QLabel(prompt, body);
    text->setObjectName(QStringLiteral("signature-pad-prompt"));
    text->setWordWrap(true);
    l->addWidget(text);
    auto* canvas = new SignatureCanvas(body);
    l->addWidget(canvas);
    dialog->setBody(body);
    std::optional<QByteArray> drawn;
    // Reads the drawing while the canvas still exists. A blank canvas leaves drawn unset, so Save
    // on an empty pad gives the same result as leaving it. Capturing drawn by reference works
    // because this coroutine's frame stays alive while it waits.
    QObject::connect(dialog, &QDialog::accepted, canvas, [canvas, &drawn] {
        if (!canvas->isEmpty()) drawn = canvas->png();
    });
    const std::optional<bool> ok = co_await openSigningDialog(dialog);
    if (!ok.value_or(false)) co_return std::nullopt;
    co_return drawn;
}

QByteArray varySignature(const QByteArray& png)
{
    QImage src;
    if (!src.loadFromData(png) || src.isNull()) return {};
    const double w = src.width(), h = src.height();
    QRandomGenerator* rng = QRandomGenerator::global();
    const double r1 = rng->generateDouble(), r2 = rng->generateDouble(), r3 = rng->generateDouble();
    const double r4 = rng->generateDouble(), r5 = rng->generateDouble(), r6 = rng->generateDouble();
    // Each random number lies from 0 up to 1. The turn so stays within 0.04 radians (about 2.3
    // degrees) either way, the width between 0.95 and 1.05, the height between 0.93 and 1.07, the
    // slant within 0.06, and the shift within 2% of the width and 3% of the height. Six draws of
    // 0.5 would give the signature unchanged: angle 0, both scales 1, no slant, no shift.
    const double angle = 0.08 * r1 - 0.04;
    const double sx = 0.95 + 0.1 * r2, sy = 0.93 + 0.14 * r3;
    const double slant = 0.12 * r4 - 0.06;
    const double dx = (0.04 * r5 - 0.02) * w, dy = (0.06 * r6 - 0.03) * h;
    // Adds a margin of 8% on the left and right and 15% above and below, as room for the turned
    // and shifted drawing. An image of 400 by 100 gets a canvas of 464 by 130.
    const int W = int(std::ceil(w + 2 * 0.08 * w)), H = int(std::ceil(h + 2 * 0.15 * h));
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        // In a QTransform product the left factor acts first, and rotateRadians() also acts before
        // what is already in t. A point is therefore moved so that the picture's middle is the
        // origin, then scaled and slanted, then turned, then moved to the middle of the canvas
        // plus the shift. Without the first move the picture would turn around its top left
        // corner.
        QTransform t;
        t.translate(W / 2.0 + dx, H / 2.0 + dy);
        t.rotateRadians(angle);
        t = QTransform(sx, 0, slant * sy, sy, 0, 0) * t; // x' = sx x + slant sy y, y' = sy y
        t = QTransform::fromTranslate(-w / 2, -h / 2) * t;
        p.setTransform(t);
        p.drawImage(QPointF(0, 0), src);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    out.save(&buf, "PNG");
    return bytes;
}

// A failure here does not stop the signing: both callers go on and write the mark without a blob.
QCoro::Task<std::optional<QString>> variedSignature(Repo& repo, std::optional<QString> blobId)
{
    if (!blobId) co_return std::nullopt;
    try {
        const auto bytes = co_await repo.blob(*blobId);
        if (!bytes) co_return std::nullopt;
        const QByteArray varied = varySignature(*bytes);
        if (varied.isEmpty()) co_return std::nullopt;
        co_return repo.addBlob(varied, QStringLiteral("image/png"));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Answers true at once when the profile already has a signature. Otherwise it stores a new drawing
// as a blob and puts its id into the signed-in person's record; false means nobody is signed in or
// nothing was drawn.
QCoro::Task<bool> ensureSignature(QWidget* page, Repo& repo)
{
    const auto me = repo.signedInPerson();
    if (!me) co_return false;
    if (me->signatureId()) co_return true;
    QPointer<QWidget> guard(page);
    const auto bytes = co_await drawSignature(page, true, {}, {});
    if (!bytes) co_return false;
    const QString id = repo.addBlob(*bytes, QStringLiteral("image/png"));
    repo.patch(QStringLiteral("user"), me->id(), {{"signature", toJson(id)}});
    co_return true;
}

// ctx and fields are taken by value because the coroutine runs on after its caller has returned;
// repo is a reference and has to outlive it.
QCoro::Task<bool> signSlots(QWidget* page, Repo& repo, FormContext ctx, QList<FieldDef> fields)
{
    QPointer<QWidget> guard(page);
    const auto me = repo.signedInPerson();
    if (!me || fields.isEmpty()) co_return false;
    if (me->isStation()) {
        showMessage(page, me->fullName() + QStringLiteral(" is a shared login: use \"Sign for ...\" for the person on duty."), {.error = true});
        co_return false;
    }
    const SignatureMode mode = GlobalSettings::signatureMode(repo);
    // A mode that asks for a drawing each time makes no use of the profile's signature, so a
    // missing one is asked for in the other modes only.
    if (mode != SignatureMode::alwaysDraw && !me->signatureId()) {
        const bool has = co_await ensureSignature(page, repo);
        if (!has || !guard) co_return false;
    }
    // Read again, because ensureSignature() may just have added the signature that me was read
    // without.
    const auto meNow = repo.signedInPerson();
    QList<std::optional<QString>> images;
    // images gets one entry per field in the same order, and the loop below pairs them by index.
    // Leaving one drawing ends the whole run, so the fields are signed together or not at all.
    for (const FieldDef& f : fields) {
        if (mode == SignatureMode::alwaysDraw) {
            const auto id = co_await drawnSignatureBlob(page, repo, QStringLiteral("Your signature"),
                                                        QStringLiteral("Draw your signature for ") + quotedLabel(f) + QStringLiteral("."));
            if (!id || !guard) co_return false;
            images.append(id);
        } else if (mode == SignatureMode::variation) {
            const auto ownSignature = meNow ? meNow->signatureId() : std::nullopt;
            images.append(co_await variedSignature(repo, ownSignature));
            if (!guard) co_return false;
        } else {
            images.append(std::nullopt);
        }
    }
    // One time for the whole run, so that fields signed together carry the same moment.
    const QString at = utcNowIso();
    FieldChanges changes;
    QStringList labels;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        SignatureMark mark{.blob = images[i], .userId = me->id(), .at = at, .onBehalfBy = std::nullopt};
        changes.set(fields[i].recordKey(), Json(mark.toJson()));
        labels << fields[i].label;
    }
    // A single write, so a new record gets its scope fields and all marks in one patch.
    writeFields(repo, ctx, changes);
    if (guard) showMessage(page, QStringLiteral("Signed: ") + labels.join(QStringLiteral(", ")));
    co_return true;
}

// Unlike signSlots() this lets a station login through, since the mark names both the signer and
// the login that placed it.
QCoro::Task<bool> signFor(QWidget* page, Repo& repo, FormContext ctx, FieldDef field, Person person)
{
    QPointer<QWidget> guard(page);
    const auto me = repo.signedInPerson();
    if (!me) co_return false;
    const SignatureMode mode = GlobalSettings::signatureMode(repo);
    // These two modes ask for a fresh drawing for this one field, so the person needs no signature
    // in their profile.
    const bool draw = mode == SignatureMode::alwaysDraw || mode == SignatureMode::drawForOthers;
    const QString name = person.fullName();
    if (!person.signatureId() && !draw) {
        // Drawing it writes the other person's record.
        if (!PeopleRules::canAdminister(me)) {
            showMessage(page,
                        name + QStringLiteral(" has no signature in their profile yet. They have to draw it once on their own "
                                              "device (Profile > Signature)."),
                        {.error = true});
            co_return false;
        }
        const bool yes = co_await confirm(page, name + QStringLiteral(" has no signature yet"),
                                          QStringLiteral("You can draw one for them now. It is saved in their profile and used on "
                                                         "their documents, and it is recorded that you drew it on their behalf. Only "
                                                         "continue if they agreed."),
                                          QStringLiteral("Draw it"));
        if (!yes || !guard) co_return false;
        const auto bytes = co_await drawSignature(page, false, QStringLiteral("Signature of ") + name,
                                                  QStringLiteral("Draw the signature of ") + name +
                                                      QStringLiteral(" in the box. It is saved in their profile, recorded as drawn by ") +
                                                      me->fullName() + QStringLiteral(" on their behalf."));
        if (!bytes || !guard) co_return false;
        const QString id = repo.addBlob(*bytes, QStringLiteral("image/png"));
        // The record keeps who drew the signature and when, next to the signature itself.
        repo.patch(QStringLiteral("user"), person.id(),
                    {{"signature", toJson(id)}, {"signatureDrawnBy", toJson(me->id())}, {"signatureDrawnAt", toJson(utcNowIso())}});
        // Read again so that the dialog below shows the signature just stored and a variation
        // starts from it. When the lookup finds nobody, the earlier copy is used.
        if (const auto again = Lookups::person(repo, person.id())) person = *again;
    }
    // Asked in each mode, and before the drawing, so that nothing is drawn for a person whose
    // agreement was not confirmed.
    const bool ok = co_await onBehalfDialog(page, repo, *me, person, field);
    if (!ok || !guard) co_return false;
    std::optional<QString> image;
    if (draw) {
        image = co_await drawnSignatureBlob(page, repo, QStringLiteral("Signature of ") + name,
                                            QStringLiteral("Draw the signature of ") + name + QStringLiteral(" for ") + quotedLabel(field) +
                                                QStringLiteral(". It is recorded as drawn by ") + me->fullName() +
                                                QStringLiteral(" on their behalf."));
        if (!image || !guard) co_return false;
    } else if (mode == SignatureMode::variation) {
        image = co_await variedSignature(repo, person.signatureId());
        if (!guard) co_return false;
    }
    // userId is the person signed for, and onBehalfBy is the login that did it; signSlots() leaves
    // the latter empty.
    SignatureMark mark{.blob = image, .userId = person.id(), .at = utcNowIso(), .onBehalfBy = me->id()};
    writeFields(repo, ctx, {{field.recordKey(), Json(mark.toJson())}});
    showMessage(page, QStringLiteral("Signed for ") + name + QStringLiteral(" - recorded as signed on their behalf"));
    co_return true;
}

// Takes away the mark only; the blob it named is not touched here. The patch goes straight to the
// record, without the scope fields that writeFields() can add.
void unsign(Repo& repo, const FormContext& ctx, const FieldDef& field)
{
    repo.patch(FormRecord::recordType, ctx.formId(), {{field.recordKey(), nullptr}});
}
