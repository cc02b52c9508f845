// The KML and KMZ reader: coordinates, colours, style maps, folders, descriptions, tracks,
// icons from a KMZ, and hostile files (entity bombs, oversized members, broken archives).
#include "ui/map/kml/kml_reader.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <gtest/gtest.h>

namespace {

// Declares the gx prefix, so that bodies can use gx: elements. The body goes in unescaped and
// without a Document around it, which matters to the tests on folder names and ids.
QString kmlDoc(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">") +
           body + QStringLiteral("</kml>");
}

// The only placemark of a document holding just it (inside one Document).
KmlPlacemark onlyPlacemark(const QString& placemarkBody, const QString& documentExtra = {})
{
    // The extra text, mostly shared styles, goes before the placemark inside the same Document,
    // where the placemark's styleUrl can find it.
    const KmlFile file = parseKml(
        kmlDoc(QStringLiteral("<Document>") + documentExtra + QStringLiteral("<Placemark>") + placemarkBody +
               QStringLiteral("</Placemark></Document>")),
        QStringLiteral("t"));
    // This has to be EXPECT and not ASSERT, since a failing ASSERT returns without a value and
    // this function must return one. For the same reason an empty result gives an empty placemark
    // below instead of calling front() on an empty list.
    EXPECT_EQ(file.root.placemarks.size(), 1u);
    return file.root.placemarks.empty() ? KmlPlacemark{} : file.root.placemarks.front();
}

struct KmzEntry {
    QString name;
    QByteArray bytes;
};

// Builds the archive in memory, writing through the buffer into out. Members are stored in the
// order given, which lets a test put the wrong document before the right one.
QByteArray makeKmz(const std::vector<KmzEntry>& entries)
{
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const KmzEntry& e : entries) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name)));
        file.write(e.bytes);
        // Each member is closed before the next is opened, as the archive takes one open member at
        // a time.
        file.close();
    }
    // Closing writes the archive's directory at the end of the bytes, so out is complete only
    // after this.
    zip.close();
    return out;
}

// Turns the outcome of a read into text that can be compared. A read that succeeds gives "(no
// error)", which matches no expected reason, so a test also fails when nothing is thrown. Other
// kinds of exception are not caught here and go on to the test runner.
QString kmlMessageOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const KmlException& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(KmlReader, CoordinatesKeepOnlyValidPositions)
{
    struct Case {
        const char* coordinates;
        std::vector<KmlPos> expected;
    };
    // The text has longitude first, the expected positions latitude first. In the first row,
    // blanks around the comma do not split the pair. In the second, latitude 90 is still valid,
    // but 90.0001 and longitude -180.5 are out of range. Each bad position is dropped by itself
    // and the ones after it are still read.
    const std::vector<Case> cases{
        {"10.5,45.2,300 10.6 , 45.3", {{45.2, 10.5}, {45.3, 10.6}}},
        {"1,90 2,90.0001 -180.5,3 4,5", {{90, 1}, {5, 4}}},
        {"7 8,9", {{9, 8}}},                    // a single number is no position
        {"x,1 1,nan 2,inf 180,-90", {{-90, 180}}}, // unreadable and infinite parts drop
        {"", {}},
    };
    for (const Case& c : cases) {
        // The same text is read once as a line and once as a point, as arg fills both places
        // marked %1. That shows what is left when there are too few positions for a line.
        const KmlPlacemark p = onlyPlacemark(QStringLiteral("<LineString><coordinates>%1</coordinates></LineString><Point><coordinates>%1</coordinates></Point>")
                                                 .arg(QString::fromUtf8(c.coordinates)));
        std::vector<KmlPos> got;
        for (const KmlGeometry& g : p.parts())
            if (const auto* line = std::get_if<KmlLine>(&g)) got = line->points;
        // A line needs two positions. With one, the point must be the only part left; with none,
        // the placemark has no geometry at all.
        if (c.expected.size() < 2) {
            EXPECT_TRUE(got.empty()) << c.coordinates;
            const auto parts = p.parts();
            if (c.expected.size() == 1) {
                ASSERT_EQ(parts.size(), 1u) << c.coordinates;
                EXPECT_EQ(std::get<KmlPoint>(parts[0]).pos, c.expected[0]);
            } else {
                EXPECT_FALSE(p.geometry) << c.coordinates;
            }
        } else {
            EXPECT_EQ(got, c.expected) << c.coordinates;
        }
    }
}

