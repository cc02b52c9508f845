/*
 * Turns KML text or a KMZ archive into a KmlFile tree. parseKmlBytes picks the route: a zip goes
 * to parseKmz, which inflates its members into a map and passes the main document, with a resolver
 * over that map, to parseKml; plain text goes there directly. The text becomes a tree of
 * KmlXmlNode, which KmlDocReader walks twice, first to collect shared styles by id, then to build
 * folders and placemarks. That order matters, because a placemark copies its resolved style while
 * it is built. Structural failures throw KmlException, while an unusable coordinate, colour or
 * image is dropped and reading goes on.
 */
#include "ui/map/kml/kml_reader.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <cmath>

// what() gives the message as UTF-8 without a prefix; text() puts the prefix before the stored
// QString.
KmlException::KmlException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

QString KmlException::text() const { return QStringLiteral("KmlException: ") + message_; }

// The match is exact and case-sensitive, so the text must be trimmed first, as altitudeModeOf
// does.
KmlAltitudeMode kmlAltitudeMode(const QString& text)
{
    if (text == u"absolute") return KmlAltitudeMode::absolute;
    if (text == u"relativeToGround") return KmlAltitudeMode::relativeToGround;
    return KmlAltitudeMode::clampToGround;
}

QString kmlAltitudeModeText(KmlAltitudeMode mode)
{
    switch (mode) {
    case KmlAltitudeMode::relativeToGround: return QStringLiteral("KmlAltitudeMode.relativeToGround");
    case KmlAltitudeMode::absolute: return QStringLiteral("KmlAltitudeMode.absolute");
    // Leaves the switch so that the return below also answers for a value outside the enum.
    case KmlAltitudeMode::clampToGround: break;
    }
    return QStringLiteral("KmlAltitudeMode.clampToGround");
}

namespace {

// A parsed element: its local name, its attributes and its content in document order.
struct KmlXmlNode {
    // Both names are kept so that idOf can prefer a plain "id" to a prefixed one.
    struct Attr {
        QString qualified;
        QString local;
        QString value;
    };
    QString name;
    std::vector<Attr> attrs;
    // Text and CDATA pieces and child elements, in order; an item is one or the other.
    struct Item {
        QString text;
        std::unique_ptr<KmlXmlNode> element;
    };
    std::vector<Item> items;

