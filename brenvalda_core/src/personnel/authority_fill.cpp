/*
 * Works out what a request to the authority holds at this moment: field values, attachments,
 * requirements and what still blocks sending. The constructor of the evaluation resolves the
 * person and the training duty and puts them in a context, which loads logbook lines and the skill
 * tree on first use and keeps them. Template fields and requirements name a source by key; the
 * catalogue built here maps that key to a reader that takes the context and returns text. The
 * evaluation methods recompute their lists on each call, so an edited record needs a new
 * evaluation. The completeness checks, the blocker texts and the PDF data are all built from those
 * same lists.
 */
#include "personnel/authority_fill.h"

#include "logbook/logbook_currency.h"
#include "logbook/logbook_entries.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "pdf/authority_pdf.h"
#include "personnel/ato_forms.h"
#include "personnel/codice_fiscale.h"
#include "personnel/enac_forms.h"
#include "skills/training.h"
#include "util/dates.h"

#include <QDateTime>
#include <QHash>

#include <cmath>

namespace {

// Empty parts are dropped before joining, so no stray separator appears: "Rossi" and "" joined
// with ", " give "Rossi".
QString authorityFillJoin(const QStringList& parts, const QString& with)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept.append(p);
    return kept.join(with);
}

QString authorityFillDuration(qint64 minutes) { return formatDuration(minutes); }

// Sums helicopter time per type, grouped by the normalised type key, so two spellings with one key
// share an entry. The first spelling met is the one shown, and entries follow the order of first
// appearance, kept in a separate list because QHash has no order. Lines of 90 and 30 minutes under
// one key give a single entry of 120 minutes.
QString authorityFillPerType(const QList<LogbookLine>& lines)
{
    QStringList order;
    QHash<QString, QString> names;
    QHash<QString, qint64> minutes;
    for (const LogbookLine& line : lines) {
        const QString type = line.aircraftType.trimmed();
        // A line without a type is left out of the list, so these figures can add up to less than
        // the total flight time.
        if (line.hidden || line.isSimulator() || line.category != LogCategory::helicopter || type.isEmpty()) continue;
        const QString key = LogbookAircraft::typeKey(type);
        if (!names.contains(key)) {
            names.insert(key, type);
            order.append(key);
        }
        // operator[] starts an unseen key at 0, so no insert is needed first.
        minutes[key] += line[LogColumn::total];
    }
    QStringList out;
    for (const QString& key : order) out.append(names.value(key) + u'=' + authorityFillDuration(minutes.value(key)));
    return out.join(QStringLiteral(", "));
}

// Full names of the people holding the role on the training duty, in the order the duty lists
// them. An id that finds no record, or a record that is not a person, is passed over.
QString authorityFillCrew(const AuthorityContext& c, const QString& role)
{
    if (!c.duty()) return {};
    QStringList names;
    for (const QString& id : TrainingFlight(*c.duty()).withRole(role)) {
        const SyncRecord* record = c.lookup().get(id);
        if (record && record->type == Person::recordType) names.append(Person(*record).fullName());
    }
    return authorityFillJoin(names, QStringLiteral(", "));
}

// Adds up the legs of the duty, from block off to block on or from takeoff to landing. A sum of
// zero returns empty text and not a zero duration, so a duty without recorded times leaves the
// field blank.
QString authorityFillDutyMinutes(const AuthorityContext& c, bool block)
{
    if (!c.duty()) return {};
    qint64 sum = 0;
    for (const Leg& leg : Lookups::legsOfDuty(c.lookup(), c.duty()->id())) {
        const auto from = leg.record().str(block ? "blockOff" : "takeoff");
        const auto to = leg.record().str(block ? "blockOn" : "landing");
        // The views point into the strings held by from and to, which must therefore stay alive
        // until minutesBetween has returned.
        std::optional<QStringView> f, t;
        if (from) f = QStringView(*from);
        if (to) t = QStringView(*to);
        // A leg whose minutes cannot be worked out adds 0 and the others still count.
        sum += minutesBetween(f, t).value_or(0);
    }
    return sum == 0 ? QString() : authorityFillDuration(sum);
}