TEST(KmlReader, GeometriesCollapseAndFlatten)
{
    // A line with one valid position: listed, without geometry.
    EXPECT_FALSE(onlyPlacemark(QStringLiteral("<name> A </name><LineString><coordinates>1,2</coordinates></LineString>")).geometry);
    // A multi-geometry with one readable member is that member.
    const KmlPlacemark collapsed = onlyPlacemark(QStringLiteral(
        "<MultiGeometry><Point><coordinates>1,2</coordinates></Point><LineString><coordinates></coordinates></LineString></MultiGeometry>"));
    // Checked with ASSERT because the next line reads through the optional.
    ASSERT_TRUE(collapsed.geometry);
    EXPECT_TRUE(std::holds_alternative<KmlPoint>(*collapsed.geometry));
    // Nested multi-geometries flatten depth first; polygons need three positions.
    const KmlPlacemark nested = onlyPlacemark(QStringLiteral(
        "<MultiGeometry><MultiGeometry><Point><coordinates>1,1</coordinates></Point>"
        "<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs>"
        "<innerBoundaryIs><LinearRing><coordinates>bad</coordinates></LinearRing></innerBoundaryIs></Polygon></MultiGeometry>"
        "<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0</coordinates></LinearRing></outerBoundaryIs></Polygon>"
        "<LinearRing><coordinates>3,3 4,4</coordinates></LinearRing></MultiGeometry>"));
    const auto parts = nested.parts();
    // Left are the inner point, the inner polygon and the ring. The unreadable hole does not cost
    // the first polygon its outline, while the second polygon, with two positions, is dropped.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<KmlPoint>(parts[0]));
    EXPECT_TRUE(std::holds_alternative<KmlPolygon>(parts[1]));
    // A ring standing outside a polygon is read as a line, so two positions are enough for it.
    EXPECT_EQ(std::get<KmlLine>(parts[2]).points.size(), 2u);
}

TEST(KmlReader, TracksReadCoordsWithAnyPrefix)
{
    // Track coordinates are separated by blanks, not commas, and repeated blanks do no harm. The
    // unreadable one is skipped, and text split between a CDATA section and plain characters is
    // joined before it is read, giving 14.3 40.3.
    const KmlPlacemark p = onlyPlacemark(QStringLiteral(
        "<gx:MultiTrack><gx:Track><when>2024-01-01T00:00:00Z</when><gx:coord>14.1 40.1 300</gx:coord>"
        "<gx:coord> 14.2  40.2 </gx:coord><gx:coord>bad</gx:coord><gx:coord><![CDATA[14.3 ]]>40.3</gx:coord></gx:Track></gx:MultiTrack>"));
    ASSERT_TRUE(p.geometry);
    // With a single track inside, the multi-track comes out as a plain line and not as a group of
    // one.
    const auto& line = std::get<KmlLine>(*p.geometry);
    EXPECT_EQ(line.points, (std::vector<KmlPos>{{40.1, 14.1}, {40.2, 14.2}, {40.3, 14.3}}));
}

TEST(KmlReader, ColoursAreAlphaBlueGreenRed)
{
    // 7f is the alpha, 127, then blue 00, green 00 and red ff. Blanks around the value are
    // ignored, and capital digits are accepted too.
    EXPECT_EQ(kmlColor(QStringLiteral(" 7f0000ff ")), qRgba(255, 0, 0, 127));
    EXPECT_EQ(kmlColor(QStringLiteral("FF00FF00")), qRgba(0, 255, 0, 255));
    // Just eight hex digits are accepted: no hash sign, no shorter or longer value. "0x0000ff" has
    // eight characters, but x is not a digit.
    for (const char* bad : {"#7f0000ff", "ff00ff", "7f0000fg", "0x0000ff", "7f0000ff00", ""})
        EXPECT_FALSE(kmlColor(QString::fromUtf8(bad))) << bad;
}