    // The pointers are borrowed from the unique_ptrs in items and hold only as long as the tree
    // does.
    std::vector<const KmlXmlNode*> elements() const
    {
        std::vector<const KmlXmlNode*> out;
        for (const Item& item : items)
            if (item.element) out.push_back(item.element.get());
        return out;
    }
    // Looks at direct children only and takes the first match, so a repeated element is ignored.
    // Null when there is none.
    const KmlXmlNode* child(QStringView local) const
    {
        for (const Item& item : items)
            if (item.element && item.element->name == local) return item.element.get();
        return nullptr;
    }
    // Recurses into one shared buffer in document order, so inner markup does not cut the text:
    // "a<b>b</b>c" gives "abc".
    void appendText(QString& out) const
    {
        for (const Item& item : items) {
            if (item.element)
                item.element->appendText(out);
            else
                out += item.text;
        }
    }
    QString text() const
    {
        QString out;
        appendText(out);
        return out;
    }
    // An absent child gives nullopt but an empty one gives an empty string. folder() depends on
    // the difference: its default name applies only when the element is missing.
    std::optional<QString> childText(QStringView local) const
    {
        const KmlXmlNode* c = child(local);
        return c ? std::optional<QString>(c->text()) : std::nullopt;
    }
    // Appends matches at any depth, parents before children, and goes on searching inside a match.
    // The node itself is not tested.
    void descendants(QStringView local, std::vector<const KmlXmlNode*>& out) const
    {
        for (const Item& item : items)
            if (item.element) {
                if (item.element->name == local) out.push_back(item.element.get());
                item.element->descendants(local, out);
            }
    }
    // Searches depth first, so a deep match under an earlier child wins over a shallow one under a
    // later child.
    const KmlXmlNode* firstDescendant(QStringView local) const
    {
        for (const Item& item : items)
            if (item.element) {
                if (item.element->name == local) return item.element.get();
                if (const KmlXmlNode* found = item.element->firstDescendant(local)) return found;
            }
        return nullptr;
    }
};

// Cuts at the last colon: "gx:Track" gives "Track", and a name without a colon stays whole.
QString kmlLocalName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// The document tree. Prefixes are not resolved (an undeclared "gx:" prefix is common), so
// names are matched by their local part.
std::unique_ptr<KmlXmlNode> kmlParseXml(const QString& text)
{
    QXmlStreamReader reader(text);
    // With namespace processing on, the reader would report an undeclared prefix as an error and
    // the whole document would be refused.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<KmlXmlNode> root;
    // The path from the root down to the current element. The raw pointers survive growth of the
    // items vectors, because each node lives on the heap behind its unique_ptr.
    std::vector<KmlXmlNode*> open;
    qint64 elementCount = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // Entity declarations are how an XML file makes itself huge or reaches outside.
            throw KmlException(QStringLiteral("Not valid XML: document type declarations are not accepted"));
        // Predefined entities such as "&amp;" arrive as ordinary characters and do not reach this
        // case.
        case QXmlStreamReader::EntityReference:
            throw KmlException(QStringLiteral("Not valid XML: undeclared entity ") + reader.name().toString());
        case QXmlStreamReader::StartElement: {
            // open holds the ancestors of the new element, so 256 levels pass and the 257th
            // throws. This also bounds the recursion of the tree's own methods and of
            // KmlDocReader.
            if (static_cast<int>(open.size()) >= KmlLimits::maxDepth)
                throw KmlException(QStringLiteral("Not valid XML: elements nested too deeply"));
            if (++elementCount > KmlLimits::maxElements)
                throw KmlException(QStringLiteral("Not valid XML: too many elements"));
            auto node = std::make_unique<KmlXmlNode>();
            node->name = kmlLocalName(reader.qualifiedName());
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attrs.push_back({a.qualifiedName().toString(), kmlLocalName(a.qualifiedName()), a.value().toString()});
            // Taken before the move, which leaves node null.
            KmlXmlNode* raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->items.push_back({{}, std::move(node)});
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is dropped. One run of text may come as several tokens, CDATA
            // among them; appendText joins them again.
            if (!open.empty()) open.back()->items.push_back({reader.text().toString(), nullptr});
            break;
        default:
            break;
        }
    }
    // A failure before the root element is a parse failure like any other.
    if (reader.hasError()) throw KmlException(QStringLiteral("Not valid XML: ") + reader.errorString());
    if (!root) throw KmlException(QStringLiteral("Not valid XML: the document has no root element"));
    return root;
}

