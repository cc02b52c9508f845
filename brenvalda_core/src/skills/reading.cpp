#include "skills/reading.h"

#include "model/json_members.h"
#include "model/lookups.h"
#include "planning/ntc.h"
#include "comms/sms.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

bool holdsType(const QStringList& types, const QString& typeName) { return types.contains(typeName, Qt::CaseInsensitive); }

constexpr qsizetype maxPart = 700;
constexpr qsizetype minPart = 80;

} // namespace

QString ReadingExcerpt::source() const { return page.isEmpty() ? document : document + QStringLiteral(", ") + page; }

std::optional<ReadingExcerpt> ReadingExcerpt::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    ReadingExcerpt e;
    e.id = JsonMembers::text(*m, "id");
    e.document = JsonMembers::text(*m, "document");
    if (const Json* page = m->if_contains("page"); page && !page->is_null())
        e.page = QStringLiteral("page ") + textOf(*page).value_or(QString());
    e.text = JsonMembers::text(*m, "text");
    if (const Json* types = m->if_contains("types"); types && types->is_array())
        for (const Json& t : types->get_array())
            if (auto name = textOf(t)) e.types.append(std::move(*name));
    return e;
}

QList<ReadingExcerpt> ReadingExcerpt::listFromJson(const Json& value)
{
    QList<ReadingExcerpt> out;
    if (const auto* list = value.if_array())
        for (const Json& element : *list)
            if (auto e = fromJson(element)) out.append(std::move(*e));
    return out;
}

QList<ReadingExcerpt> ReadingExcerpt::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto json = JsonText::tryParse(toStdView(bytes));
    return json ? listFromJson(*json) : QList<ReadingExcerpt>();
}

const QList<ReadingExcerpt>& ReadingExcerpt::shipped()
{
    static const QList<ReadingExcerpt> excerpts = loadFile(QStringLiteral(":/assets/readings/quotes.json"));
    return excerpts;
}

QString ReadingConfirm::idFor(const QString& personId, const QString& date, const QString& excerptId)
{
    return QStringLiteral("reading:") + personId + u':' + date + u':' + excerptId;
}

FieldChanges ReadingConfirm::fields(const ReadingExcerpt& excerpt, const QString& date)
{
    return FieldChanges{{QStringLiteral("excerptId"), toJson(excerpt.id)},
                        {QStringLiteral("source"), toJson(excerpt.source())},
                        {QStringLiteral("text"), toJson(excerpt.text)},
                        {QStringLiteral("date"), toJson(date)}};
}

const RecordIndexSpec& ReadingConfirm::byPerson()
{
    static const RecordIndexSpec spec(recordType, [](const SyncRecord& record, std::vector<std::string>& keys) {
        static const QString head = QStringLiteral("reading:");
        if (!record.id.startsWith(head)) return;
        for (qsizetype at = record.id.indexOf(u':', head.size()); at >= 0; at = record.id.indexOf(u':', at + 1))
            keys.push_back(record.id.mid(head.size(), at - head.size()).toStdString());
    });
    return spec;
}

QList<ReadingConfirm> ReadingLookups::readingConfirms(const RecordLookup& lookup, const QString& personId)
{
    QList<ReadingConfirm> out;
    if (personId.isEmpty()) return out;
    const QString prefix = QStringLiteral("reading:") + personId + u':';
    for (const SyncRecord* rec : lookup.indexed(ReadingConfirm::byPerson(), personId))
        if (!rec->isDeleted() && rec->id.startsWith(prefix)) out.append(ReadingConfirm(*rec));
    return out;
}

std::optional<QString> ReadingLookups::dutyTypeName(const RecordLookup& lookup, const Duty& duty)
{
    const auto helicopter = Lookups::helicopter(lookup, duty.helicopterId());
    if (!helicopter || !helicopter->type()) return std::nullopt;
    return helicopter->type()->name();
}