TEST(KmlReader, StyleMapsResolveUpToFiveHops)
{
    // Chain m1 -> m2 -> ... -> mN -> s.
    const auto chain = [](int maps) {
        // Every map puts its highlight pair first and points it at a style that does not exist, so
        // a reader that took the first pair instead of the normal one would end with no colour.
        QString styles = QStringLiteral("<Style id=\"s\"><LineStyle><color>ff0000ff</color></LineStyle></Style>");
        for (int i = 1; i <= maps; ++i)
            styles += QStringLiteral("<StyleMap id=\"m%1\"><Pair><key>highlight</key><styleUrl>#nothing</styleUrl></Pair>"
                                     "<Pair><key>normal</key><styleUrl>#%2</styleUrl></Pair></StyleMap>")
                          .arg(i)
                          .arg(i == maps ? QStringLiteral("s") : QStringLiteral("m%1").arg(i + 1));
        return styles;
    };
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<styleUrl>#m1</styleUrl>"), chain(1)).style.lineColor, qRgb(255, 0, 0));
    // Five maps in a row are still followed to the red style. With six the reader gives up, and
    // the placemark gets an empty style instead of an error.
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<styleUrl>#m1</styleUrl>"), chain(5)).style.lineColor, qRgb(255, 0, 0));
    EXPECT_TRUE(onlyPlacemark(QStringLiteral("<styleUrl>#m1</styleUrl>"), chain(6)).style.empty());
    // A cycle ends in the empty style instead of looping.
    const QString cycle = QStringLiteral("<StyleMap id=\"a\"><Pair><key>normal</key><styleUrl>#b</styleUrl></Pair></StyleMap>"
                                         "<StyleMap id=\"b\"><Pair><key>normal</key><styleUrl>#a</styleUrl></Pair></StyleMap>");
    EXPECT_TRUE(onlyPlacemark(QStringLiteral("<styleUrl>#a</styleUrl>"), cycle).style.empty());
    // Inline style in a pair, kml:id, cascading styles, other files, and inline over styleUrl.
    const QString more = QStringLiteral(
        "<StyleMap kml:id=\"p\"><Pair><key>normal</key><Style><IconStyle><color>ff00ff00</color></IconStyle></Style></Pair></StyleMap>"
        "<gx:CascadingStyle kml:id=\"c\"><Style><PolyStyle><color>80ff0000</color></PolyStyle></Style></gx:CascadingStyle>");
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<styleUrl>#p</styleUrl>"), more).style.iconColor, qRgb(0, 255, 0));
    // 80 is an alpha of 128 and the ff after it is blue, hence (0, 0, 255, 128).
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<styleUrl>#c</styleUrl>"), more).style.polyColor, qRgba(0, 0, 255, 128));
    // A reference counts as local when it begins with the hash sign. Neither a file name nor a
    // blank in front of it is accepted, although a style with the id p exists.
    EXPECT_TRUE(onlyPlacemark(QStringLiteral("<styleUrl>other.kml#p</styleUrl>"), more).style.empty());
    EXPECT_TRUE(onlyPlacemark(QStringLiteral("<styleUrl> #p</styleUrl>"), more).style.empty());
    // The inline style is read although a styleUrl follows it. ff010203 is blue 1, green 2 and red
    // 3, so qRgb takes the digits the other way round.
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<Style><LabelStyle><color>ff010203</color></LabelStyle></Style><styleUrl>#p</styleUrl>"), more)
                  .style.labelColor,
              qRgb(3, 2, 1));
}