std::optional<double> kmlNum(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// KML writes longitude first, while KmlPos holds latitude first. "8.5,47.3,400" split at the
// commas gives lat 47.3, lon 8.5; the height is ignored.
std::optional<KmlPos> kmlPosOf(const QStringList& parts)
{
    if (parts.size() < 2) return std::nullopt;
    const std::optional<double> lon = kmlNum(parts[0]);
    const std::optional<double> lat = kmlNum(parts[1]);
    if (!lon || !lat || !std::isfinite(*lon) || !std::isfinite(*lat)) return std::nullopt;
    // The limits themselves are valid. Values beyond them are refused rather than wrapped, so 181
    // does not become -179.
    if (std::abs(*lat) > 90 || std::abs(*lon) > 180) return std::nullopt;
    return KmlPos{*lat, *lon};
}

// An unusable tuple is skipped on its own, so the result can be shorter than the input. Callers
// therefore check the size of the result, not of the text.
std::vector<KmlPos> kmlCoords(const std::optional<QString>& text)
{
    std::vector<KmlPos> out;
    if (!text) return out;
    static const QRegularExpression aroundComma(QStringLiteral("\\s*,\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString t = text->trimmed();
    // Blanks beside commas must go before the split at blanks. Otherwise "8.5, 47.3" would fall
    // into "8.5," and "47.3", and neither is a position.
    t.replace(aroundComma, QStringLiteral(","));
    for (const QString& token : t.split(blanks, Qt::SkipEmptyParts))
        if (const std::optional<KmlPos> p = kmlPosOf(token.split(u','))) out.push_back(*p);
    return out;
}

// Accepts null, so a caller can pass the result of a failed child() lookup and get an empty list.
std::vector<KmlPos> kmlCoordsOf(const KmlXmlNode* element)
{
    return element ? kmlCoords(element->childText(u"coordinates")) : std::vector<KmlPos>{};
}

// The first comma divides the header from the content, so later commas belong to the content.
// Gives none when there is no comma, the content is malformed or it is too large.
std::optional<QByteArray> kmlDataUri(const QString& href)
{
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0) return std::nullopt;
    // Decoding can only shrink, so a bounded input bounds the result.
    if (href.size() - comma > KmlLimits::maxDataUriBytes * 3 + 16) return std::nullopt;
    const QString head = href.left(comma);
    QString content = href.mid(comma + 1);
    QByteArray out;
    if (head.contains(QStringLiteral(";base64"))) {
        // Line breaks and indents are common in long base64 text, and the strict decoding option
        // below would fail on them.
        content.remove(QRegularExpression(QStringLiteral("\\s")));
        const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 cannot keep a character beyond Latin-1, so the decoder may not see the real
        // input. The two encodings are equal only for pure ASCII: "é" is one byte in Latin-1 and
        // two in UTF-8, so it is refused.
        if (!decoded || content.contains(QChar(0xFFFD)) || content.toLatin1() != content.toUtf8()) return std::nullopt;
        out = *decoded;
    } else {
        // Without base64 the content must decode to UTF-8 text; a lone "%FF" gives none.
        const QByteArray raw = QByteArray::fromPercentEncoding(content.toUtf8());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(raw);
        if (utf8.hasError()) return std::nullopt;
        out = decoded.toUtf8();
    }
    // The exact limit. Base64 of 12 MiB passes the coarse check above but decodes to about 9 MiB,
    // and is refused here against 4 MiB.
    if (out.size() > KmlLimits::maxDataUriBytes) return std::nullopt;
    return out;
}

// Builds the model of one document. The style tables are filled during read() and not cleared, so
// an instance serves a single document; parseKml makes a new one per call.
class KmlDocReader {
public:
    explicit KmlDocReader(const KmlResolver& resolve) : resolve_(resolve) {}

    // A single top-level Document or Folder becomes the root itself. With none or several, a root
    // with id "0" is made up and named after the file, and the top elements go below it with ids
    // "0/0", "0/1" and so on.
    KmlFile read(const QString& text, const QString& name)
    {
        const std::unique_ptr<KmlXmlNode> root = kmlParseXml(text);
        if (root->name != u"kml") throw KmlException(QStringLiteral("Not a KML file"));
        // Must come before any folder is read: lookup() sees only what is registered by then, and
        // a style may stand after the placemarks that use it.
        registerStyles(*root);
        std::vector<const KmlXmlNode*> tops;
        for (const KmlXmlNode* e : root->elements())
            if (e->name == u"Document" || e->name == u"Folder") tops.push_back(e);
        KmlFile file;
        file.name = name;
        if (tops.size() == 1) {
            file.root = folder(*tops.front(), QStringLiteral("0"));
            // Any name element replaces the given name, even an empty one.
            if (const std::optional<QString> title = tops.front()->childText(u"name")) file.name = *title;
        } else {
            file.root.name = name;
            file.root.id = QStringLiteral("0");
            children(*root, file.root);
        }
        return file;
    }

private:
    // An unprefixed "id" wins wherever it stands among the attributes; one such as "kml:id" is the
    // fallback. Empty means no id, and registerStyles then skips the element.
    static QString idOf(const KmlXmlNode& e)
    {
        for (const KmlXmlNode::Attr& a : e.attrs)
            if (a.qualified == u"id") return a.value;
        for (const KmlXmlNode::Attr& a : e.attrs)
            if (a.local == u"id") return a.value;
        return {};
    }

    // Visits the whole tree, since shared styles may sit at any level. insert() overwrites, so
    // when two styles share an id, the one visited later wins.
    void registerStyles(const KmlXmlNode& root)
    {
        for (const KmlXmlNode::Item& item : root.items) {
            if (!item.element) continue;
            const KmlXmlNode& e = *item.element;
            const QString id = idOf(e);
            if (e.name == u"Style" && !id.isEmpty()) {
                styles_.insert(id, style(e));
            } else if (e.name == u"CascadingStyle" && !id.isEmpty()) {
                // The id sits on the wrapper, so the inner style is stored under the wrapper's id.
                if (const KmlXmlNode* s = e.child(u"Style")) styles_.insert(id, style(*s));
            } else if (e.name == u"StyleMap" && !id.isEmpty()) {
                for (const KmlXmlNode* pair : e.elements()) {
                    // Only the "normal" pair counts; other keys, such as "highlight", are passed
                    // over. A pair without a key compares unequal and is skipped too.
                    if (pair->name != u"Pair" || pair->childText(u"key") != QStringLiteral("normal")) continue;
                    const std::optional<QString> url = pair->childText(u"styleUrl");
                    if (url && url->startsWith(u'#')) {
                        // Stores just the link, without "#", because the target may not be
                        // registered yet. lookup() follows it later.
                        maps_.insert(id, url->mid(1));
                        continue;
                    }
                    // A style written inside the pair needs no link and goes straight under the
                    // map's id.
                    if (const KmlXmlNode* s = pair->child(u"Style")) styles_.insert(id, style(*s));
                }
            }
            registerStyles(e);
        }
    }

    // Follows style maps to a style. An address that does not start with "#" points outside the
    // document and gives an empty style, as does an unknown id. The depth limit ends circular
    // maps: five maps in a row still reach their style, while a map pointing to itself ends empty
    // at depth 6.
    KmlStyle lookup(const QString& url, int depth = 0) const
    {
        if (!url.startsWith(u'#') || depth > 5) return {};
        const QString id = url.mid(1);
        if (const auto map = maps_.constFind(id); map != maps_.constEnd()) return lookup(u'#' + *map, depth + 1);
        return styles_.value(id);
    }

    KmlStyle style(const KmlXmlNode& e)
    {
        KmlStyle s;
        // Takes null so that a missing sub-element and an unreadable colour both end as no colour.
        const auto colorOf = [](const KmlXmlNode* sub) -> std::optional<QRgb> {
            if (!sub) return std::nullopt;
            const std::optional<QString> text = sub->childText(u"color");
            return text ? kmlColor(*text) : std::nullopt;
        };
        const KmlXmlNode* icon = e.child(u"IconStyle");
        s.iconColor = colorOf(icon);
        s.labelColor = colorOf(e.child(u"LabelStyle"));
        s.lineColor = colorOf(e.child(u"LineStyle"));
        s.polyColor = colorOf(e.child(u"PolyStyle"));
        if (icon)
            if (const KmlXmlNode* iconEl = icon->child(u"Icon")) {
                const QString href = iconEl->childText(u"href").value_or(QString()).trimmed();
                if (!href.isEmpty()) {
                    // With an address, exactly one of iconBytes and iconHref is set: the bytes if
                    // they can be had here, otherwise the address, which hrefColor() can still
                    // read.
                    if (std::optional<QByteArray> bytes = bytesOf(href))
                        s.iconBytes = std::move(*bytes);
                    else
                        s.iconHref = href;
                }
            }
        return s;
    }

    // Decodes data addresses in place, never fetches web addresses, and asks the resolver for the
    // rest. The resolver is empty for plain KML, and calling an empty std::function would throw,
    // hence the test.
    std::optional<QByteArray> bytesOf(const QString& href) const
    {
        if (href.startsWith(QStringLiteral("data:"))) return kmlDataUri(href);
        if (href.startsWith(QStringLiteral("http://")) || href.startsWith(QStringLiteral("https://"))) return std::nullopt;
        return resolve_ ? resolve_(href) : std::nullopt;
    }

    KmlFolder folder(const KmlXmlNode& e, const QString& id)
    {
        KmlFolder f;
        f.name = e.childText(u"name").value_or(QStringLiteral("Layer"));
        // Must be set before children(), which builds the ids of the subfolders from it.
        f.id = id;
        children(e, f);
        return f;
    }

    void children(const KmlXmlNode& e, KmlFolder& into)
    {
        // Counts subfolders only, so placemarks between them do not shift the ids. "0/0/1" is the
        // second folder in the first folder of the root.
        int n = 0;
        for (const KmlXmlNode* c : e.elements()) {
            if (c->name == u"Folder" || c->name == u"Document")
                into.folders.push_back(folder(*c, into.id + u'/' + QString::number(n++)));
            else if (c->name == u"Placemark")
                into.placemarks.push_back(placemark(*c));
            else if (c->name == u"GroundOverlay" && overlay(*c))
                into.overlays.push_back(KmlOverlay{});
        }
    }

    // The style is settled first, then the geometry, and the description gathers the extended
    // data.
    KmlPlacemark placemark(const KmlXmlNode& e)
    {
        KmlPlacemark p;
        // An inline style replaces the shared one as a whole; the two are not merged.
        if (const KmlXmlNode* inline_ = e.child(u"Style"))
            p.style = style(*inline_);
        else if (const std::optional<QString> url = e.childText(u"styleUrl"))
            p.style = lookup(*url);
        p.geometry = geometry(e);
        p.description = kmlPlainText(e.childText(u"description").value_or(QString()));
        std::vector<const KmlXmlNode*> data;
        // Searched at any depth, because Data elements usually sit inside an ExtendedData wrapper.
        e.descendants(u"Data", data);
        QStringList lines;
        // A Data named "freq" with value "123.5" adds the line "freq: 123.5". Blank values add no
        // line.
        for (const KmlXmlNode* d : data) {
            const QString value = d->childText(u"value").value_or(QString()).trimmed();
            if (value.isEmpty()) continue;
            QString key;
            for (const KmlXmlNode::Attr& a : d->attrs)
                if (a.qualified == u"name") key = a.value;
            lines << key + QStringLiteral(": ") + value;
        }
        if (!lines.isEmpty()) {
            // Put first only when there is one, or the text would start with an empty line.
            if (!p.description.isEmpty()) lines.prepend(p.description);
            p.description = lines.join(u'\n');
        }
        p.name = e.childText(u"name").value_or(QString()).trimmed();
        return p;
    }

    // Serves placemarks and multi-geometries alike, recursing through geometryOf. A lone usable
    // member is returned as itself, which keeps the rule that a KmlMulti has at least two: a
    // MultiGeometry of one Point and one broken LineString gives just the point.
    std::optional<KmlGeometry> geometry(const KmlXmlNode& e)
    {
        std::vector<KmlGeometry> found;
        for (const KmlXmlNode* c : e.elements())
            if (std::optional<KmlGeometry> g = geometryOf(*c)) found.push_back(std::move(*g));
        if (found.empty()) return std::nullopt;
        // front() is an lvalue, so without the move a line's points would be copied.
        if (found.size() == 1) return std::move(found.front());
        // Filled while still mutable, then handed out as a pointer to const, so copies of the
        // geometry can share it.
        auto multi = std::make_shared<KmlMulti>();
        multi->geometries = std::move(found);
        return KmlGeometry(std::shared_ptr<const KmlMulti>(std::move(multi)));
    }

    // Gives none for elements that are not geometries, so geometry() can offer it every child,
    // including name and description.
    std::optional<KmlGeometry> geometryOf(const KmlXmlNode& e)
    {
        if (e.name == u"Point") {
            const std::vector<KmlPos> ps = kmlCoordsOf(&e);
            if (ps.empty()) return std::nullopt;
            return KmlPoint{ps.front(), altitudeModeOf(e)};
        }
        if (e.name == u"LineString" || e.name == u"LinearRing") {
            std::vector<KmlPos> ps = kmlCoordsOf(&e);
            // Counted after bad tuples are dropped, so a line of three tuples with two bad ones
            // gives none.
            if (ps.size() < 2) return std::nullopt;
            return KmlLine{std::move(ps), altitudeModeOf(e)};
        }
        if (e.name == u"Polygon") {
            const KmlXmlNode* outer = e.child(u"outerBoundaryIs");
            const KmlXmlNode* ring = outer ? outer->child(u"LinearRing") : nullptr;
            // The ring is read only to see that it has three usable positions; they are not kept,
            // and inner boundaries are not looked at.
            if (kmlCoordsOf(ring).size() < 3) return std::nullopt;
            return KmlPolygon{};
        }
        if (e.name == u"MultiGeometry" || e.name == u"MultiTrack") return geometry(e);
        if (e.name == u"Track") {
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            std::vector<KmlPos> ps;
            // A track holds one position per coord element, parted by blanks instead of commas:
            // "8.5 47.3 400".
            for (const KmlXmlNode* c : e.elements())
                if (c->name == u"coord")
                    if (const std::optional<KmlPos> p = kmlPosOf(c->text().trimmed().split(blanks))) ps.push_back(*p);
            if (ps.size() < 2) return std::nullopt;
            return KmlLine{std::move(ps), altitudeModeOf(e)};
        }
        return std::nullopt;
    }

    // Names are matched by local part, so a prefixed "gx:altitudeMode" is read as well.
    static KmlAltitudeMode altitudeModeOf(const KmlXmlNode& e)
    {
        return kmlAltitudeMode(e.childText(u"altitudeMode").value_or(QString()).trimmed());
    }

    // Placed means a LatLonBox with four numeric sides or a LatLonQuad with exactly four usable
    // corners. A box takes precedence: if it is incomplete, the quad is not tried.
    bool overlay(const KmlXmlNode& e)
    {
        const KmlXmlNode* icon = e.child(u"Icon");
        const QString href = icon ? icon->childText(u"href").value_or(QString()).trimmed() : QString();
        if (href.isEmpty()) return false;
        bool placed = false;
        if (const KmlXmlNode* box = e.child(u"LatLonBox")) {
            placed = true;
            for (const char16_t* side : {u"north", u"south", u"east", u"west"}) {
                const std::optional<QString> t = box->childText(side);
                const std::optional<double> v = t ? kmlNum(*t) : std::nullopt;
                // One bad side is enough, and later good sides do not set it back.
                if (!v || std::isnan(*v)) placed = false;
            }
        } else if (const KmlXmlNode* quad = e.firstDescendant(u"LatLonQuad")) {
            placed = kmlCoordsOf(quad).size() == 4;
        }
        (void)bytesOf(href); // looked up as for icons; the outcome does not matter
        return placed;
    }

    // Borrowed, so the resolver must outlive the reader. In parseKml it does, as the reader is a
    // local there.
    const KmlResolver& resolve_;
    // Keyed by id without the leading "#".
    QHash<QString, KmlStyle> styles_;
    // From the id of a style map to the id it points to, which may itself be a map.
    QHash<QString, QString> maps_;
};

// A multi holding A and a multi of B and C gives A, B, C. The shared pointer must not be null.
void kmlFlatten(const KmlGeometry& g, std::vector<KmlGeometry>& out)
{
    if (const auto* multi = std::get_if<std::shared_ptr<const KmlMulti>>(&g)) {
        for (const KmlGeometry& member : (*multi)->geometries) kmlFlatten(member, out);
        return;
    }
    out.push_back(g);
}

QString kmlDecodeUtf8(const QByteArray& bytes)
{
    // Malformed sequences become the replacement character rather than failing.
    return QString::fromUtf8(bytes);
}

// Names as the archive holds them, "\" read as "/". Names that climb out of the archive or are
// absolute are left out: they can never be the target of a relative image address.
bool kmzSafeName(const QString& name)
{
    // The second test catches drive letters such as "C:/x".
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() > 1 && name[1] == u':')) return false;
    // Whole parts are compared, so "a..b.png" passes and "x/../y" does not. Backslashes must
    // already be "/", or a climbing name would count as one part.
    for (const QString& part : name.split(u'/'))
        if (part == QStringLiteral("..")) return false;
    return true;
}

} // namespace

