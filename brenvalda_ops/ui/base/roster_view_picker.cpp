/*
 * Asks in up to two steps for a changed roster filter. pickRosterView opens a bottom sheet whose
 * rows close it with a short answer word; that word either settles the result at once or leads to
 * a second question, the person picker or the plain list of chooseOne. A picked value goes into a
 * copy of the view passed in, so the other filters stay. After each of its waits pickRosterView
 * checks the context, because the widget may be gone by then.
 */
#include "ui/base/roster_view_picker.h"
#include "ui/widgets/dialog_closed.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/tap_area.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace roster_view_picker {
namespace {

struct Option {
    QString value;
    QString label;
};

// A simple dialog of options; the chosen value, none when dismissed.
QCoro::Task<std::optional<QString>> chooseOne(QWidget* context, const QString& title, const QList<Option>& options)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-view-choice"));
    // The dialog deletes itself once closed, so the result has to be kept outside it to be
    // readable after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    // Lives in the coroutine frame, so the buttons can write to it by reference while the
    // coroutine waits; dismissal leaves it unset.
    std::optional<QString> chosen;
    for (const Option& o : options) {
        auto* b = new QPushButton(o.label, dialog);
        b->setObjectName(QStringLiteral("choice-") + o.value);
        b->setFlat(true);
        const QString value = o.value;
        QObject::connect(b, &QPushButton::clicked, dialog, [&chosen, value, dialog] {
            chosen = value;
            dialog->accept();
        });
        layout->addWidget(b);
    }
    // Made before open(), so that the wait is already in place when the dialog can first close.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    co_return chosen;
}

} // namespace
} // namespace roster_view_picker

QCoro::Task<std::optional<RosterView>> pickRosterView(QWidget* context, Repo& repo, RosterView view)
{
    namespace rvp = roster_view_picker;
    // A raw pointer can't tell that the widget was destroyed during a wait; this one turns null.
    QPointer<QWidget> guard(context);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 8);
    auto* heading = new QLabel(QStringLiteral("Show only…"), content);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    layout->addWidget(heading);
    auto* sheet = new BottomSheet(context, content, {});
    const auto row = [&](const char* answer, const char* icon, const QString& title, const QString& subtitle) {
        auto* r = new TapArea(content);
        r->setObjectName(QStringLiteral("view-") + QString::fromLatin1(answer));
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(8, 8, 8, 8);
        auto* pic = new QLabel(r);
        pic->setPixmap(materialIcon(QString::fromLatin1(icon)).pixmap(24, 24));
        h->addWidget(pic);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(title, r));
        if (!subtitle.isEmpty()) {
            auto* sub = new QLabel(subtitle, r);
            sub->setProperty("muted", true);
            texts->addWidget(sub);
        }
        h->addLayout(texts, 1);
        const QString value = QString::fromLatin1(answer);
        // The answer word becomes the sheet's result, and the comparisons after the wait choose
        // their branch by it, so the words in both places must match.
        QObject::connect(r, &TapArea::tapped, sheet, [sheet, value] { sheet->close(value); });
        layout->addWidget(r);
    };
    const auto me = repo.signedInPerson();
    const QList<Helicopter> helicopters = Lookups::helicopters(repo);
    // The row exists only with a signed-in person, which is what makes me->id() valid for the
    // answer "me" below.
    if (me) row("me", "location_history", QStringLiteral("Your roster"), QStringLiteral("Where you go and work"));
    row("person", "person", QStringLiteral("One person"), QStringLiteral("Where they go and work"));
    row("base", "location_city", QStringLiteral("One base"), {});
    row("crew", "groups", QStringLiteral("One crew type"), QStringLiteral("Captains, co-pilots, nurses…"));
    if (!helicopters.isEmpty()) row("heli", "flight", QStringLiteral("One helicopter"), QStringLiteral("The shifts it flies"));
    if (!view.isEmpty()) row("clear", "filter_alt_off", QStringLiteral("Show everything"), {});
    const std::optional<QVariant> answer = co_await sheet->open();
    // None means no change, so the caller keeps its filters; clearing them is a different result,
    // the empty view returned for "clear".
    if (!answer || !answer->isValid() || !guard) co_return std::nullopt;
    const QString a = answer->toString();
    if (a == QLatin1String("me")) co_return view.copyWith({.personId = me->id(), .person = true});
    if (a == QLatin1String("clear")) co_return RosterView{};
    if (a == QLatin1String("person")) {
        const auto person = co_await pickPerson(guard, repo, QStringLiteral("Whose roster?"), std::nullopt, true);
        if (!person || !guard) co_return std::nullopt;
        co_return view.copyWith({.personId = person->id(), .person = true});
    }
    QList<rvp::Option> options;
    QString title;
    if (a == QLatin1String("base")) {
        title = QStringLiteral("Which base?");
        for (const Base& b : Lookups::bases(repo)) options.append({b.id(), b.name()});
    } else if (a == QLatin1String("crew")) {
        title = QStringLiteral("Which crew?");
        for (PeopleGroup g : {PeopleGroup::pilots, PeopleGroup::captain, PeopleGroup::copilot, PeopleGroup::technician, PeopleGroup::nurse,
                              PeopleGroup::medic, PeopleGroup::alpineRescuer, PeopleGroup::office, PeopleGroup::management})
            options.append({key(g), label(g)});
    } else {
        // Only "heli" is left here. Its row is shown just for a non-empty list, and that same
        // list, read before the sheet opened, fills the options.
        title = QStringLiteral("Which helicopter?");
        for (const Helicopter& h : helicopters) options.append({h.id(), h.registration()});
    }
    // chooseOne takes title and options by reference; both stay in this coroutine's frame while it
    // waits.
    const auto chosen = co_await rvp::chooseOne(guard, title, options);
    if (!chosen || !guard) co_return std::nullopt;
    if (a == QLatin1String("base")) co_return view.copyWith({.baseId = *chosen, .base = true});
    // The crew options carry key(g) as their value, parsed back into a group here. With the crew
    // flag set, a parse that gave none would drop the crew filter instead of keeping the old one.
    if (a == QLatin1String("crew")) co_return view.copyWith({.group = tryParsePeopleGroup(*chosen), .crew = true});
    co_return view.copyWith({.heliId = *chosen, .heli = true});
}