// One part per type the currency lists, joined with "; ". With 2 landings against a rule count of
// 3 the part ends in "not current (2/3)"; once a validity date exists, the date is shown instead
// of the count.
QString authorityFillRecency(const AuthorityContext& c, const RecencyRule& rule)
{
    const LogbookCurrency currency = c.currency();
    QStringList out;
    for (const QString& type : currency.types()) {
        const Recency r = currency.recency(rule, type);
        if (r.validUntil)
            out.append(type + QStringLiteral(": current until ") + formDate(*r.validUntil));
        else
            out.append(type + QStringLiteral(": not current (") + QString::number(r.landings) + u'/' +
                       QString::number(rule.count) + u')');
    }
    return out.join(QStringLiteral("; "));
}

std::optional<Helicopter> authorityFillHelicopter(const AuthorityContext& c)
{
    if (!c.duty()) return std::nullopt;
    return Lookups::helicopter(c.lookup(), c.duty()->helicopterId());
}

using AuthorityReader = std::function<QString(const AuthorityContext&)>;

// Puts the missing-person check in one place: the wrapped reader runs only when the context has a
// person, and the result is empty text otherwise.
AuthorityReader authorityFillPerson(std::function<QString(const Person&)> read)
{
    return [read = std::move(read)](const AuthorityContext& c) { return c.person() ? read(*c.person()) : QString(); };
}

// The lambda keeps the bare pointer, and the catalogue lives until the program ends, so key has to
// be a string literal or something else that lasts as long.
AuthorityReader authorityFillPersonal(const char* key)
{
    return authorityFillPerson([key](const Person& p) { return p.personal(key); });
}

// Builds a reader that adds the given columns and formats the sum: 60 minutes in one and 90 in
// another read as 150. With recent set the figures come from the last 12 months of helicopter
// lines, otherwise from the totals of the whole logbook.
AuthorityReader authorityFillColumn(std::initializer_list<LogColumn> columns, bool recent)
{
    // Copied into a list because the array behind an initializer_list ends with the call, while
    // the reader runs much later.
    const QList<LogColumn> cols(columns);
    return [cols, recent](const AuthorityContext& c) {
        const LogTotals totals = recent ? c.currency().totals12Months() : c.totals();
        qint64 sum = 0;
        for (LogColumn col : cols) sum += totals[col];
        return authorityFillDuration(sum);
    };
}