std::optional<QRgb> kmlColor(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 8) return std::nullopt;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // toUInt with base 16 also accepts a "0x" prefix, so "0x12abcd" would pass as eight
    // characters. Anything beyond ASCII is tested as 0, which is no digit and keeps the argument
    // in the range isxdigit requires.
    for (QChar c : t)
        if (!std::isxdigit(c.unicode() < 128 ? static_cast<unsigned char>(c.unicode()) : 0)) return std::nullopt;
    // The text runs alpha, blue, green, red. "7f0000ff" gives a 7F, b 00, g 00, r FF, which is
    // half-transparent red, 0x7FFF0000.
    const uint a = (v >> 24) & 0xFF, b = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, r = v & 0xFF;
    return qRgba(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
}

// The order of steps matters. Line-ending tags become breaks before the other tags are removed,
// and entities are decoded after that, so "&lt;b&gt;" ends as the visible text "<b>" and is not
// taken for a tag.
QString kmlPlainText(const QString& html)
{
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/div|/p|/li|/tr)\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    QString t = html;
    t.replace(breaks, QStringLiteral("\n"));
    t.remove(tags);
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Last, so that an escaped entity ("&amp;lt;") stays the text it stands for.
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList lines = t.split(u'\n');
    // Trimmed before the breaks are limited, so lines of blanks count as empty: "a", " ", " ", "b"
    // becomes a and b with one empty line between.
    for (QString& line : lines) line = line.trimmed();
    t = lines.join(u'\n');
    t.replace(manyBreaks, QStringLiteral("\n\n"));
    return t.trimmed();
}

