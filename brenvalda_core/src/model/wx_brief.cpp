/*
 * Turns weather briefs and weather minima into JSON and back, and words the findings of a brief as
 * lines of text. Reading starts at WxBrief::fromJson or WxMinima::fromJson, which hand nested
 * objects and lists to the smaller readers; writing mirrors that path. Two kinds of bad input are
 * kept apart: a missing essential member makes a reader return nullopt, while a member of the
 * wrong kind, where a strict helper reads it, is refused with WxFormatError. Verdicts and rules
 * are stored under the words that key() gives, and the parsers fall back to a default for other
 * words.
 */
#include "model/wx_brief.h"

#include "model/ids.h"
#include "model/json_members.h"
#include "model/record_lookup.h"

#include <cmath>

namespace {

// The brief's words for a member of the wrong kind.
auto wxRefuse(const char* kind)
{
    // The lambda builds the error and returns it, leaving the throw to the helper that calls it.
    // It keeps the pointer, not a copy of the text, so kind has to outlive it; the callers here
    // pass literals.
    return [kind](std::string_view key) { return WxFormatError(std::string("Not a ") + kind + ": " + std::string(key)); };
}

std::optional<double> numberMember(const JsonObject& o, const char* key) { return JsonMembers::strictReal(o, key, wxRefuse("number")); }

std::optional<int> wholeMember(const JsonObject& o, const char* key)
{
    const auto n = numberMember(o, key);
    if (!n) return std::nullopt;
    // Converting a double outside int's range is undefined, so the value is clamped before the
    // cast. The fraction is cut towards zero: 2.9 gives 2, -2.9 gives -2, and 3000000000 gives
    // 2147483647.
    return static_cast<int>(std::clamp(std::trunc(*n), -2147483648.0, 2147483647.0));
}

std::optional<QString> optionalText(const JsonObject& o, const char* key) { return JsonMembers::strictString(o, key, wxRefuse("text")); }

const JsonArray* listMember(const JsonObject& o, const char* key) { return JsonMembers::strictList(o, key, wxRefuse("list")); }

// A text that is no ISO time counts as absent here. The result is in UTC, so 12:00 with an offset
// of +02:00 becomes 10:00.
std::optional<QDateTime> timeMember(const JsonObject& o, const char* key)
{
    const QDateTime t = QDateTime::fromString(JsonMembers::text(o, key), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

Json timeJson(const QDateTime& t) { return toJson(t.toUTC().toString(Qt::ISODateWithMs)); }

QStringList codeList(const JsonObject& o, const char* key)
{
    QStringList out;
    // Entries that are not text, or are blank, are skipped; the rest are trimmed and put in upper
    // case, so " tsra " becomes "TSRA". Order and duplicates stay as stored.
    if (const JsonArray* list = listMember(o, key))
        for (const Json& e : *list)
            if (const auto t = textOf(e); t && !t->trimmed().isEmpty()) out << t->trimmed().toUpper();
    return out;
}

QList<WxMinimaBand> bands(const JsonObject& o, const char* key)
{
    QList<WxMinimaBand> out;
    if (const JsonArray* list = listMember(o, key))
        for (const Json& e : *list)
            if (auto b = WxMinimaBand::fromJson(e)) out.append(*b);
    return out;
}

Json bandsJson(const QList<WxMinimaBand>& list)
{
    JsonArray a;
    for (const WxMinimaBand& b : list) a.push_back(b.toJson());
    return a;
}

} // namespace

// These words are the stored form that parseWxVerdict matches against; changing one makes verdicts
// saved earlier read as unknown.
QString key(WxVerdict verdict)
{
    switch (verdict) {
    case WxVerdict::go: return QStringLiteral("go");
    case WxVerdict::marginal: return QStringLiteral("marginal");
    case WxVerdict::noGo: return QStringLiteral("noGo");
    case WxVerdict::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString label(WxVerdict verdict)
{
    switch (verdict) {
    case WxVerdict::go: return QStringLiteral("Go");
    case WxVerdict::marginal: return QStringLiteral("Marginal");
    case WxVerdict::noGo: return QStringLiteral("No-go");
    case WxVerdict::unknown: break;
    }
    return QStringLiteral("No verdict");
}

WxVerdict parseWxVerdict(const Json& value)
{
    const auto text = jsonText(value);
    // Comparing with key() keeps reading and writing in step. The match is exact, so "nogo" gives
    // unknown, and a new verdict must be added to this list to be read back.
    for (WxVerdict v : {WxVerdict::go, WxVerdict::marginal, WxVerdict::noGo, WxVerdict::unknown})
        if (text == key(v)) return v;
    return WxVerdict::unknown;
}

QString key(WxTemporaryRule rule) { return rule == WxTemporaryRule::noGo ? QStringLiteral("noGo") : QStringLiteral("marginal"); }

QString label(WxTemporaryRule rule) { return rule == WxTemporaryRule::noGo ? QStringLiteral("No-go") : QStringLiteral("Warning"); }

WxTemporaryRule parseWxTemporaryRule(const Json& value)
{
    // Whatever is not exactly "noGo", a missing member included, becomes the milder rule.
    return jsonText(value) == QStringLiteral("noGo") ? WxTemporaryRule::noGo : WxTemporaryRule::marginal;
}

WxFinding WxFinding::fromJson(const JsonObject& o)
{
    // The values fill the fields by position, so their order must follow the declaration of
    // WxFinding.
    return {parseWxVerdict(JsonMembers::member(o, "verdict")), JsonMembers::text(o, "station"), JsonMembers::text(o, "source"),
            JsonMembers::text(o, "text")};
}

Json WxFinding::toJson() const
{
    JsonObject o;
    // The leading :: is needed: inside the class the member toJson hides the free functions of
    // that name.
    o["verdict"] = ::toJson(key(verdict));
    o["station"] = ::toJson(station);
    o["source"] = ::toJson(source);
    o["text"] = ::toJson(text);
    return o;
}

std::optional<WxStationReport> WxStationReport::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const std::optional<QString> icao = JsonMembers::string(*o, "icao");
    // The code is the one member a station cannot do without; WxBrief::fromJson leaves out a
    // station for which this returns nullopt.
    if (!icao) return std::nullopt;
    WxStationReport s;
    s.icao = *icao;
    s.name = JsonMembers::text(*o, "name");
    // A missing coordinate or distance reads as 0 and cannot be told from a stored 0 afterwards.
    s.lat = numberMember(*o, "lat").value_or(0);
    s.lon = numberMember(*o, "lon").value_or(0);
    s.metar = optionalText(*o, "metar");
    s.taf = optionalText(*o, "taf");
    s.nm = numberMember(*o, "nm").value_or(0);
    s.verdict = parseWxVerdict(JsonMembers::member(*o, "verdict"));
    return s;
}

Json WxStationReport::toJson() const
{
    JsonObject o;
    o["icao"] = ::toJson(icao);
    if (!name.isEmpty()) o["name"] = ::toJson(name);
    o["lat"] = lat;
    o["lon"] = lon;
    if (metar) o["metar"] = ::toJson(*metar);
    if (taf) o["taf"] = ::toJson(*taf);
    // Kept to a tenth, so a round trip may change it: 12.34 becomes 123.4, rounds to 123 and is
    // written as 12.3.
    o["nm"] = std::round(nm * 10) / 10;
    o["verdict"] = ::toJson(key(verdict));
    return o;
}

std::optional<WxBrief> WxBrief::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto checkedAt = timeMember(*o, "checkedAt");
    const auto from = timeMember(*o, "from");
    const auto to = timeMember(*o, "to");
    // A brief without all three times is rejected as a whole, before its lists are looked at.
    if (!checkedAt || !from || !to) return std::nullopt;

    WxBrief b;
    b.checkedAt = *checkedAt;
    b.from = *from;
    b.to = *to;
    b.verdict = parseWxVerdict(JsonMembers::member(*o, "verdict"));
    b.night = JsonMembers::flag(*o, "night");
    if (const JsonArray* list = listMember(*o, "findings"))
        for (const Json& e : *list)
            if (const auto* f = e.if_object()) b.findings.append(WxFinding::fromJson(*f));
    if (const JsonArray* list = listMember(*o, "stations"))
        for (const Json& e : *list)
            if (auto s = WxStationReport::fromJson(e)) b.stations.append(*s);
    if (const JsonArray* list = listMember(*o, "notes"))
        for (const Json& e : *list) b.notes << textOf(e).value_or(QString());
    b.minimaSource = JsonMembers::text(*o, "minimaSource");
    return b;
}

Json WxBrief::toJson() const
{
    JsonObject o;
    o["verdict"] = ::toJson(key(verdict));
    o["checkedAt"] = timeJson(checkedAt);
    o["from"] = timeJson(from);
    o["to"] = timeJson(to);
    if (night) o["night"] = true;
    JsonArray f;
    for (const WxFinding& x : findings) f.push_back(x.toJson());
    o["findings"] = std::move(f);
    JsonArray s;
    for (const WxStationReport& x : stations) s.push_back(x.toJson());
    o["stations"] = std::move(s);
    if (!notes.isEmpty()) o["notes"] = ::toJson(notes);
    if (!minimaSource.isEmpty()) o["minimaSource"] = ::toJson(minimaSource);
    return o;
}

// Goes through the findings once per verdict, so every no-go line comes before the first marginal
// one, each group in stored order. Findings with other verdicts give no line. A no-go finding with
// station "EDDF", source "TAF" and text "fog" becomes "No-go: EDDF TAF: fog".
QStringList WxBrief::reasonLines() const
{
    QStringList lines;
    for (WxVerdict wanted : {WxVerdict::noGo, WxVerdict::marginal})
        for (const WxFinding& f : findings)
            if (f.verdict == wanted)
                lines << label(f.verdict) + QStringLiteral(": ") + f.station + QLatin1Char(' ') + f.source
                             + QStringLiteral(": ") + f.text;
    return lines;
}

std::optional<WxMinimaBand> WxMinimaBand::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto ceiling = wholeMember(*o, "ceilingFt");
    const auto vis = wholeMember(*o, "visM");
    // Half a band is no band: a ceiling without a visibility gives nullopt.
    if (!ceiling || !vis) return std::nullopt;
    return WxMinimaBand{*ceiling, *vis};
}

Json WxMinimaBand::toJson() const
{
    JsonObject o;
    o["ceilingFt"] = ceilingFt;
    o["visM"] = visM;
    return o;
}

WxMinima WxMinima::fromJson(const Json& value)
{
    WxMinima m;
    const auto* o = value.if_object();
    if (!o) return m;
    m.day = bands(*o, "day");
    m.night = bands(*o, "night");
    // An absent limit stays unset instead of becoming 0, and toJson leaves it out again.
    m.maxWindKt = wholeMember(*o, "maxWindKt");
    m.maxGustKt = wholeMember(*o, "maxGustKt");
    m.noGoWx = codeList(*o, "noGoWx");
    m.marginalWx = codeList(*o, "marginalWx");
    m.noGoCb = JsonMembers::flag(*o, "noGoCb");
    m.marginPercent = wholeMember(*o, "marginPercent");
    m.tempo = parseWxTemporaryRule(JsonMembers::member(*o, "tempo"));
    m.prob = parseWxTemporaryRule(JsonMembers::member(*o, "prob"));
    // The defaults stand in for absent members; a stored 0 is kept as 0.
    m.radiusNm = wholeMember(*o, "radiusNm").value_or(25);
    m.windowHours = wholeMember(*o, "windowHours").value_or(2);
    m.source = optionalText(*o, "source").value_or(QString());
    return m;
}

Json WxMinima::toJson() const
{
    JsonObject o;
    o["day"] = bandsJson(day);
    o["night"] = bandsJson(night);
    if (maxWindKt) o["maxWindKt"] = *maxWindKt;
    if (maxGustKt) o["maxGustKt"] = *maxGustKt;
    o["noGoWx"] = ::toJson(noGoWx);
    o["marginalWx"] = ::toJson(marginalWx);
    o["noGoCb"] = noGoCb;
    if (marginPercent) o["marginPercent"] = *marginPercent;
    o["tempo"] = ::toJson(key(tempo));
    o["prob"] = ::toJson(key(prob));
    o["radiusNm"] = radiusNm;
    o["windowHours"] = windowHours;
    if (!source.isEmpty()) o["source"] = ::toJson(source);
    return o;
}

WxMinima WxMinimaLookup::wxMinima(const RecordLookup& lookup)
{
    const SyncRecord* settings = lookup.get(Ids::settings);
    if (!settings) return {};
    // One refused member discards everything read so far, so the caller gets default minima, not a
    // half-filled set. Other exceptions pass through.
    try {
        return WxMinima::fromJson(settings->operator[](u"wxMinima"));
    } catch (const WxFormatError&) {
        // Stored values of the wrong kind must not break every screen that shows the minima.
        return {};
    }
}
