// The check-in desk's list as a person uses it, against a store with fixture records: who may
// open it, which terminal or base is worked and which flights concern it, the seven day groups
// and their tiles, a later day, the leg block of the boarding list, and the screen in every look.
#include "line/booking.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/terminal/leg_block.h"
#include "ui/terminal/terminal_photo.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/empty_hint.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// 10:00 local on Tuesday 10 March 2026.
const QDateTime kTerminalNow = QDateTime(QDate(2026, 3, 10), QTime(10, 0), localZone());

// A store on a temporary directory with a clock the test controls. The directory is declared
// before the repo, so it is destroyed after it and the database file outlives its user.
struct TerminalStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    qint64 now = kTerminalNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;

    // The clock function captures this and reads now at each call, so a changed value takes effect
    // at once. It also means that the struct has to stay where it was constructed.
    TerminalStore() { repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("terminal.db")), .wall = [this] { return now; }}); }

    // The caller's extra fields come by value and are completed here; a first name or roles passed
    // in them would be overwritten. The record is written before setUser(), so the signed-in user
    // already has their roles when a screen asks for them.
    void signIn(const QString& id, const QStringList& roles, FieldChanges more = {})
    {
        JsonArray list;
        for (const QString& r : roles) list.push_back(toJson(r));
        more.set(QStringLiteral("firstName"), QStringLiteral("Tina"));
        more.set(QStringLiteral("roles"), Json(list));
        repo->patch(QStringLiteral("user"), id, more);
        repo->setUser(id);
    }
    // Stores the departure as UTC text although the caller gives local time. Status and
    // destination are defaults that the caller can replace, while departAt, maxPax and the origin
    // are set whatever was passed.
    void flight(const QString& id, const QDateTime& local, FieldChanges more = {})
    {
        more.set(QStringLiteral("departAt"), local.toUTC().toString(Qt::ISODateWithMs));
        if (!more.find(u"status")) more.set(QStringLiteral("status"), QStringLiteral("open"));
        more.set(QStringLiteral("maxPax"), Json(5));
        more.set(QStringLiteral("from"), Json(JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}));
        if (!more.find(u"to")) more.set(QStringLiteral("to"), Json(JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Pralto"}}));
        repo->patch(QStringLiteral("lineFlight"), id, more);
    }
};

// The store is declared before the window, so the window and the screens in it are destroyed
// first, while the repo they refer to still exists.
class TerminalScreenTest : public ::testing::Test {
protected:
    // The look applies to the whole application, so it is put back after each test; otherwise the
    // last look of one test would carry over into the next.
    void TearDown() override { applyDisplayTheme(ResolvedDisplay::night); }