// The first argument of each entry is the key that templates store as "source". Changing or
// removing one makes the lookup by key fail for templates that use it: their field stays empty and
// their requirement counts as 0. Group and label can change freely as far as the lookup goes.
QList<AuthoritySource> authorityFillCatalogue()
{
    const QString P = QStringLiteral("Person");
    const QString L = QStringLiteral("Licence");
    const QString G = QStringLiteral("Logbook");
    const QString R = QStringLiteral("Recent experience");
    const QString T = QStringLiteral("Training flight");
    auto s = [](QString key, QString group, QString label, AuthorityReader read) {
        return AuthoritySource{std::move(key), std::move(group), std::move(label), std::move(read)};
    };
    // The counterpart of the person wrapper for readers that need the training duty: empty text
    // when the context has none.
    auto training = [](std::function<QString(const AuthorityContext&, const Duty&)> read) -> AuthorityReader {
        return [read = std::move(read)](const AuthorityContext& c) { return c.duty() ? read(c, *c.duty()) : QString(); };
    };
    QList<AuthoritySource> all;
    all << s("person.name", P, "Full name", authorityFillPerson([](const Person& p) { return p.fullName(); }))
        << s("person.firstName", P, "First name", authorityFillPerson([](const Person& p) { return p.firstName(); }))
        << s("person.lastName", P, "Last name", authorityFillPerson([](const Person& p) { return p.lastName(); }))
        << s("person.birthDate", P, "Date of birth",
             authorityFillPerson([](const Person& p) { return formDate(p.personal(QStringLiteral("birthDate"))); }))
        << s("person.birthPlace", P, "Place of birth", authorityFillPersonal("birthPlace"))
        << s("person.nationality", P, "Nationality", authorityFillPersonal("nationality"))
        << s("person.taxCode", P, "Tax code", authorityFillPerson([](const Person& p) { return CodiceFiscale::taxCodeOf(p); }))
        << s("person.address", P, "Address", authorityFillPerson([](const Person& p) { return p.address(); }))
        << s("person.email", P, "E-mail", authorityFillPerson([](const Person& p) { return p.email(); }))
        << s("person.licence", P, "Licence number", [](const AuthorityContext& c) {
               if (!c.person()) return QString();
               // The licence number comes from the opening record of the person's logbook, while
               // the kind and issue date of the licence below come from the skill tree.
               const auto opening = PersonLogbook(c.lookup(), c.person()->id()).opening();
               return opening ? opening->licence() : QString();
           })
        << s("person.types", P, "Helicopter types",
             authorityFillPerson([](const Person& p) { return p.aircraftTypes().join(QStringLiteral(", ")); }))
        << s("person.base", P, "Home base", [](const AuthorityContext& c) {
               if (!c.person()) return QString();
               const auto base = Lookups::base(c.lookup(), c.person()->homeBaseId());
               return base ? base->name() : QString();
           })
        << s("person.street", P, "Street and number", authorityFillPersonal("address.street"))
        << s("person.postcode", P, "Postcode", authorityFillPersonal("address.postcode"))
        << s("person.city", P, "City of residence", authorityFillPerson([](const Person& p) {
               // The province goes in brackets after the city, as in "Lecco (LC)". The brackets
               // are added only when there is a province, so "()" is never written.
               const QString province = p.personal(QStringLiteral("address.province"));
               return authorityFillJoin({p.personal(QStringLiteral("address.city")),
                                         province.isEmpty() ? QString() : u'(' + province + u')'},
                                        QStringLiteral(" "));
           }))
        << s("person.phone", P, "Phone", authorityFillPerson([](const Person& p) { return p.phone(); }))
        << s("licence.kind", L, "Licence held (PPL, CPL, ATPL)", [](const AuthorityContext& c) {
               const auto l = c.licence();
               return l ? l->first.name : QString();
           })
        << s("licence.issued", L, "Licence issued on", [](const AuthorityContext& c) {
               const auto l = c.licence();
               // Keeps the first ten characters, which is the date part when the text is an ISO
               // date with a time behind it.
               return l ? formDate(l->second.taken.left(10)) : QString();
           })
        << s("licence.category", L, "Category (A aeroplane, H helicopter)", [](const AuthorityContext& c) {
               if (!c.person()) return QString();
               bool aeroplane = false, helicopter = false;
               for (const LogbookLine& line : c.lines()) {
                   if (line.category == LogCategory::aeroplane && !line.isSimulator()) aeroplane = true;
                   if (line.category == LogCategory::helicopter) helicopter = true;
               }
               // "A" needs at least one real aeroplane line and no helicopter line at all. Both
               // categories together, or an empty logbook, give "H". A helicopter simulator line
               // counts for "H", while an aeroplane simulator line does not count for "A".
               return aeroplane && !helicopter ? QStringLiteral("A") : QStringLiteral("H");
           })
        << s("person.emergency", P, "Emergency contact (name, relation, phone)", authorityFillPerson([](const Person& p) {
               const QString relation = p.personal(QStringLiteral("emergency.relation"));
               const QString first = authorityFillJoin(
                   {p.personal(QStringLiteral("emergency.name")), relation.isEmpty() ? QString() : u'(' + relation + u')'},
                   QStringLiteral(" "));
               // Two joins nest here so that any part may be absent: name, relation and phone give
               // "Anna (sister), 555", and without a relation "Anna, 555".
               return authorityFillJoin({first, p.personal(QStringLiteral("emergency.phone"))}, QStringLiteral(", "));
           }))
        << s("medical.validUntil", QStringLiteral("Medical certificate"), "Medical certificate valid until",
             [](const AuthorityContext& c) {
                 if (!c.person()) return QString();
                 for (const SkillNode& node : c.tree().nodes()) {
                     // The medical certificate is recognised by its name containing "medical", in
                     // any case. The first such node in tree order that the person holds with an
                     // expiry is used, so renaming the skill can empty this field.
                     if (!node.name.toLower().contains(u"medical")) continue;
                     const auto h = c.tree().holding(*c.person(), node.id);
                     if (h && h->expires && !h->expires->isEmpty()) return formDate(h->expires->left(10));
                 }
                 return QString();
             })
        << s("doc.today", QStringLiteral("Request"), "Date of the request (today)",
             [](const AuthorityContext& c) { return formDate(c.today()); })
        << s("log.total", G, "Total flight time", authorityFillColumn({LogColumn::total}, false))
        << s("log.pic", G, "PIC time", authorityFillColumn({LogColumn::pic}, false))
        << s("log.copilot", G, "Co-pilot time", authorityFillColumn({LogColumn::copilot}, false))
        << s("log.multiPilot", G, "Multi-pilot time", authorityFillColumn({LogColumn::multiPilot}, false))
        << s("log.night", G, "Night time", authorityFillColumn({LogColumn::night}, false))
        << s("log.ifr", G, "IFR time", authorityFillColumn({LogColumn::ifr}, false))
        << s("log.instructor", G, "Instructor time", authorityFillColumn({LogColumn::instructor}, false))
        << s("log.multiEngine", G, "Multi engine time", authorityFillColumn({LogColumn::spMe, LogColumn::multiPilot}, false))
        << s("log.typesTotal", G, "Flight time per type, total",
             [](const AuthorityContext& c) { return authorityFillPerType(c.lines()); })
        << s("log.sim", G, "Simulator time", authorityFillColumn({LogColumn::sim}, false))
        << s("log.flights", G, "Flights in total", [](const AuthorityContext& c) { return QString::number(c.totals().flights); })
        << s("log.landings", G, "Landings in total",
             [](const AuthorityContext& c) { return QString::number(c.totals().landings()); })
        << s("log.lastFlight", G, "Last flight", [](const AuthorityContext& c) {
               // Walks from the back and stops at the first line that counts, which relies on the
               // lines running from oldest to newest. The category is not checked, so an aeroplane
               // flight can be the last one.
               const QList<LogbookLine>& lines = c.lines();
               for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                   if (!it->hidden && !it->isSimulator()) return formDate(it->date);
               return QString();
           })
        << s("recent.flights12", R, "Flights, last 12 months",
             [](const AuthorityContext& c) { return QString::number(LogTotals::of(c.currency().last12Months()).flights); })
        << s("recent.hours12", R, "Flight time, last 12 months", authorityFillColumn({LogColumn::total}, true))
        << s("recent.night12", R, "Night time, last 12 months", authorityFillColumn({LogColumn::night}, true))
        << s("recent.multiEngine12", R, "Multi engine time, last 12 months",
             authorityFillColumn({LogColumn::spMe, LogColumn::multiPilot}, true))
        << s("recent.ifr12", R, "IFR time, last 12 months", authorityFillColumn({LogColumn::ifr}, true))
        << s("recent.types12Hours", R, "Flight time per type, last 12 months",
             [](const AuthorityContext& c) { return authorityFillPerType(c.currency().last12Months()); })
        << s("recent.sim12", R, "Simulator time, last 12 months", authorityFillColumn({LogColumn::sim}, true))
        << s("recent.flights90", R, "Flights, last 90 days",
             [](const AuthorityContext& c) { return QString::number(LogTotals::of(c.currency().since()).flights); })
        << s("recent.landings90", R, "Landings, last 90 days",
             [](const AuthorityContext& c) { return QString::number(c.currency().totals90Days().landings()); })
        << s("recent.types12", R, "Types flown, last 12 months",
             [](const AuthorityContext& c) { return c.currency().types().join(QStringLiteral(", ")); })
        << s("recent.passengers", R, "Current to carry passengers (FCL.060(b)(1))",
             [](const AuthorityContext& c) { return authorityFillRecency(c, RecencyRules::passengers()); })
        << s("recent.night", R, "Current at night as PIC (FCL.060(b)(2))",
             [](const AuthorityContext& c) { return authorityFillRecency(c, RecencyRules::nightAsPic()); })
        << s("training.date", T, "Date", training([](const AuthorityContext&, const Duty& d) { return formDate(d.date()); }))
        << s("training.kind", T, "Kind of training or check",
             training([](const AuthorityContext&, const Duty& d) { return TrainingFlight(d).kind(); }))
        << s("training.helicopter", T, "Helicopter registration", [](const AuthorityContext& c) {
               const auto h = authorityFillHelicopter(c);
               return h ? h->registration() : QString();
           })
        << s("training.type", T, "Helicopter type", [](const AuthorityContext& c) {
               const auto h = authorityFillHelicopter(c);
               return h ? h->model() : QString();
           })
        << s("training.instructor", T, "Instructor",
             [](const AuthorityContext& c) { return authorityFillCrew(c, QStringLiteral("instructor")); })
        << s("training.examiner", T, "Examiner",
             [](const AuthorityContext& c) { return authorityFillCrew(c, QStringLiteral("examiner")); })
        << s("training.trainee", T, "Trainee",
             [](const AuthorityContext& c) { return authorityFillCrew(c, QStringLiteral("trainee")); })
        << s("training.flightTime", T, "Flight time",
             [](const AuthorityContext& c) { return authorityFillDutyMinutes(c, false); })
        << s("training.blockTime", T, "Block time",
             [](const AuthorityContext& c) { return authorityFillDutyMinutes(c, true); })
        << s("training.legs", T, "Route", [](const AuthorityContext& c) {
               // Each leg becomes "from-to", as in "LIML-LIMC, LIMC-LIML". A missing end leaves
               // its side of the dash empty, so the leg still shows.
               if (!c.duty()) return QString();
               QStringList legs;
               for (const Leg& leg : Lookups::legsOfDuty(c.lookup(), c.duty()->id()))
                   legs.append(leg.record().str("from").value_or(QString()) + u'-' + leg.record().str("to").value_or(QString()));
               return legs.join(QStringLiteral(", "));
           });
    return all;
}

