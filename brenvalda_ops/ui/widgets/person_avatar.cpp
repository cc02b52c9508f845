/*
 * Works out what a person's round picture shows while the widget is constructed, then paints from
 * those stored values. The initials and colour are set first, so there is something to draw at
 * once; the photo comes straight from the store's cache or later from a coroutine that fills
 * photo_ and asks for a repaint. The widget paints through the static paint, which needs only a
 * painter and values. The record is read during construction alone and its pointer is not kept.
 */
#include "ui/widgets/person_avatar.h"

#include "model/sync_record.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

PersonAvatar::PersonAvatar(Repo& repo, const SyncRecord* person, int size, const QString& name, QWidget* parent)
    : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("person-avatar"));
    setFixedSize(size, size);
    std::optional<QString> gender;
    if (person) {
        // A given name replaces only the username here; a first or last name in the record still
        // wins over both.
        initials_ = initialsOf(person->str("firstName").value_or(QString()), person->str("lastName").value_or(QString()),
                               name.isEmpty() ? person->str("username").value_or(QString()) : name);
        gender = person->str("gender");
    } else {
        initials_ = initialsOf({}, {}, name);
    }
    colour_ = colourFor(gender);
    const std::optional<QString> photo = person ? person->str("photo") : std::nullopt;
    if (!photo || photo->isEmpty()) return;
    // Decoded for device pixels, not logical ones: size 40 at a ratio of 1.5 asks for 60.
    const int pixels = qRound(size * devicePixelRatioF());
    if (const auto cached = repo.cachedBlob(*photo)) {
        photo_ = decodeImage(*cached, pixels);
        return;
    }
    // The values go in as parameters because those are copied into the coroutine's frame, while
    // captures would die with this temporary lambda at the first suspension. The avatar may be
    // deleted during the wait, hence the test of self before it is touched.
    [](QPointer<PersonAvatar> self, QPointer<Repo> repo, QString id, int pixels) -> QCoro::Task<> {
        const std::optional<QByteArray> bytes = co_await repo->blob(id);
        if (!self || !bytes) co_return;
        self->photo_ = decodeImage(*bytes, pixels);
        self->update();
    }(QPointer<PersonAvatar>(this), &repo, *photo, pixels);
}

// One of the two names is enough: "anna" without a last name gives "A" and name is not looked at.
// With both blank, "anna maria berg" as name gives "AM", and nothing at all gives "?".
QString PersonAvatar::initialsOf(const QString& firstName, const QString& lastName, const QString& name)
{
    const QString first = firstName.trimmed(), last = lastName.trimmed();
    QString out;
    if (!first.isEmpty()) out += first.front();
    if (!last.isEmpty()) out += last.front();
    if (out.isEmpty()) {
        const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < qMin(2, static_cast<int>(words.size())); ++i) out += words[i].front();
    }
    return out.isEmpty() ? QStringLiteral("?") : out.toUpper();
}

// Each dark enough for the white initials to read at 4.5:1.
QColor PersonAvatar::colourFor(const std::optional<QString>& gender)
{
    const ScreenColours& c = ScreenColours::now();
    if (gender == QLatin1String("male")) return c.avatarMale;
    if (gender == QLatin1String("female")) return c.avatarFemale;
    return c.avatarOther;
}

void PersonAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), initials_, colour_, photo_);
}

void PersonAvatar::paint(QPainter& p, const QRectF& box, const QString& initials, const QColor& colour, const QImage& photo)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(box);
    if (!photo.isNull()) {
        p.setClipPath(circle, Qt::IntersectClip);
        paintFitted(p, box, photo, ImageFit::cover);
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(circle);
    QFont f = p.font();
    // A box 40 high gets 16 pixel letters; one 12 high would get 5 and is held at 6.
    f.setPixelSize(qMax(6, qRound(box.height() * 0.4)));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ScreenColours::now().onFill);
    paintLabel(p, box, Qt::AlignCenter, initials);
    p.restore();
}