    // Replaces the window, which deletes the previous one with its screen; pointers from an
    // earlier call must not be used afterwards. No session is passed, so the flight page has no
    // server to ask. Without margins the screen gets the full requested width.
    TerminalScreen* open(int width = 1300)
    {
        window = UiTest::shownWindow(width, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new TerminalScreen(*s.repo);
        layout->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    // A line cut to the tile's width, whole.
    static QString fullText(QWidget* in, const QString& name)
    {
        auto* l = in ? in->findChild<ElidedLabel*>(name) : nullptr;
        return l ? l->fullText() : QStringLiteral("<none>");
    }
    static QString text(QWidget* in, const QString& name)
    {
        auto* l = in ? in->findChild<QLabel*>(name) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }

    TerminalStore s;
    std::unique_ptr<QWidget> window;
};

} // namespace

// The pilot role alone gets a hint in place of the desk. The missing selector shows that the
// working part was not built at all.
TEST_F(TerminalScreenTest, OnlyTheDeskAndTheCompanyOpenIt)
{
    s.signIn(QStringLiteral("u-p"), {QStringLiteral("pilot")});
    TerminalScreen* screen = open();
    auto* hint = screen->findChild<EmptyHint*>(QStringLiteral("terminal-no-access"));
    ASSERT_TRUE(hint);
    EXPECT_FALSE(screen->findChild<QComboBox*>(QStringLiteral("terminal-base")));
}

// One set of flights covers the different cases: one that left last night, one today, a draft, a
// cancelled one inside the week and one beyond it. Later steps depend on which groups and tiles
// earlier taps have opened.
TEST_F(TerminalScreenTest, TheWeekOfFlightsGroupedByDay)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("station")}, FieldChanges{{QStringLiteral("terminalStaff"), true}});
    // Eleven hours before 10:00 is 23:00 on the previous day, so the flight belongs to none of the
    // seven groups, but it is still the earliest of the store.
    s.flight(QStringLiteral("lineFlight:past"), kTerminalNow.addSecs(-11 * 3600));
    // Two entries in legSeats stand for two legs with 3 and 5 seats taken. The passenger list is
    // present but empty, which counts as a check-in that has begun.
    s.flight(QStringLiteral("lineFlight:today"), kTerminalNow.addSecs(2 * 3600),
             FieldChanges{{QStringLiteral("legSeats"), Json(JsonArray{3, 5})}, {QStringLiteral("terminalPax"), Json(JsonArray{})}});
    s.flight(QStringLiteral("lineFlight:draft"), kTerminalNow.addSecs(3 * 3600), FieldChanges{{QStringLiteral("status"), toJson(QStringLiteral("draft"))}});
    // Cancelled and closed at once, to show which state wins on the tile. It has no legSeats, so
    // its line falls back to the booked adults.
    s.flight(QStringLiteral("lineFlight:fri"), QDateTime(QDate(2026, 3, 13), QTime(9, 0), localZone()),
             FieldChanges{{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))},
                          {QStringLiteral("terminalClosedAt"), toJson(QStringLiteral("2026-03-10T08:00:00.000Z"))},
                          {QStringLiteral("bookedAdults"), Json(2)}});
    s.flight(QStringLiteral("lineFlight:later"), QDateTime(QDate(2026, 3, 30), QTime(9, 0), localZone()));
    TerminalScreen* screen = open();

    // No terminals and no line bases: nothing to choose, every flight that is not a draft.
    auto* selector = screen->findChild<QComboBox*>(QStringLiteral("terminal-base"));
    ASSERT_TRUE(selector);
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(selector->placeholderText(), QStringLiteral("No line base"));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:draft")));

    // Seven groups: today and tomorrow open, the others closed; the titles.
    QStringList titles;
    // The groups run from 10 to 16 March and are named after their ISO date; a day without flights
    // has a group too.
    for (int d = 0; d < 7; ++d) {
        auto* group = screen->findChild<QWidget*>(QStringLiteral("terminal-day-") + kTerminalNow.date().addDays(d).toString(Qt::ISODate));
        ASSERT_TRUE(group) << d;
        titles.append(text(group, QStringLiteral("terminal-day-title")));
    }
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Today", "Tomorrow", "Thursday 12/03/2026"}));
    auto* tomorrow = screen->findChild<QWidget*>(QStringLiteral("terminal-day-2026-03-11"));
    EXPECT_EQ(text(tomorrow, QStringLiteral("terminal-day-count")), QStringLiteral("no flights"));
    EXPECT_FALSE(tomorrow->findChild<QToolButton*>(QStringLiteral("terminal-day-list")));
    EXPECT_EQ(text(tomorrow, QStringLiteral("terminal-day-none")), QStringLiteral("No line flights."));
    auto* friday = screen->findChild<QWidget*>(QStringLiteral("terminal-day-2026-03-13"));
    // The cancelled flight still counts here, although its group is closed and its tile not yet
    // built.
    EXPECT_EQ(text(friday, QStringLiteral("terminal-day-count")), QStringLiteral("1 flight"));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:fri"))) << "closed groups show no tiles";
    QTest::mouseClick(friday->findChild<QWidget*>(QStringLiteral("terminal-day-header")), Qt::LeftButton);
    UiTest::pump();
    QWidget* cancelled = screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:fri"));
    ASSERT_TRUE(cancelled) << "opened by a tap on its header";
    EXPECT_EQ(text(cancelled, QStringLiteral("tile-state")), QStringLiteral("Cancelled")) << "cancelled wins over a closed check-in";
    // The text ends in a separator because the state follows in a label of its own, "tile-state".
    // The two are separate so that a narrow tile can shorten the state and keep this part whole.
    EXPECT_EQ(fullText(cancelled, QStringLiteral("tile-line")), QStringLiteral("no helicopter · 2 booked · "));

    // Today's tile: two legs' counts, a terminal list that exists but is empty.
    QWidget* today = screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:today"));
    ASSERT_TRUE(today);
    EXPECT_EQ(fullText(today, QStringLiteral("tile-line")), QStringLiteral("no helicopter · 3 / 5 booked · "));
    EXPECT_EQ(text(today, QStringLiteral("tile-state")), QStringLiteral("Checking in"));
    // The flight that left 11 hours ago is under no day but is shown on the right.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:past")));
    ASSERT_TRUE(screen->shownFlight());
    // With nothing tapped yet the earliest flight is shown, and that is the one of last night at
    // 23:00, although it has no tile in the list.
    EXPECT_EQ(screen->shownFlight()->flightId(), QStringLiteral("lineFlight:past"));
    EXPECT_TRUE(screen->shownFlight()->findChild<EmptyHint*>(QStringLiteral("terminal-no-server"))) << "no server here";

    // Tapping a tile shows it; a later day lists its flights below the week.
    QTest::mouseClick(today, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(screen->shownFlight()->flightId(), QStringLiteral("lineFlight:today"));
    // The tile is looked up again after the tap instead of reusing the old pointer, since the list
    // may have been rebuilt.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:today"))->property("selected").toBool());
    EXPECT_EQ(text(screen, QStringLiteral("terminal-later")), QStringLiteral("Later flights: choose a day."));
    // 30 March lies beyond the last group of 16 March, so its flight appears only once the day is
    // chosen. The checks follow without running events in between, so the list has to be rebuilt
    // within this call.
    screen->setChosenDay(QDate(2026, 3, 30));
    EXPECT_EQ(text(screen, QStringLiteral("terminal-later")), QStringLiteral("30/03/2026: 1 flights"));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:later")));
    screen->setChosenDay(QDate(2026, 3, 31));
    EXPECT_EQ(text(screen, QStringLiteral("terminal-later-none")), QStringLiteral("No line flights that day."));
}