TEST(KmlReader, IconHrefsAndTheirColour)
{
    // The address is trimmed. Its colour is in the usual order of red, green, blue, unlike the
    // colours of KML itself, and is taken as opaque, hence the leading FF.
    const KmlStyle plain = onlyPlacemark(QStringLiteral("<Style><IconStyle><Icon><href> pin.png?color=ff2bd6 </href></Icon></IconStyle></Style>")).style;
    EXPECT_EQ(plain.iconHref, QStringLiteral("pin.png?color=ff2bd6"));
    EXPECT_FALSE(plain.iconBytes);
    EXPECT_EQ(plain.hrefColor(), 0xFFFF2BD6u);
    struct Case {
        const char* href;
        std::optional<QRgb> colour;
    };
    // The parameter must be called exactly "color" and hold exactly six digits. It may come after
    // another parameter and before a fragment, but seven digits or a longer name ending in "color"
    // give nothing.
    for (const Case& c : std::vector<Case>{{"pin.png?colour=ff2bd6", std::nullopt},
                                           {"pin.png?a=1&color=00FF00#x", 0xFF00FF00u},
                                           {"pin.png?color=00ff001", std::nullopt},
                                           {"pin.png?xcolor=00ff00", std::nullopt}}) {
        // A style filled by hand is enough here, as the colour is worked out from the address
        // alone.
        KmlStyle s;
        s.iconHref = QString::fromUtf8(c.href);
        EXPECT_EQ(s.hrefColor(), c.colour) << c.href;
    }
    // Inline data addresses give the bytes; remote ones are never fetched.
    const KmlStyle data = onlyPlacemark(QStringLiteral("<Style><IconStyle><Icon><href>data:image/png;base64,aGVs\n bG8=</href></Icon></IconStyle></Style>")).style;
    // The line break and blank inside the base64 text are passed over. Once the bytes are known
    // the address is cleared, so a style here holds either bytes or an address.
    EXPECT_EQ(data.iconBytes, QByteArray("hello"));
    EXPECT_FALSE(data.iconHref);
    const KmlStyle text = onlyPlacemark(QStringLiteral("<Style><IconStyle><Icon><href>data:text/plain,a%20b%C3%A9</href></Icon></IconStyle></Style>")).style;
    // Without base64 the text after the comma is percent-decoded to bytes, and %C3%A9 is the UTF-8
    // form of one accented letter.
    EXPECT_EQ(text.iconBytes, QStringLiteral("a b\u00e9").toUtf8());
    const KmlStyle remote = onlyPlacemark(QStringLiteral("<Style><IconStyle><Icon><href>https://x.test/p.png</href></Icon></IconStyle></Style>")).style;
    EXPECT_EQ(remote.iconHref, QStringLiteral("https://x.test/p.png"));
    EXPECT_FALSE(remote.iconBytes);
    const KmlStyle broken = onlyPlacemark(QStringLiteral("<Style><IconStyle><Icon><href>data:image/png;base64,@@@</href></Icon></IconStyle></Style>")).style;
    // Data that cannot be decoded leaves the address as written, and the document still loads.
    EXPECT_EQ(broken.iconHref, QStringLiteral("data:image/png;base64,@@@"));
}

TEST(KmlReader, FoldersGetPathIdsAndNames)
{
    // With two documents side by side neither can be the root. The reader makes one with the
    // caller's name, puts the loose placemark in it, and hangs the documents below.
    const KmlFile two = parseKml(kmlDoc(QStringLiteral("<Placemark><name>loose</name></Placemark><Document><name>A</name></Document>"
                                                       "<NetworkLink/><Document><Folder/><Folder><name>Deep</name><Folder/></Folder></Document>")),
                                 QStringLiteral("caller"));
    EXPECT_EQ(two.name, QStringLiteral("caller"));
    EXPECT_EQ(two.root.name, QStringLiteral("caller"));
    EXPECT_EQ(two.root.placemarks.size(), 1u);
    QStringList ids, names;
    // all() gives a folder before its children and goes depth first. The pointers lead into two,
    // which has to stay alive while they are used.
    for (const KmlFolder* f : two.root.all()) {
        ids << f->id;
        names << f->name;
    }
    // The network link between the documents takes no number, so the second document is 0/1. A
    // path is the parent's id plus the place among its folders, counted from 0, and folders
    // without a name are called Layer.
    EXPECT_EQ(ids, (QStringList{"0", "0/0", "0/1", "0/1/0", "0/1/1", "0/1/1/0"}));
    EXPECT_EQ(names, (QStringList{"caller", "A", "Layer", "Layer", "Deep", "Layer"}));

    // A single document is itself the root: it keeps the id 0 and gives the file its name.
    const KmlFile one = parseKml(kmlDoc(QStringLiteral("<Document><name>Routes</name><Placemark/></Document><Placemark/>")), QStringLiteral("c"));
    EXPECT_EQ(one.name, QStringLiteral("Routes"));
    EXPECT_EQ(one.root.id, QStringLiteral("0"));
    EXPECT_EQ(one.root.placemarks.size(), 1u); // the one beside the document is passed over
    // A single unnamed document keeps the caller's name for the file.
    EXPECT_EQ(parseKml(kmlDoc(QStringLiteral("<Folder/>")), QStringLiteral("c")).name, QStringLiteral("c"));
}