// Writes the minimum in the form of the value it is compared with. For a duration the minimum is
// in minutes, so 90 is shown as an hour and a half; otherwise 3 is written without decimals and
// 2.5 keeps them.
QString authorityFillMinimum(const AuthorityRequirement& r, bool duration)
{
    const double min = r.min.toDouble();
    if (duration) return formatDuration(qRound64(min));
    return min == std::floor(min) ? QString::number(qint64(min)) : QString::number(min);
}

} // namespace

// ---------------------------------------------------------------------------------------------

AuthorityContext::AuthorityContext(const RecordLookup& lookup, std::optional<Person> person, std::optional<Duty> duty,
                                   QString today)
    : lookup_(lookup), person_(std::move(person)), duty_(std::move(duty)),
      today_(today.isEmpty() ? todayIso() : std::move(today))
{
}

AuthorityContext::~AuthorityContext() = default;

// Reads the logbook up to the context's date on the first call and returns the same list from then
// on. The returned reference is good only as long as the context lives. The cache is filled inside
// a const method without a lock, so threads must not share a context unguarded.
const QList<LogbookLine>& AuthorityContext::lines() const
{
    if (!lines_) {
        // The list is created before the person is checked, so the empty result for no person is
        // cached too and the dereference below always has a target.
        lines_ = std::make_unique<QList<LogbookLine>>();
        if (person_) *lines_ = PersonLogbook(lookup_, person_->id()).lines(QStringLiteral("1900-01-01"), today_);
    }
    return *lines_;
}