// In a narrow tile the line keeps the helicopters and seats whole and cuts the status at its
// end, on one line.
TEST_F(TerminalScreenTest, ANarrowTilesLineCutsItsStatusAtTheEnd)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("station")}, FieldChanges{{QStringLiteral("terminalStaff"), true}});
    s.flight(QStringLiteral("lineFlight:today"), kTerminalNow.addSecs(2 * 3600),
             FieldChanges{{QStringLiteral("legSeats"), Json(JsonArray{3, 5})}, {QStringLiteral("terminalPax"), Json(JsonArray{})}});
    TerminalScreen* screen = open();
    QWidget* tile = screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:today"));
    ASSERT_TRUE(tile);
    auto* lead = tile->findChild<ElidedLabel*>(QStringLiteral("tile-line"));
    auto* status = tile->findChild<ElidedLabel*>(QStringLiteral("tile-state"));
    ASSERT_TRUE(lead && status);
    // The width is built from the fonts in use: room for the whole first part but just about four
    // letters of "Checking in". Fixed pixels could leave the state whole, or cut the first part,
    // with another font.
    tile->setFixedWidth(64 + 12 + lead->sizeHint().width() + status->fontMetrics().horizontalAdvance(QStringLiteral("Chec")) + 40);
    UiTest::pump(3);
    EXPECT_EQ(lead->text(), lead->fullText()) << lead->text().toStdString();
    EXPECT_EQ(status->fullText(), QStringLiteral("Checking in"));
    // 0x2026 is the ellipsis character. The label keeps "Checking in" as its full text and shows a
    // shortened form.
    EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();
    // A wrapped text would need at least two lines of the font, so a height below that shows that
    // it was cut and not broken.
    EXPECT_LT(status->height(), 2 * status->fontMetrics().height()) << "the status wraps";
}