TEST(KmlReader, DescriptionsBecomePlainTextWithExtendedData)
{
    // A break becomes a new line, while an opening paragraph tag adds nothing, so C and x stand
    // together. The new line left by the closing tag is trimmed from the end.
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<description><![CDATA[A&amp;B<br>C<p>x</p>]]></description>")).description,
              QStringLiteral("A&B\nCx"));
    // Extended data become lines of name and value, with the value trimmed. An entry with a blank
    // value gives no line.
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<ExtendedData><Data name=\"alt\"><value> 1500 </value></Data>"
                                           "<Data name=\"empty\"><value>  </value></Data></ExtendedData>"))
                  .description,
              QStringLiteral("alt: 1500"));
    // The data follow the description on a line of their own. Without a name the colon is still
    // written, giving ": v".
    EXPECT_EQ(onlyPlacemark(QStringLiteral("<description>Note</description><ExtendedData><Data><value>v</value></Data></ExtendedData>")).description,
              QStringLiteral("Note\n: v"));
    struct Case {
        const char* html;
        const char* plain;
    };
    // Tags are recognised in capitals too, and blanks beside a line break go. A longer run of new
    // lines shrinks to one blank line. Entities are decoded a single time, so the doubly escaped
    // &amp;lt; stops at &lt; and does not become a bracket.
    for (const Case& c : std::vector<Case>{
             {"  a <B>b</B> <BR/> c ", "a b\nc"},
             {"a</div>\n\n\n\n<li>b</li>", "a\n\nb"},
             {"&amp;lt;x&amp;gt; &quot;q&quot; &#39;s&#39;&nbsp;", "&lt;x&gt; \"q\" 's'"},
         })
        EXPECT_EQ(kmlPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.plain)) << c.html;
}

TEST(KmlReader, GroundOverlaysNeedAnImageAndAPosition)
{
    const KmlFile file = parseKml(kmlDoc(QStringLiteral(
                                      "<Folder>"
                                      "<GroundOverlay><Icon><href>a.png</href></Icon><LatLonBox><north>1</north><south>0</south><east>1</east><west>0</west><rotation>5</rotation></LatLonBox></GroundOverlay>"
                                      "<GroundOverlay><Icon><href> </href></Icon><LatLonBox><north>1</north><south>0</south><east>1</east><west>0</west></LatLonBox></GroundOverlay>"
                                      "<GroundOverlay><Icon><href>b.png</href></Icon><LatLonBox><north>1</north><south>0</south><east>x</east><west>0</west></LatLonBox></GroundOverlay>"
                                      "<GroundOverlay><Icon><href>c.png</href></Icon><gx:LatLonQuad><coordinates>0,0 1,0 1,1 0,1</coordinates></gx:LatLonQuad></GroundOverlay>"
                                      "<GroundOverlay><Icon><href>d.png</href></Icon><gx:LatLonQuad><coordinates>0,0 1,0 1,1</coordinates></gx:LatLonQuad></GroundOverlay>"
                                      "<ScreenOverlay><Icon><href>e.png</href></Icon></ScreenOverlay>"
                                      "</Folder>")),
                                  QStringLiteral("t"));
    // The two kept are a.png with its box and c.png with its four corners. The others fall out for
    // a blank address, an east side that is no number, a quad of three corners, and for being a
    // screen overlay, which has no place on the map.
    EXPECT_EQ(file.root.overlays.size(), 2u);
}

