/*
 * Lets the user pick a person or describe a guest, through bottom sheets awaited as coroutines.
 * PersonSheet rebuilds its rows from the store whenever the search text or the role filter
 * changes, and a tapped row or a completed guest entry closes the enclosing sheet with a
 * PersonChoice packed in a QVariant. The awaiting picker unpacks that value, and a dismissed sheet
 * becomes an empty optional. The seat chooser puts a sheet for the kind of occupant in front and
 * then asks only what that kind needs. Widgets can vanish during a wait, so they are checked
 * through a QPointer before they are used again.
 */
#include "ui/widgets/person_picker.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/standard_keys.h"
#include "ui/widgets/field_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Turns a sheet's answer into a choice: no answer, an invalid QVariant and a value of another type
// all count as nothing chosen.
std::optional<PersonChoice> choiceFrom(const std::optional<QVariant>& result)
{
    if (!result || !result->canConvert<PersonChoice>()) return std::nullopt;
    return result->value<PersonChoice>();
}

QLabel* styled(const QString& text, const char* style, QWidget* parent, bool muted = false)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QString::fromLatin1(style));
    if (muted) label->setProperty("muted", true);
    return label;
}

} // namespace

StandardMasses standardMasses(const RecordLookup& lookup)
{
    StandardMasses out;
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return out;
    const JsonObject& masses = settings->map("paxStandardMasses");
    // Each mass falls back on its own, so a bad adultKg leaves femaleKg in force. A stored 0 is
    // accepted, 400 is not, and text such as "90" is no number and gives the fallback.
    const auto read = [&masses](const char* key, double fallback) {
        const auto it = masses.find(key);
        if (it == masses.end() || !it->value().is_number()) return fallback;
        const double v = it->value().to_number<double>();
        return v >= 0 && v < 400 ? v : fallback;
    };
    out.male = read("adultKg", out.male);
    out.female = read("femaleKg", out.female);
    return out;
}