// Even in a window of 1900 the list keeps to its column, so a long destination must be shortened
// there and must not push the tile wider. The tooltip carries the whole route.
TEST_F(TerminalScreenTest, ALongRouteIsCutToTheListColumn)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("station")}, FieldChanges{{QStringLiteral("terminalStaff"), true}});
    const QString far = QStringLiteral("Rifugio Città di Valdora al Passo delle Tre Cime di Pralto");
    s.flight(QStringLiteral("lineFlight:long"), kTerminalNow.addSecs(3600),
             FieldChanges{{QStringLiteral("to"), Json(JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", far.toStdString()}})}});
    TerminalScreen* screen = open(1900);
    QWidget* tile = screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:long"));
    ASSERT_TRUE(tile);
    auto* route = tile->findChild<ElidedLabel*>(QStringLiteral("tile-route"));
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->fullText().endsWith(far));
    EXPECT_TRUE(route->text().endsWith(QChar(0x2026))) << route->text().toStdString();
    EXPECT_EQ(route->toolTip(), route->fullText());
    // The whole tile stands inside the list column.
    QWidget* column = screen->findChild<QWidget*>(QStringLiteral("terminal-list"));
    ASSERT_TRUE(column);
    // The tile's corner is converted into the column's coordinates, because its own position is
    // relative to its direct parent.
    const QRect inColumn(tile->mapTo(column, QPoint(0, 0)), tile->size());
    // The column itself could grow with its content, so the comparison is with its parent, the
    // part that is visible.
    QWidget* viewport = column->parentWidget();
    EXPECT_LE(inColumn.right(), viewport->width()) << inColumn.right() << " > " << viewport->width();
    EXPECT_LE(route->mapTo(tile, QPoint(route->width(), 0)).x(), tile->width());
}

// The user's own terminal, the choice kept on the device and the flights' destinations are set to
// disagree, so the test shows which one decides. Clearing the user's terminal then hands the
// choice back to the device.
TEST_F(TerminalScreenTest, AStationLoginWorksItsOwnTerminal)
{
    s.repo->patch(QStringLiteral("terminal"), QStringLiteral("terminal:valdora"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Valdora"))}, {QStringLiteral("order"), Json(1)}});
    s.repo->patch(QStringLiteral("terminal"), QStringLiteral("terminal:lago"), FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Lago"))}, {QStringLiteral("order"), Json(2)}});
    // The device remembers Valdora while the station login belongs to Lago. As long as the login
    // has a terminal, the remembered choice must not win.
    s.repo->setMeta(QStringLiteral("ui.terminalBase"), toJson(QStringLiteral("terminal:valdora")));
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("station")},
             FieldChanges{{QStringLiteral("terminalStaff"), true}, {QStringLiteral("stationTerminalId"), toJson(QStringLiteral("terminal:lago"))}});
    s.flight(QStringLiteral("lineFlight:pralto"), kTerminalNow.addSecs(3600));
    // Neither terminal has a position in this store and the flight names no terminal id, so what
    // connects it with Lago is the name of its destination, "Lago Alto hut".
    s.flight(QStringLiteral("lineFlight:lago"), kTerminalNow.addSecs(7200),
             FieldChanges{{QStringLiteral("to"), Json(JsonObject{{"lat", 46.8}, {"lon", 11.6}, {"name", "Lago Alto hut"}})}});
    TerminalScreen* screen = open();
    auto* selector = screen->findChild<QComboBox*>(QStringLiteral("terminal-base"));
    EXPECT_EQ(selector->currentData().toString(), QStringLiteral("terminal:lago")) << "the station's terminal, whatever the device kept";
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:lago")));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:pralto"))) << "another terminal's flight";
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("terminal-photo-terminal:lago"))) << "no photo and no position";

    // Without the station's terminal the person chooses, and the choice is kept on the device.
    s.repo->patch(QStringLiteral("user"), QStringLiteral("u-t"), FieldChanges{{QStringLiteral("stationTerminalId"), toJson(QString())}});
    UiTest::pump();
    // The selector is fetched again because the change of the user's record may have rebuilt the
    // screen. It now falls back to the terminal remembered on the device.
    selector = screen->findChild<QComboBox*>(QStringLiteral("terminal-base"));
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_EQ(selector->currentData().toString(), QStringLiteral("terminal:valdora"));
    screen->setBase(QStringLiteral("terminal:lago"));
    EXPECT_EQ(s.repo->metaText(QStringLiteral("ui.terminalBase")), QStringLiteral("terminal:lago"));
}