QStringList ReadingRules::parts(const QString& text)
{
    static const QRegularExpression blankLine(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    QStringList chunks;
    QString chunk;
    for (const QString& raw : text.split(blankLine)) {
        const QString paragraph = raw.trimmed();
        if (paragraph.isEmpty()) continue;
        if (!chunk.isEmpty() && chunk.size() + paragraph.size() + 2 > maxPart) {
            chunks.append(chunk);
            chunk.clear();
        }
        if (!chunk.isEmpty()) chunk += QStringLiteral("\n\n");
        chunk += paragraph;
    }
    if (!chunk.isEmpty()) chunks.append(chunk);
    chunks.removeIf([](const QString& c) { return c.size() < minPart; });
    return chunks;
}

QList<ReadingExcerpt> ReadingRules::forType(const RecordLookup& lookup, const QString& typeName, const QString& today,
                                            const QList<ReadingExcerpt>& builtIns)
{
    QList<ReadingExcerpt> out;
    if (typeName.trimmed().isEmpty()) return out;

    for (const SyncRecord* rec : lookup.ofType(QStringLiteral("notice"))) {
        const Notice notice(rec);
        if (rec->isDeleted() || notice.state(today) != NtcState::active || !holdsType(notice.heliTypes(), typeName)) continue;
        const QString title = rec->str("title").value_or(QString()).trimmed();
        const QStringList body = parts(rec->str("body").value_or(QString()));
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QString page = body.size() == 1 ? QStringLiteral("Notice to crew")
                                                  : QStringLiteral("Notice to crew, part %1 of %2").arg(i + 1).arg(body.size());
            out.append(ReadingExcerpt{{typeName}, rec->id + u'#' + QString::number(i),
                                      title.isEmpty() ? QStringLiteral("Untitled notice") : title, page, body[i]});
        }
    }

    for (const SyncRecord* rec : lookup.ofType(SmsEntry::recordType)) {
        const SmsEntry entry(*rec);
        if (entry.isDeleted() || entry.pageId() != SmsEntry::communicationPage) continue;
        const QStringList body = parts(entry.body());
        for (qsizetype i = 0; i < body.size(); ++i) {
            QStringList page;
            if (!entry.date().isEmpty()) page.append(entry.date());
            if (body.size() > 1) page.append(QStringLiteral("part %1 of %2").arg(i + 1).arg(body.size()));
            out.append(ReadingExcerpt{{}, entry.id() + u'#' + QString::number(i),
                                      QStringLiteral("Internal Safety Communication: ") + entry.title(),
                                      page.join(QStringLiteral(", ")), body[i]});
        }
    }

    for (const ReadingExcerpt& e : builtIns)
        if (e.types.isEmpty() || holdsType(e.types, typeName)) out.append(e);

    std::stable_sort(out.begin(), out.end(), [](const ReadingExcerpt& a, const ReadingExcerpt& b) { return a.id < b.id; });
    return out;
}

qint64 ReadingRules::hash(const QString& text)
{
    qint64 h = 0;
    for (const QChar c : text) h = (h * 31 + c.unicode()) % (qint64(1) << 31);
    return h;
}

std::optional<ReadingExcerpt> ReadingRules::pick(const QList<ReadingExcerpt>& excerpts,
                                                 const QList<ReadingConfirm>& confirms, const QString& date,
                                                 const QString& personId)
{
    const QString idPrefix = QStringLiteral("reading:") + personId + u':';
    QList<ReadingConfirm> mine;
    for (const ReadingConfirm& c : confirms)
        if (c.userId() == personId || c.id().startsWith(idPrefix)) mine.append(c);

    // The excerpt confirmed that day stays the day's excerpt.
    for (const ReadingConfirm& c : mine) {
        if (c.date() != date) continue;
        for (const ReadingExcerpt& e : excerpts)
            if (e.id == c.excerptId()) return e;
    }

    QSet<QString> confirmed;
    for (const ReadingConfirm& c : mine) confirmed.insert(c.excerptId());
    QList<ReadingExcerpt> typed, general;
    for (const ReadingExcerpt& e : excerpts) {
        if (confirmed.contains(e.id)) continue;
        (e.types.isEmpty() ? general : typed).append(e);
    }

    const qint64 h = hash(personId + u'|' + date);
    const QList<ReadingExcerpt>& pool = !typed.isEmpty() && (general.isEmpty() || h % 3 != 0) ? typed : general;
    if (pool.isEmpty()) return std::nullopt;
    return pool[(h / 3) % pool.size()];
}