LogTotals AuthorityContext::totals() const
{
    if (!person_) return {};
    return PersonLogbook(lookup_, person_->id()).totals(LogCategory::helicopter, lines());
}

// Built anew on each call from the helicopter lines of the cached list. Hidden and simulator lines
// are still in it, so a reader that must leave them out has to filter them itself.
LogbookCurrency AuthorityContext::currency() const
{
    QList<LogbookLine> helicopter;
    for (const LogbookLine& line : lines())
        if (line.category == LogCategory::helicopter) helicopter.append(line);
    return LogbookCurrency(std::move(helicopter), today_);
}

// Built from the lookup once and then reused, as several readers, attachments and requirements ask
// it for holdings.
const SkillTree& AuthorityContext::tree() const
{
    if (!tree_) tree_ = SkillLookups::skillTree(lookup_);
    return *tree_;
}

// Goes through the licence nodes in tree order and lets each one held replace the one before, so
// the last held wins. If the tree lists PPL, CPL, ATPL and the person holds the first two, the
// result is CPL. Expiry is not looked at here.
std::optional<std::pair<SkillNode, SkillHolding>> AuthorityContext::licence() const
{
    if (!person_) return std::nullopt;
    std::optional<std::pair<SkillNode, SkillHolding>> last;
    for (const SkillNode& node : tree().licences())
        if (auto h = tree().holding(*person_, node.id)) last = std::make_pair(node, *h);
    return last;
}

// Built on the first call and left unchanged until the program ends. That is what lets the lookup
// by key return pointers into it and filled fields keep them.
const QList<AuthoritySource>& AuthoritySource::all()
{
    static const QList<AuthoritySource> catalogue = authorityFillCatalogue();
    return catalogue;
}

// The match is exact, including case. Null means an unknown key, so the result has to be tested
// before its reader is called.
const AuthoritySource* AuthoritySource::byKey(const QString& key)
{
    for (const AuthoritySource& s : all())
        if (s.key == key) return &s;
    return nullptr;
}