// Builds the block directly from a list of passengers, without a server. The six cover both
// genders, a blank and an unusual one, an infant and a no-show, so that each counter has someone
// to leave out.
TEST_F(TerminalScreenTest, TheLegBlockCountsThoseAboard)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("creator")});
    s.flight(QStringLiteral("lineFlight:1"), kTerminalNow.addSecs(3600));
    const LineFlight flight = *LineFlightLookups::lineFlight(*s.repo, QStringLiteral("lineFlight:1"));
    // A bag of 0 leaves bagKg unset instead of storing a zero. The mass is 80 for everybody, so
    // the weight column differs only for the no-show.
    const auto paxOf = [](const char* id, PaxCategory c, const char* gender, double bag = 0, bool noShow = false) {
        ManifestPax p;
        p.id = QString::fromLatin1(id);
        p.name = p.id;
        p.category = c;
        p.gender = QString::fromLatin1(gender);
        if (bag > 0) p.bagKg = Number(bag);
        p.noShow = noShow;
        p.massKg = 80;
        return p;
    };
    const QList<ManifestPax> manifest{paxOf("m1", PaxCategory::adult, "M", 12.4), paxOf("m2", PaxCategory::adult, "M", 12.4),
                                      paxOf("a", PaxCategory::adult, ""), paxOf("i", PaxCategory::infant, ""),
                                      paxOf("x", PaxCategory::adult, "X"), paxOf("gone", PaxCategory::adult, "F", 30, true)};
    LegBlock block(*s.repo, flight, 0, manifest);
    const auto count = [&](const char* label) { return text(block.findChild<QWidget*>(QStringLiteral("leg-count-") + label), QStringLiteral("leg-count-value")); };
    // Of the six, the no-show and the infant do not count: m1, m2, a and x make 4, against the
    // maxPax of 5 from the fixture.
    EXPECT_EQ(count("MAX PAX"), QStringLiteral("4/5"));
    EXPECT_EQ(count("AD/M"), QStringLiteral("2"));
    EXPECT_EQ(count("AD/F"), QStringLiteral("0")) << "a no-show counts nowhere";
    // Passengers a and x are neither M nor F, and just one of them is counted here.
    EXPECT_EQ(count("AD"), QStringLiteral("1")) << "an unknown gender is in no adult box";
    EXPECT_EQ(count("INF"), QStringLiteral("1"));
    // 12.4 + 12.4 = 24.8, which rounds to 25. Rounding each bag first would give 12 + 12 = 24. The
    // 30 kg of the no-show is left out.
    EXPECT_EQ(count("KG BAGS"), QStringLiteral("25")) << "the sum is rounded, not each bag";
    EXPECT_FALSE(block.findChild<QWidget*>(QStringLiteral("leg-count-BOOKED"))) << "no seats per leg";
    EXPECT_EQ(text(&block, QStringLiteral("leg-lid")), QStringLiteral("LID –"));
    // The no-show is listed, struck through, without weight.
    QList<QLabel*> names = block.findChildren<QLabel*>(QStringLiteral("leg-pax-name"));
    // All six are listed, the no-show included, and that one comes last as in the manifest.
    ASSERT_EQ(names.size(), 6);
    EXPECT_TRUE(names.back()->font().strikeOut());
    EXPECT_TRUE(block.findChild<QWidget*>(QStringLiteral("leg-noshow")));
    const auto weights = [](const LegBlock& b) {
        QStringList out;
        for (const QLabel* l : b.findChildren<QLabel*>(QStringLiteral("leg-pax-kg"))) out.append(l->text());
        return out;
    };
    EXPECT_EQ(weights(block), (QStringList{"80", "80", "80", "80", "80", ""}));
    // A weight another device wrote that no whole number holds shows none.
    ManifestPax heavy = paxOf("h", PaxCategory::adult, "M");
    // The value is far above the range of the integer types. In C++ converting such a number to an
    // integer has no defined result, so the block has to test it first and leave the cell empty.
    heavy.massKg = Number(1.3e51);
    LegBlock beyond(*s.repo, flight, 0, {heavy});
    EXPECT_EQ(weights(beyond), QStringList{""});
}