std::optional<QRgb> KmlStyle::hrefColor() const
{
    if (!iconHref) return std::nullopt;
    // The six digits must be followed by "&", "#" or the end, so a value of seven digits does not
    // match instead of being cut.
    static const QRegularExpression param(QStringLiteral("[?&]color=([0-9a-fA-F]{6})(?:[&#]|$)"));
    const QRegularExpressionMatch m = param.match(*iconHref);
    if (!m.hasMatch()) return std::nullopt;
    // The digits are already in QRgb order, unlike those of kmlColor, so only full alpha is added:
    // "pin.png?color=ff8800" gives 0xFFFF8800.
    return 0xFF000000u | m.captured(1).toUInt(nullptr, 16);
}

bool KmlStyle::empty() const
{
    return !iconColor && !iconHref && !iconBytes && !labelColor && !lineColor && !polyColor;
}

std::vector<KmlGeometry> KmlPlacemark::parts() const
{
    std::vector<KmlGeometry> out;
    if (geometry) kmlFlatten(*geometry, out);
    return out;
}

// The pointers lead into this object and its nested vectors, so they hold only while the tree is
// neither moved, changed nor destroyed.
std::vector<const KmlFolder*> KmlFolder::all() const
{
    std::vector<const KmlFolder*> out{this};
    for (const KmlFolder& child : folders) {
        const std::vector<const KmlFolder*> below = child.all();
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// The limit is tested again for callers that pass text directly. Decoded text has no more UTF-16
// units than it had UTF-8 bytes, so what passed the byte check passes here.
KmlFile parseKml(const QString& text, const QString& name, const KmlResolver& resolve)
{
    if (text.size() > KmlLimits::maxDocumentBytes) throw KmlException(QStringLiteral("KML document too large"));
    KmlDocReader reader(resolve);
    return reader.read(text, name);
}

KmlFile parseKmlBytes(const QByteArray& bytes, const QString& name)
{
    // Tested before the text limit, because an archive may be larger (64 MiB) than a plain
    // document (32 MiB).
    if (bytes.size() >= 4 && bytes.startsWith("PK")) return parseKmz(bytes, name);
    if (bytes.size() > KmlLimits::maxDocumentBytes) throw KmlException(QStringLiteral("KML document too large"));
    return parseKml(kmlDecodeUtf8(bytes), name);
}

// Inflates the accepted members into memory, picks the main document and parses it with the others
// at hand for images.
KmlFile parseKmz(const QByteArray& bytes, const QString& name)
{
    if (bytes.size() > KmlLimits::maxArchiveBytes) throw KmlException(QStringLiteral("KMZ archive too large"));
    // QBuffer needs a mutable array and bytes is const. The declaration order also matters: zip is
    // destroyed before the buffer it reads, and the buffer before the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw KmlException(QStringLiteral("Not a readable zip archive (error %1)").arg(zip.getZipError()));
    QHash<QString, QByteArray> index;
    // QHash has no useful order, so the archive's own order is kept here for choosing the main
    // document.
    QStringList order;
    qint64 total = 0;
    int entries = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Folders and refused names count too, since the test comes before they are skipped.
        if (++entries > KmlLimits::maxArchiveEntries) throw KmlException(QStringLiteral("KMZ with too many entries"));
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) throw KmlException(QStringLiteral("Not a readable zip archive (bad entry)"));
        QString entryName = info.name;
        // Must precede the name check, which splits at "/" only.
        entryName.replace(u'\\', u'/');
        if (entryName.endsWith(u'/')) continue; // a folder
        if (!kmzSafeName(entryName)) continue;
        // An early refusal that saves inflating a member which admits to being too large.
        if (static_cast<qint64>(info.uncompressedSize) > KmlLimits::maxMemberBytes)
            throw KmlException(QStringLiteral("KMZ member too large: ") + entryName);
        QuaZipFile member(&zip);
        if (!member.open(QIODevice::ReadOnly))
            throw KmlException(QStringLiteral("Not a readable zip archive (error %1 in %2)").arg(member.getZipError()).arg(entryName));
        // The declared size can lie: read in bounded steps.
        QByteArray content;
        char chunk[64 * 1024];
        for (;;) {
            const qint64 got = member.read(chunk, sizeof chunk);
            if (got < 0)
                throw KmlException(QStringLiteral("Not a readable zip archive (damaged entry %1)").arg(entryName));
            if (got == 0) break;
            content.append(chunk, got);
            if (content.size() > KmlLimits::maxMemberBytes) throw KmlException(QStringLiteral("KMZ member too large: ") + entryName);
            // Tested per chunk, so memory passes the overall limit by at most one 64 KiB step.
            if (total + content.size() > KmlLimits::maxArchiveContentBytes)
                throw KmlException(QStringLiteral("KMZ content too large"));
        }
        // The checksum of a fully read member is verified on closing, so damage may show only now;
        // the error is read after close() for that reason.
        member.close();
        if (member.getZipError() != UNZ_OK)
            throw KmlException(QStringLiteral("Not a readable zip archive (damaged entry %1)").arg(entryName));
        total += content.size();
        // A repeated name keeps its first place in the order, but its last content wins.
        if (!index.contains(entryName)) order << entryName;
        index.insert(entryName, std::move(content));
    }
    // The loop stops both at the end of the list and on a failure; the error code tells them
    // apart.
    if (zip.getZipError() != UNZ_OK && zip.getZipError() != UNZ_END_OF_LIST_OF_FILE)
        throw KmlException(QStringLiteral("Not a readable zip archive (error %1)").arg(zip.getZipError()));

    QString main;
    if (index.contains(QStringLiteral("doc.kml"))) {
        main = QStringLiteral("doc.kml");
    } else {
        QStringList candidates;
        for (const QString& n : order)
            if (n.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive)) candidates << n;
        // The .kml nearest the top wins, and the stable sort keeps archive order among equals:
        // "a/x.kml", "y.kml", "z.kml" gives "y.kml".
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const QString& a, const QString& b) { return a.count(u'/') < b.count(u'/'); });
        if (candidates.isEmpty()) throw KmlException(QStringLiteral("KMZ without a .kml inside"));
        main = candidates.front();
    }
    const QByteArray doc = index.value(main);
    // Members are already held to the same 32 MiB, so this matters only if the two limits are set
    // apart.
    if (doc.size() > KmlLimits::maxDocumentBytes) throw KmlException(QStringLiteral("KML document too large"));
    // Tries the path as written before its percent-decoded form, so a member really named
    // "a%20b.png" is found ahead of "a b.png". It refers to the local index, which is fine because
    // it is used only during the parseKml call below.
    const KmlResolver resolve = [&index](const QString& path) -> std::optional<QByteArray> {
        QString p = path;
        p.replace(u'\\', u'/');
        if (const auto hit = index.constFind(p); hit != index.constEnd()) return *hit;
        const QByteArray raw = QByteArray::fromPercentEncoding(path.toUtf8());
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString decoded = utf8(raw);
        if (utf8.hasError()) return std::nullopt;
        // Needed again, because decoding can bring in new backslashes from "%5C".
        decoded.replace(u'\\', u'/');
        if (const auto hit = index.constFind(decoded); hit != index.constEnd()) return *hit;
        return std::nullopt;
    };
    return parseKml(kmlDecodeUtf8(doc), name, resolve);
}