TEST(KmlReader, BadDocumentsFailWithTheirReason)
{
    struct Case {
        QByteArray bytes;
        const char* startOfMessage;
    };
    // Expected texts are beginnings: where one ends after "Not valid XML: ", what follows is left
    // open. The last row is 300 opening tags and no closing one, and its reason must be the depth,
    // so the reader stops at its limit before it notices that the input has run out.
    const std::vector<Case> cases{
        {"<kml><Document>", "Not valid XML: "},
        // Failing before the root element is a parse failure too.
        {"this is not xml", "Not valid XML: "},
        {"<?xml version=\"1.0\"?>", "Not valid XML: "},
        {"<gpx></gpx>", "Not a KML file"},
        // Entity expansion bombs never get expanded: declarations are refused outright.
        {"<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><kml><Placemark><name>&c;</name></Placemark></kml>",
         "Not valid XML: document type declarations"},
        {"<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><kml><name>&x;</name></kml>",
         "Not valid XML: document type declarations"},
        {"<kml><name>&undeclared;</name></kml>", "Not valid XML: "},
        {QByteArray(300, '\0').replace('\0', "<a>"), "Not valid XML: elements nested too deeply"},
    };
    // The failure text reads the bytes a second time to show the reason actually given.
    for (const Case& c : cases)
        EXPECT_TRUE(kmlMessageOf([&] { parseKmlBytes(c.bytes, QStringLiteral("t")); }).startsWith(QString::fromUtf8(c.startOfMessage)))
            << c.bytes.left(80).toStdString() << " -> " << kmlMessageOf([&] { parseKmlBytes(c.bytes, QStringLiteral("t")); }).toStdString();
    // Empty input is a failure with a reason as well, not an empty file.
    EXPECT_TRUE(kmlMessageOf([] { parseKmlBytes(QByteArray(), QStringLiteral("t")); }).startsWith(QStringLiteral("Not valid XML: ")));
    // text() puts the type's name before the message, while message() gives the reason alone. The
    // asset loader's log lines show the longer form.
    EXPECT_EQ(KmlException(QStringLiteral("x")).text(), QStringLiteral("KmlException: x"));
    // Malformed UTF-8 is replaced, not fatal.
    const KmlFile lenient = parseKmlBytes(QByteArray("<kml><Placemark><name>a\xff" "b</name></Placemark></kml>"), QStringLiteral("t"));
    EXPECT_EQ(lenient.root.placemarks.at(0).name, QStringLiteral("a\uFFFDb"));
}

TEST(KmlReader, AltitudeModesOfPointsAndLines)
{
    const struct {
        const char* element;
        KmlAltitudeMode mode;
        // The mode is read with or without the gx prefix, but its spelling must match exactly:
        // "Absolute" with a capital, or a mode the reader does not know, falls back to
        // clampToGround just like no element at all.
        const char* text;
    } cases[] = {{"", KmlAltitudeMode::clampToGround, "KmlAltitudeMode.clampToGround"},
                 {"<altitudeMode>absolute</altitudeMode>", KmlAltitudeMode::absolute, "KmlAltitudeMode.absolute"},
                 {"<gx:altitudeMode>relativeToGround</gx:altitudeMode>", KmlAltitudeMode::relativeToGround,
                  "KmlAltitudeMode.relativeToGround"},
                 {"<altitudeMode>relativeToSeaFloor</altitudeMode>", KmlAltitudeMode::clampToGround, "KmlAltitudeMode.clampToGround"},
                 {"<altitudeMode>Absolute</altitudeMode>", KmlAltitudeMode::clampToGround, "KmlAltitudeMode.clampToGround"}};
    for (const auto& c : cases) {
        const QString e = QString::fromLatin1(c.element);
        // The same element goes into the point and the line, so each row checks both kinds of
        // geometry.
        const KmlFile file = parseKml(kmlDoc(QStringLiteral("<Placemark><Point>%1<coordinates>1,2,300</coordinates></Point></Placemark>"
                                                            "<Placemark><LineString>%1<coordinates>1,2 3,4</coordinates></LineString></Placemark>")
                                                 .arg(e)),
                                      QStringLiteral("t"));
        ASSERT_EQ(file.root.placemarks.size(), 2u) << c.element;
        EXPECT_EQ(std::get<KmlPoint>(*file.root.placemarks[0].geometry).altitudeMode, c.mode) << c.element;
        EXPECT_EQ(std::get<KmlLine>(*file.root.placemarks[1].geometry).altitudeMode, c.mode) << c.element;
        EXPECT_EQ(kmlAltitudeModeText(c.mode), QString::fromLatin1(c.text));
    }
}