// Reads "hours:minutes" back into minutes: "120:30" gives 120 * 60 + 30 = 7230. Text without
// exactly one colon gives 0, and a half that is not a number counts as 0 while the other still
// counts, so "12:" gives 720.
qint64 AuthorityValues::minutes(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return 0;
    bool ok = false;
    const qint64 hours = parts[0].trimmed().toLongLong(&ok);
    qint64 total = ok ? hours * 60 : 0;
    const qint64 mins = parts[1].trimmed().toLongLong(&ok);
    if (ok) total += mins;
    return total;
}

// ---------------------------------------------------------------------------------------------

AuthorityEvaluation::AuthorityEvaluation(const RecordLookup& lookup, AuthorityDoc request,
                                         AuthorityTemplate request_template, QString today)
    : doc_(std::move(request)), template_(std::move(request_template))
{
    std::optional<Person> person;
    std::optional<Duty> duty;
    // The subject id means different things. For a training request it is the duty, and the person
    // is taken from its trainees; otherwise it is the person, and a duty is present only when the
    // request links one. Either may stay empty, which is why the code below checks both.
    if (template_.subject() == AuthoritySubject::training) {
        duty = Lookups::duty(lookup, doc_.subjectId());
        if (duty) {
            const QStringList trainees = TrainingFlight(*duty).withRole(QStringLiteral("trainee"));
            // With several trainees the request is about the first one listed; the others play no
            // part in person fields, skills or logbook.
            if (!trainees.isEmpty()) person = Lookups::person(lookup, trainees.first());
        }
    } else {
        person = Lookups::person(lookup, doc_.subjectId());
        if (const auto training = doc_.trainingId()) duty = Lookups::duty(lookup, *training);
    }
    // Moves person, duty and date away, so this has to come last. The shared pointer lets copies
    // of the evaluation use one context with its cached lines and tree.
    context_ = std::make_shared<AuthorityContext>(lookup, std::move(person), std::move(duty), std::move(today));
}

// Picks each value in a fixed order: text typed on the request, then the template default for a
// field without a source, then the source's reader. A field with a source never gets the default,
// and one whose source key is unknown stays empty with a null source.
QList<FilledField> AuthorityEvaluation::fields() const
{
    QList<FilledField> out;
    for (const AuthorityField& field : template_.fields()) {
        FilledField f{field, {}, false, nullptr};
        const auto typed = doc_.value(field.id);
        // Blank text does not count as typed, so clearing a field on the request brings the
        // sourced or default value back. Text that does count is kept with its outer spaces.
        if (typed && !typed->trimmed().isEmpty()) {
            f.value = *typed;
            f.typed = true;
        } else if (field.source.isEmpty()) {
            f.value = template_.defaultValue(field.id);
            f.typed = true;
        } else if (const AuthoritySource* source = AuthoritySource::byKey(field.source)) {
            f.value = source->read(*context_);
            f.source = source;
        }
        out.append(f);
    }
    return out;
}

// Evaluates all fields to find one, so a caller needing several values does better to keep the
// list. An unknown id returns empty text, the same as a field without a value.
QString AuthorityEvaluation::value(const QString& fieldId) const
{
    for (const FilledField& f : fields())
        if (f.field.id == fieldId) return f.value;
    return {};
}

QList<FilledField> AuthorityEvaluation::missing() const
{
    QList<FilledField> out;
    for (const FilledField& f : fields())
        if (f.missing()) out.append(f);
    return out;
}