// The initialisers rely on the order of the members in the class: list_ is declared before
// listLayout_, which is built on it. The sheet keeps a reference to the repo and reads it at every
// refresh, so the repo must outlive the sheet.
PersonSheet::PersonSheet(Repo& repo, const QString& title, PersonPickOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), search_(new QLineEdit(this)), list_(new QWidget(this)),
      listLayout_(new QVBoxLayout(list_))
{
    setObjectName(QStringLiteral("person-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(styled(title, "titleMedium", this), 1);
    // Without a role list there is no filter to lift, so the button is not made.
    if (options_.roles) {
        auto* everybody = new QPushButton(QStringLiteral("Everybody"), this);
        everybody->setObjectName(QStringLiteral("person-everybody"));
        everybody->setCheckable(true);
        everybody->setProperty("outlined", true);
        connect(everybody, &QPushButton::toggled, this, &PersonSheet::setEverybody);
        heading->addWidget(everybody);
    }
    layout->addLayout(heading);
    search_->setObjectName(QStringLiteral("person-search"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    markSearchField(search_);
    search_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &PersonSheet::setQuery);
    layout->addWidget(search_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    layout->addWidget(list_, 1);
    if (options_.allowGuest) {
        auto* guest = new QPushButton(materialIcon(QStringLiteral("person_outline")),
                                      QStringLiteral("Someone without the app (guest)"), this);
        guest->setObjectName(QStringLiteral("person-guest"));
        guest->setProperty("outlined", true);
        connect(guest, &QPushButton::clicked, this, [this] { askGuest(); });
        layout->addWidget(guest);
    }
    refresh();
}

QString PersonSheet::subtitle(const Person& person)
{
    QStringList roles;
    for (UserRole r : person.roles()) roles << label(r);
    QString out = roles.join(QStringLiteral(", "));
    if (const auto kg = person.weight()) out += QStringLiteral(" · ") + QString::number(*kg) + QStringLiteral(" kg");
    return out;
}

void PersonSheet::setQuery(const QString& text)
{
    // Trimmed, so that a search of blanks alone filters nothing.
    query_ = text.trimmed();
    refresh();
}

void PersonSheet::setEverybody(bool on)
{
    everybody_ = on;
    refresh();
}

// Reads the people afresh, filters them into shown_ and builds one row for each. The old rows are
// deleted at once rather than later, so this must not be called from a row's own signal. The
// closing stretch is a layout item without a widget; taking items until none is left removes it
// too.
void PersonSheet::refresh()
{
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shown_.clear();
    const QList<Person> people = Lookups::people(repo_);
    for (const Person& p : people) {
        // Tested before the role filter and apart from it, so "Everybody" does not bring these
        // people back.
        if (options_.noOc && p.inGroup(PeopleGroup::coc)) continue;
        // An empty role list filters nothing, just like no list. Otherwise one matching role is
        // enough: with roles A and B wanted, a person holding B and C is shown.
        if (!everybody_ && options_.roles && !options_.roles->isEmpty()) {
            bool holds = false;
            for (UserRole r : p.roles()) holds = holds || options_.roles->contains(r);
            if (!holds) continue;
        }
        // Matches any part of the full name regardless of case: "ann" finds both "Anna" and
        // "Joanne".
        if (!query_.isEmpty() && !p.fullName().toLower().contains(query_.toLower())) continue;
        shown_.append(p);
    }
    for (const Person& p : shown_) {
        auto* row = new TapArea(list_);
        row->setObjectName(QStringLiteral("person-") + p.id());
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        h->setSpacing(12);
        h->addWidget(new PersonAvatar(repo_, &p.record(), 20, {}, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(styled(p.fullName(), "titleSmall", row));
        const QString sub = subtitle(p);
        if (!sub.isEmpty()) texts->addWidget(styled(sub, "bodySmall", row, true));
        h->addLayout(texts, 1);
        // The row keeps its own copy, since p refers into shown_, which the next refresh clears.
        const Person chosen = p;
        connect(row, &TapArea::tapped, this, [this, chosen] { choose(PersonChoice{.person = chosen, .name = {}, .weight = {}}); });
        listLayout_->addWidget(row);
    }
    if (shown_.isEmpty()) {
        auto* none = styled(QStringLiteral("Nobody found"), "bodySmall", list_, true);
        none->setObjectName(QStringLiteral("person-none"));
        none->setContentsMargins(8, 12, 8, 12);
        listLayout_->addWidget(none);
    }
    listLayout_->addStretch(1);
}

// The choice travels through the enclosing bottom sheet to whoever awaits its open; outside such a
// sheet a tap does nothing.
void PersonSheet::choose(const PersonChoice& choice)
{
    if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close(QVariant::fromValue(choice));
}

// Asks for the name, then the weight, on top of the open sheet. No name, or an empty one, returns
// to the list with nothing chosen.
QCoro::Task<> PersonSheet::askGuest()
{
    QPointer<PersonSheet> self(this);
    // What was typed into the search is offered as the name, so a search that found nobody need
    // not be typed again.
    AskTextOptions textOptions{.initial = query_, .label = {}};
    const std::optional<QString> name =
        co_await askText(this, QStringLiteral("Name and surname"), std::move(textOptions));
    if (!name || name->isEmpty() || !self) co_return;
    AskNumberOptions numberOptions{.rule = FieldCheck::personWeight()};
    const std::optional<double> weight = co_await askNumber(self, QStringLiteral("Weight of ") + *name, std::move(numberOptions));
    if (!self) co_return; // the sheet went away meanwhile
    // A missing weight does not stop the choice: the guest is passed on by name with weight left
    // empty, and callers must allow for that.
    self->choose(PersonChoice{.person = std::nullopt, .name = *name, .weight = weight});
}

QCoro::Task<std::optional<PersonChoice>> pickPersonOrGuest(QWidget* context, Repo& repo, const QString& title,
                                                            PersonPickOptions options)
{
    auto* sheet = new BottomSheet(context, new PersonSheet(repo, title, std::move(options)), {.fullHeight = true});
    // The sheet keeps the list at three quarters of the window, whatever its content.
    sheet->content()->setMinimumHeight(context->window()->height() * 3 / 4 - 60);
    co_return choiceFrom(co_await sheet->open());
}

// Unpacks only the person from the choice. Guests are switched off, so the sheet's rows are the
// sole source of a choice and each carries a person.
QCoro::Task<std::optional<Person>> pickPerson(QWidget* context, Repo& repo, const QString& title,
                                              std::optional<QList<UserRole>> roles, bool noOc)
{
    PersonPickOptions pickOptions{.roles = std::move(roles), .allowGuest = false, .noOc = noOc};
    const auto choice = co_await pickPersonOrGuest(context, repo, title, std::move(pickOptions));
    if (!choice) co_return std::nullopt;
    co_return choice->person;
}

namespace {

// The seat chooser's first sheet: which kind of occupant.
enum class SeatKind { person, man, woman, weighed, other };

// Gives the kind of the tapped row, or none when the sheet closes without a valid value.
QCoro::Task<std::optional<SeatKind>> pickSeatKind(QWidget* context, const QString& title)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->addWidget(styled(title, "titleMedium", content));
    struct Row { SeatKind kind; const char* key; const char* icon; const char* text; };
    const Row rows[] = {{SeatKind::person, "seat-person", "person", "A person with the app"},
                        {SeatKind::man, "seat-man", "man", "Standard man"},
                        {SeatKind::woman, "seat-woman", "woman", "Standard woman"},
                        {SeatKind::weighed, "seat-weighed", "scale", "Passenger, weighed"},
                        {SeatKind::other, "seat-other", "edit", "Someone else (type the name)"}};
    auto* sheet = new BottomSheet(context, content, {});
    for (const Row& r : rows) {
        auto* row = new TapArea(content);
        row->setObjectName(QString::fromLatin1(r.key));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 10, 8, 10);
        h->setSpacing(12);
        h->addWidget(new IconLabel(QString::fromLatin1(r.icon), 24, {}, row));
        h->addWidget(new QLabel(QString::fromUtf8(r.text), row), 1);
        // Sent as a plain int because the sheet carries its result as a QVariant; the cast at the
        // end of this function is the counterpart.
        const int kind = static_cast<int>(r.kind);
        QObject::connect(row, &TapArea::tapped, sheet, [sheet, kind] { sheet->close(kind); });
        layout->addWidget(row);
    }
    const std::optional<QVariant> result = co_await sheet->open();
    // An invalid QVariant reads as 0, which is SeatKind::person, so it has to be ruled out before
    // the conversion.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return static_cast<SeatKind>(result->toInt());
}

} // namespace

// The repo and title are references used again after the first sheet has closed, so the caller
// must keep both alive until the task ends. The context is tested through guard after that wait,
// before it carries another sheet or question.
QCoro::Task<std::optional<PersonChoice>> pickRosterPerson(QWidget* context, Repo& repo, const QString& title,
                                                           std::optional<QList<UserRole>> roles)
{
    QPointer<QWidget> guard(context);
    const std::optional<SeatKind> kind = co_await pickSeatKind(context, title);
    if (!kind || !guard) co_return std::nullopt;
    switch (*kind) {
    case SeatKind::person: {
        // Backing out of this second sheet abandons the whole choice; it does not lead back to the
        // kinds. The true leaves out the operation centre.
        const auto person = co_await pickPerson(context, repo, title, roles, true);
        if (!person) co_return std::nullopt;
        co_return PersonChoice{.person = person, .name = {}, .weight = {}, .kind = QStringLiteral("other")};
    }
    case SeatKind::man:
    case SeatKind::woman: {
        // The masses are read after the tap, so the settings in force at that moment count. The
        // choice carries a weight and a kind but neither person nor name; with no settings a man
        // weighs 96 and a woman 78.
        const StandardMasses masses = standardMasses(repo);
        const bool man = *kind == SeatKind::man;
        co_return PersonChoice{.person = {}, .name = {}, .weight = man ? masses.male : masses.female,
                               .kind = man ? QStringLiteral("male") : QStringLiteral("female")};
    }
    case SeatKind::weighed:
    case SeatKind::other: {
        // Both kinds ask the same two questions and differ only in the kind recorded, "passenger"
        // or "other".
        const std::optional<QString> name = co_await askText(context, QStringLiteral("Name and surname"));
        if (!name || name->isEmpty() || !guard) co_return std::nullopt;
        AskNumberOptions numberOptions{.rule = FieldCheck::personWeight()};
        const std::optional<double> weight = co_await askNumber(context, QStringLiteral("Weight of ") + *name, std::move(numberOptions));
        if (!guard) co_return std::nullopt;
        // As with a guest, the name is required but the weight may be empty, even for the weighed
        // kind.
        co_return PersonChoice{.person = {}, .name = *name, .weight = weight,
                               .kind = *kind == SeatKind::weighed ? QStringLiteral("passenger") : QStringLiteral("other")};
    }
    }
    co_return std::nullopt;
}