TEST(KmlReader, KmzFindsItsDocumentAndResolvesImages)
{
    // The icon's address uses a backslash and %20, while the archive's member is called
    // "images/pin a.png". Both have to be brought to the same form before they match.
    const QByteArray inner = kmlDoc(QStringLiteral(
                                        "<Document><name>Zipped</name><Placemark><name>P</name><Style><IconStyle><Icon><href>images\\pin%20a.png</href></Icon></IconStyle></Style>"
                                        "<Point><coordinates>1,2</coordinates></Point></Placemark>"
                                        "<Placemark><Style><IconStyle><Icon><href>missing.png</href></Icon></IconStyle></Style></Placemark></Document>"))
                                 .toUtf8();
    // No member is called doc.kml, so another has to be chosen. The one in a folder comes first
    // but must lose to the one at the top level, whose extension in capitals still counts. The
    // entry ending in a slash is a folder without content.
    const QByteArray kmz = makeKmz({{"files/a.kml", kmlDoc(QStringLiteral("<Document><name>Wrong</name></Document>")).toUtf8()},
                                    {"b.KML", inner},
                                    {"images/pin a.png", QByteArray("\x89PNG-bytes")},
                                    {"images/", {}}});
    const KmlFile file = parseKmlBytes(kmz, QStringLiteral("k"));
    EXPECT_EQ(file.name, QStringLiteral("Zipped"));
    ASSERT_EQ(file.root.placemarks.size(), 2u);
    // An icon found in the archive is turned into its bytes and the address is cleared. One that
    // is not there keeps its address, and the file loads all the same.
    EXPECT_EQ(file.root.placemarks[0].style.iconBytes, QByteArray("\x89PNG-bytes"));
    EXPECT_FALSE(file.root.placemarks[0].style.iconHref);
    EXPECT_EQ(file.root.placemarks[1].style.iconHref, QStringLiteral("missing.png"));

    const QByteArray withDoc = makeKmz({{"a.kml", kmlDoc(QStringLiteral("<Document><name>A</name></Document>")).toUtf8()},
                                        {"doc.kml", kmlDoc(QStringLiteral("<Document><name>Doc</name></Document>")).toUtf8()}});
    // doc.kml is preferred even though a.kml comes before it in the archive.
    EXPECT_EQ(parseKmlBytes(withDoc, QStringLiteral("k")).name, QStringLiteral("Doc"));
}

TEST(KmlReader, HostileArchivesAreRefusedCleanly)
{
    const QByteArray doc = kmlDoc(QStringLiteral("<Document/>")).toUtf8();
    // A member that inflates past the limit: a few hundred kilobytes of zeros on the wire.
    const QByteArray bomb = makeKmz({{"doc.kml", doc}, {"big.png", QByteArray(KmlLimits::maxMemberBytes + 1, '\0')}});
    // Shows that the archive itself is small, under one mebibyte, so the limit has to be applied
    // to the inflated size and not to the bytes received.
    EXPECT_LT(bomb.size(), 1024 * 1024);
    EXPECT_TRUE(kmlMessageOf([&] { parseKmlBytes(bomb, QStringLiteral("k")); }).startsWith(QStringLiteral("KMZ member too large")));

    // A proper archive with nothing to read in it has a reason of its own, apart from that of an
    // unreadable archive.
    EXPECT_EQ(kmlMessageOf([&] { parseKmlBytes(makeKmz({{"readme.txt", "x"}}), QStringLiteral("k")); }),
              QStringLiteral("KMZ without a .kml inside"));
    // Bytes that look like a zip but are not one.
    EXPECT_TRUE(kmlMessageOf([] { parseKmlBytes(QByteArray("PK\x03\x04garbage-garbage"), QStringLiteral("k")); })
                    .startsWith(QStringLiteral("Not a readable zip archive")));
    // A truncated archive.
    const QByteArray whole = makeKmz({{"doc.kml", doc}});
    // Half the bytes are without the directory that closes the archive. The exact reason is left
    // open; what counts is that the read ends in a KmlException.
    EXPECT_NE(kmlMessageOf([&] { parseKmlBytes(whole.left(whole.size() / 2), QStringLiteral("k")); }), QStringLiteral("(no error)"));
    // Names that climb out of the archive are never documents nor images.
    const QByteArray climbing = makeKmz({{"../evil.kml", doc}, {"/abs.kml", doc}});
    // Both members end in .kml and hold a good document, so it is their names, one going up a
    // folder and one absolute, that rule them out.
    EXPECT_EQ(kmlMessageOf([&] { parseKmlBytes(climbing, QStringLiteral("k")); }), QStringLiteral("KMZ without a .kml inside"));
    const QByteArray climbingImage = makeKmz(
        {{"doc.kml", kmlDoc(QStringLiteral("<Placemark><Style><IconStyle><Icon><href>../x.png</href></Icon></IconStyle></Style></Placemark>")).toUtf8()},
         {"../x.png", "secret"}});
    // A member with exactly this name is in the archive, yet the icon keeps its address and gets
    // no bytes.
    EXPECT_EQ(parseKmlBytes(climbingImage, QStringLiteral("k")).root.placemarks.at(0).style.iconHref, QStringLiteral("../x.png"));
}