// Saves a picture in the three looks and checks the frame of the selected tile by its pixels.
// Flight a leaves first, so it is the one selected without a tap.
TEST_F(TerminalScreenTest, TheDeskInEveryLook)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("creator")});
    s.flight(QStringLiteral("lineFlight:a"), kTerminalNow.addSecs(3600), FieldChanges{{QStringLiteral("bookedAdults"), Json(3)}});
    s.flight(QStringLiteral("lineFlight:b"), kTerminalNow.addSecs(5 * 3600), FieldChanges{{QStringLiteral("terminalClosedAt"), toJson(QStringLiteral("2026-03-10T08:00:00.000Z"))}});
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is applied before the screen is built, so its colours are in place from the
        // start.
        applyDisplayTheme(look);
        TerminalScreen* screen = open(1300);
        const QImage picture = window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/terminal-%1.png").arg(key(look));
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        // The selected tile is framed in the look's primary colour.
        QWidget* tile = screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:a"));
        ASSERT_TRUE(tile);
        EXPECT_TRUE(tile->property("selected").toBool());
        // The middle of the tile's upper edge, in window coordinates. The picture is read at the
        // same figures, which holds when one widget unit is one picture pixel.
        const QPoint edge = tile->mapTo(window.get(), QPoint(tile->width() / 2, 0));
        const QColor primary = displayThemeOf(screen).scheme.primary;
        // Larger than the greatest possible distance, 3 × 255 = 765, so the first pixel read
        // replaces it.
        int closest = 999;
        // Three rows are read and the closest kept, because the frame may be blended with the
        // background at its very edge.
        for (int dy = 0; dy <= 2; ++dy) {
            const QColor c = picture.pixelColor(edge + QPoint(0, dy));
            closest = std::min(closest, std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) + std::abs(c.blue() - primary.blue()));
        }
        // The nvis look is photographed but its frame colour is not compared.
        if (look != ResolvedDisplay::nvis) {
            EXPECT_LT(closest, 60) << key(look).toStdString();
        }
        EXPECT_EQ(text(screen->findChild<QWidget*>(QStringLiteral("terminal-lineFlight:b")), QStringLiteral("tile-state")), QStringLiteral("Check-in closed"));
        UiTest::pump();
    }
}

TEST_F(TerminalScreenTest, TheTerminalPictureIsItsPhotoElseAMapElseAPlaceholder)
{
    s.signIn(QStringLiteral("u-t"), {QStringLiteral("creator")});
    // One terminal record and the kind of picture expected for it.
    struct Case {
        const char* what;
        FieldChanges fields;
        TerminalPhoto::Shows shows;
    };
    // From the richest record to the poorest: the photo wins over the position, and a latitude of
    // 95, beyond the valid 90, counts as no position at all instead of giving a map of some wrong
    // place.
    const QList<Case> cases{
        {"a photo and a position", FieldChanges{{QStringLiteral("photo"), toJson(QStringLiteral("blob-1"))}, {QStringLiteral("lat"), 46.5}, {QStringLiteral("lon"), 11.3}},
         TerminalPhoto::Shows::photo},
        {"a position only", FieldChanges{{QStringLiteral("lat"), 46.5}, {QStringLiteral("lon"), 11.3}}, TerminalPhoto::Shows::map},
        {"a latitude out of range", FieldChanges{{QStringLiteral("lat"), 95.0}, {QStringLiteral("lon"), 11.3}}, TerminalPhoto::Shows::placeholder},
        {"neither", FieldChanges{{QStringLiteral("name"), toJson(QStringLiteral("Valdora"))}}, TerminalPhoto::Shows::placeholder},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh id for each case, terminal:1 to terminal:4. Patching one shared record would let
        // the photo of the first case remain in the next.
        const QString id = QStringLiteral("terminal:%1").arg(++n);
        s.repo->patch(QStringLiteral("terminal"), id, c.fields);
        const auto terminal = LineTerminalLookups::terminal(*s.repo, id);
        ASSERT_TRUE(terminal);
        TerminalPhoto photo(*s.repo, nullptr, *terminal, 140);
        // The photo's data is not in this store and there is no session to fetch it, so the choice
        // follows from the record's fields, not from a loaded picture.
        EXPECT_EQ(photo.shows(), c.shows) << c.what;
        EXPECT_EQ(photo.objectName(), QStringLiteral("terminal-photo-") + id);
        EXPECT_FALSE(photo.findChild<QLabel*>(QStringLiteral("terminal-photo-credit"))) << "no credit map: no credit line";
    }
}