// Lists the template's attachments with the files found for each. The note tells why something is
// lacking, and covered is set for a training report or logbook whose data is at hand, independent
// of any files.
QList<FilledAttachment> AuthorityEvaluation::attachments() const
{
    const AuthorityContext& c = *context_;
    auto skillFiles = [&c](const QString& node) -> QList<SkillFile> {
        if (!c.person() || node.isEmpty()) return {};
        const auto h = c.tree().holding(*c.person(), node);
        return h ? h->files : QList<SkillFile>();
    };
    // Files uploaded to the request are turned into the same type as files from a skill, so both
    // kinds fit one list.
    auto ownFiles = [this](const QString& id) {
        QList<SkillFile> files;
        for (const AuthorityFile& f : doc_.files(id)) files.append(SkillFile{f.blob, f.name, f.pdf});
        return files;
    };
    QList<FilledAttachment> out;
    // Worked out once before the loop because it evaluates the fields again.
    const QString type = logbookType();
    for (const AuthorityAttachmentDef& a : template_.attachments()) {
        FilledAttachment f{a, {}, false, std::nullopt};
        switch (a.kind) {
        case AttachmentKind::skill:
            // Without a node or a person this returns no files, and the note then says which of
            // the two is absent. An item that is held but has no files gets no note, and the
            // blocker text falls back to "not attached".
            f.files = skillFiles(a.node);
            if (a.node.isEmpty())
                f.note = QStringLiteral("Pick the Skills item in the template");
            else if (!c.person())
                f.note = QStringLiteral("No person");
            break;
        case AttachmentKind::licence: {
            const auto licence = c.licence();
            if (licence) f.files = skillFiles(licence->first.id);
            else f.note = QStringLiteral("No licence in Skills");
            break;
        }
        case AttachmentKind::trainingReport:
            // Uploaded files are collected before the duty is checked, so they are listed even
            // when no training mission is linked.
            f.files = ownFiles(a.id);
            if (!c.duty()) {
                f.note = QStringLiteral("Link the Training mission of the check");
            } else if (TrainingFlight(*c.duty()).checklistIds().isEmpty()) {
                f.note = QStringLiteral("No checklist on the Training mission");
            } else {
                f.covered = true;
            }
            break;
        case AttachmentKind::logbook:
            // Both a person and a type are needed, but the note speaks only of the type; without a
            // person the logbook is uncovered and has no note.
            f.covered = c.person() && !type.isEmpty();
            if (type.isEmpty()) f.note = QStringLiteral("No type for the logbook pages");
            break;
        case AttachmentKind::upload:
            f.files = ownFiles(a.id);
            break;
        }
        out.append(f);
    }
    return out;
}

QList<FilledAttachment> AuthorityEvaluation::missingAttachments() const
{
    QList<FilledAttachment> out;
    for (const FilledAttachment& a : attachments())
        if (a.attachment.required && !a.present()) out.append(a);
    return out;
}

// A requirement with a node asks for a skill; one without compares a source's value with the
// minimum. The node takes precedence, so a source set beside it is not read.
QList<MetRequirement> AuthorityEvaluation::requirements() const
{
    const AuthorityContext& c = *context_;
    QList<MetRequirement> out;
    for (const AuthorityRequirement& r : template_.requires_()) {
        MetRequirement m{r, false, {}};
        if (!r.node.isEmpty()) {
            const auto h = c.person() ? c.tree().holding(*c.person(), r.node) : std::nullopt;
            // Whether it is met rests on validity at the context's date; the holding fetched above
            // only serves the detail text.
            m.met = c.person() && c.tree().isValidOn(*c.person(), r.node, c.today());
            if (!h)
                m.detail = QStringLiteral("not held");
            else if (!h->expires || h->expires->isEmpty())
                m.detail = QStringLiteral("held, no expiry");
            else
                m.detail = (m.met ? QStringLiteral("valid until ") : QStringLiteral("expired ")) + formDate(h->expires->left(10));
        } else {
            const AuthoritySource* source = AuthoritySource::byKey(r.source);
            const QString text = source ? source->read(c) : QString();
            // A colon in the text marks a duration, and both sides are then compared in minutes:
            // "120:30" is 7230 and meets a minimum of 6000. Anything else is compared as a plain
            // number, so "42" against 50 is not met and reads "42 of 50".
            const bool duration = text.contains(u':');
            double number = 0;
            if (duration) {
                number = double(AuthorityValues::minutes(text));
            } else {
                bool ok = false;
                number = text.trimmed().toDouble(&ok);
                // Text that is not a number, including the empty text of an unknown source, counts
                // as 0 and so meets only a minimum of 0 or less.
                if (!ok) number = 0;
            }
            m.met = number >= r.min.toDouble();
            m.detail = text + QStringLiteral(" of ") + authorityFillMinimum(r, duration);
        }
        out.append(m);
    }
    return out;
}

QList<MetRequirement> AuthorityEvaluation::unmet() const
{
    QList<MetRequirement> out;
    for (const MetRequirement& r : requirements())
        if (!r.met) out.append(r);
    return out;
}

// Readable reasons in a fixed order: requirements, fields, attachments, then confirmation, state
// and address. An empty list does not by itself mean the request can be sent: one already sent is
// no longer a draft and gets no state line, yet sending requires the ready state.
QStringList AuthorityEvaluation::blockers() const
{
    QStringList out;
    for (const MetRequirement& r : unmet()) out.append(r.requirement.label + QStringLiteral(": ") + r.detail);
    for (const FilledField& f : missing()) out.append(f.field.label + QStringLiteral(" is missing"));
    for (const FilledAttachment& a : missingAttachments())
        out.append(a.attachment.label + QStringLiteral(": ") + a.note.value_or(QStringLiteral("not attached")));
    if (!doc_.confirmed()) out.append(QStringLiteral("The person has not confirmed it yet"));
    if (doc_.status() == AuthorityStatus::draft) out.append(QStringLiteral("The office has not marked it ready"));
    if (template_.pecTo().isEmpty()) out.append(QStringLiteral("The template has no PEC address"));
    return out;
}

// Looks at content alone; confirmation, state and address are added by the check for sending. Each
// part is evaluated afresh, so this is costly to call in a loop.
bool AuthorityEvaluation::complete() const { return missing().isEmpty() && missingAttachments().isEmpty() && unmet().isEmpty(); }

bool AuthorityEvaluation::canSend() const
{
    return complete() && doc_.confirmed() && doc_.status() == AuthorityStatus::ready && !template_.pecTo().isEmpty();
}

// A training label joins date, registration and trainee with " · " and leaves out a helicopter or
// person that cannot be found. Without the duty itself a fixed text stands in, so the label is
// never empty for a training request.
QString AuthorityEvaluation::subjectLabel() const
{
    const AuthorityContext& c = *context_;
    if (template_.subject() == AuthoritySubject::person)
        return c.person() ? c.person()->fullName() : QStringLiteral("Unknown person");
    if (!c.duty()) return QStringLiteral("Deleted training flight");
    QStringList parts{QStringLiteral("Training ") + formDate(c.duty()->date())};
    if (const auto h = Lookups::helicopter(c.lookup(), c.duty()->helicopterId())) parts.append(h->registration());
    if (c.person()) parts.append(c.person()->fullName());
    return parts.join(QStringLiteral(" · "));
}

// The field with id "abilitazione" decides when it holds text; otherwise the model of the duty's
// helicopter is used. Empty text means neither is known, and a logbook attachment then stays
// uncovered.
QString AuthorityEvaluation::logbookType() const
{
    for (const FilledField& f : fields())
        if (f.field.id == u"abilitazione") {
            if (const QString rating = f.value.trimmed(); !rating.isEmpty()) return rating;
            // Only the first field with that id is considered; a blank one leads straight to the
            // helicopter.
            break;
        }
    if (context_->duty())
        if (const auto h = Lookups::helicopter(context_->lookup(), context_->duty()->helicopterId())) return h->model();
    return {};
}

AuthorityFill AuthorityEvaluation::toPdf() const
{
    AuthorityFill f;
    // A plain pointer to the caller's lookup, which must outlive the returned fill.
    f.store = &context_->lookup();
    // Takes the stored name and not name(), so a blank one stays blank here and does not become
    // "Untitled request".
    f.name = template_.record().str("name").value_or(QString());
    f.recipient = template_.recipient();
    // Evaluated once and shared by the field list and the form lookup below.
    const QList<FilledField> filled = fields();
    for (const FilledField& field : filled)
        f.fields.append({field.field.id, field.field.label, field.value.trimmed()});
    if (const auto form = EnacForms::tryParse(template_.enacFormKey())) {
        // Captures the local list by reference, so it may be used only during this call. An id the
        // template lacks yields empty text.
        const auto value = [&filled](const QString& id) {
            for (const FilledField& field : filled)
                if (field.field.id == id) return field.value.trimmed();
            return QString();
        };
        f.enacForm = EnacFormPrint{EnacForms::fileName(*form), EnacForms::title(*form), EnacForms::lines(*form, value)};
    }
    f.atoForm = AtoForms::tryParse(template_.atoFormKey()).has_value();
    if (const auto c = doc_.confirmed()) f.confirmed = AuthorityConfirmation{c->at, c->userId};
    f.person = context_->person();
    f.trainingDuty = context_->duty();
    f.date = context_->today();
    f.logbookType = logbookType();
    f.subjectLabel = subjectLabel();
    for (const FilledAttachment& a : attachments()) {
        // The cast goes by number, so both enums must list their kinds in the same order; a kind
        // added to one has to be added at the same place in the other. Only the number of files is
        // passed on, not the files.
        f.attachments.append({a.attachment.id, a.attachment.label, static_cast<AuthorityAttachmentKind>(a.attachment.kind),
                              a.attachment.note, int(a.files.size()), a.covered});
    }
    return f;
}
