/*
 * Edits one mass-and-balance configuration, held as JSON, in a column of notices and sections.
 * Values shown come from in_.config as it was at construction; value edits and the estimate mark
 * go through latest_, a shared copy that is updated before the whole configuration is passed to
 * changed. So two edits made one after the other on the same editor both survive. The constructor
 * builds the sections, records them in order_ and then makes the two hidden columns; resizeEvent
 * later moves the same widgets between one and two columns.
 */
#include "ui/admin/mb_config_editor.h"

#include "mb/mb_envelope_check.h"
#include "ui/admin/cabin_rows_editor.h"
#include "ui/admin/cabin_seat_order.h"
#include "ui/admin/envelope_chart.h"
#include "ui/admin/point_table.h"
#include "ui/admin/envelope_values.h"
#include "ui/theme/hud.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/section_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Equal shares of the width, aligned at the top, so a field with a note under it does not push its
// neighbour out of line.
QWidget* mbEditorRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* w : widgets) layout->addWidget(w, 1, Qt::AlignTop);
    return row;
}

QLabel* mbEditorNote(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

// Turns table rows of mass, lower limit and upper limit into MbLimit values for the envelope
// check. Each row must have at least three cells; a cell that is not a number counts as 0.
QList<MbLimit> mbEditorLimits(const QList<JsonArray>& points)
{
    QList<MbLimit> out;
    for (const JsonArray& p : points)
        out.append(MbLimit{.mass = MbEdit::number(p[0]).value_or(0), .min = MbEdit::number(p[1]).value_or(0),
                           .max = MbEdit::number(p[2]).value_or(0)});
    return out;
}

// Rounds half away from zero: 3456.5 gives 3457 and -12.5 gives -13.
QString mbEditorRounded(double v) { return QString::number(static_cast<qint64>(std::lround(v))); }

} // namespace

// The readable name of a JSON key for the inherited notice; a key without an entry is shown as it
// is.
QString MbConfigEditor::fieldName(const QString& key)
{
    static const QHash<QString, QString> names{
        {"emptyMass", "empty weight"}, {"emptyMoment", "empty moment"}, {"envelope", "envelope"}, {"rows", "cabin"},
        {"notes", "notes"}, {"footnotes", "footnotes"}, {"formRef", "form reference"}, {"pilotArm", "PIC arm"},
        {"copilotArm", "SIC arm"}, {"fuelArm", "fuel arm"}, {"fuelArmTable", "fuel arm table"},
        {"fuelConsumptionKgH", "consumption"}, {"mtom", "MTOM"}, {"mlm", "MLM"}, {"mtw", "MTW"}, {"configuration", "name"}};
    return names.value(key, key);
}

// Empty moment divided by empty mass, in mm: 10,500,000 kg·mm over 3,000 kg gives 3,500 mm. There
// is none when either value is missing or not a number, or when the mass is 0, which keeps the
// division valid.
std::optional<double> MbConfigEditor::emptyCg(const JsonObject& mb)
{
    const auto* m = mb.if_contains("emptyMass");
    const auto* mo = mb.if_contains("emptyMoment");
    const auto mass = m ? MbEdit::number(*m) : std::nullopt;
    const auto moment = mo ? MbEdit::number(*mo) : std::nullopt;
    if (!mass || !moment || *mass == 0) return std::nullopt;
    return *moment / *mass;
}

// One line for the heading of the basics. Missing values are left out before joining, so no
// separator stands alone; with an empty object the result is an empty string.
QString MbConfigEditor::summary(const JsonObject& mb)
{
    QStringList parts;
    const auto num = [&mb](const char* key) -> std::optional<double> {
        const auto* v = mb.if_contains(key);
        return v ? MbEdit::number(*v) : std::nullopt;
    };
    if (const auto m = num("emptyMass")) parts << QStringLiteral("Empty ") + MbEdit::fmt(*m) + QStringLiteral(" kg");
    if (const auto cg = emptyCg(mb)) parts << QStringLiteral("C.G. ") + mbEditorRounded(*cg) + QStringLiteral(" mm");
    if (const auto t = num("mtom")) parts << QStringLiteral("MTOM ") + MbEdit::fmt(*t) + QStringLiteral(" kg");
    return parts.join(QStringLiteral(" · "));
}

// The label and detail for one place of the top view. The crew and baggage keys are tested before
// the stations, so a station with the id pic, sic or baggage is never reached; a key found nowhere
// becomes its own label.
TopViewPlace layoutPlace(const MbDefinition& d, const QString& key)
{
    if (key == QLatin1String("pic")) return {.label = QStringLiteral("PIC"), .detail = MbEdit::fmt(d.pilotArm) + QStringLiteral(" mm")};
    if (key == QLatin1String("sic"))
        return {.label = QStringLiteral("SIC/TCM"), .detail = MbEdit::fmt(d.copilotArm) + QStringLiteral(" mm")};
    if (key == QLatin1String("baggage"))
        return {.label = QStringLiteral("Baggage"), .detail = QStringLiteral("max ") + MbEdit::fmt(d.baggageMaxKg) + QStringLiteral(" kg")};
    for (const MbRow& row : d.rows)
        for (const MbStation& s : row.stations)
            if (s.id == key) return {.label = s.label, .detail = MbEdit::fmt(s.armIn(row)) + QStringLiteral(" mm")};
    return {.label = key};
}

// Order matters here: latest_ must exist before the sections are built, since their handlers copy
// it, and order_ is filled before buildColumns, so it holds the notices and sections but not the
// columns. A configuration that does not parse still gets its sections, as they are where the
// missing values are entered.
MbConfigEditor::MbConfigEditor(MbConfigEditorInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)), latest_(std::make_shared<HeliConfig>(in_.config))
{
    setObjectName(QStringLiteral("cfg-") + in_.config.id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const std::optional<MbDefinition> parsed = MbDefinition::tryParse(in_.config.mb);
    if (in_.typeName) layout->addWidget(inheritedNotice());
    if (in_.config.estimate) layout->addWidget(estimateNotice());
    if (!parsed) {
        auto* red = new QLabel(QStringLiteral("Enter at least the equipped empty weight: loadsheets cannot be generated for this "
                                              "configuration yet."));
        red->setObjectName(QStringLiteral("mb-not-ready"));
        red->setWordWrap(true);
        red->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
        layout->addWidget(red);
    }
    layout->addWidget(basicsSection());
    addEnvelopeSections(layout);
    layout->addWidget(cabinSection(parsed));
    layout->addWidget(fuelSection());
    layout->addWidget(notesSection());
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) order_.append(w);
    buildColumns();
}

// Replaces one key and hands the configuration on; keys are never removed.
MbConfigEditor::SetKey MbConfigEditor::keySetter() const
{
    // The closure owns a share of latest_ and a copy of changed, so it does not need the editor
    // itself. Working on latest->mb instead of in_.config.mb is what keeps earlier edits: after a
    // new mtom, a change of mlm starts from an object that already has it.
    return [latest = latest_, changed = in_.changed](const QString& key, Json value) {
        JsonObject next = latest->mb;
        next[key.toStdString()] = std::move(value);
        *latest = latest->copyWith({.mb = next});
        if (changed) changed(*latest);
    };
}

// Reads the configuration the editor was built with, so the notes derived from it do not follow
// later typing on this same editor.
std::optional<double> MbConfigEditor::number(const char* key) const
{
    const auto* v = in_.config.mb.if_contains(key);
    return v ? MbEdit::number(*v) : std::nullopt;
}

QList<JsonArray> MbConfigEditor::pointsOf(const char* key, int n) const
{
    const auto* v = in_.config.mb.if_contains(key);
    return v ? MbEdit::points(*v, n) : QList<JsonArray>{};
}

// Binds one numeric key to a field. Text that cannot be parsed is stored as null, so the key stays
// in the object. The object name is the configuration's id and the key, such as "x/mtom" for id x.
AutoField* MbConfigEditor::numberField(const char* key, const QString& label, const QString& unit) const
{
    const QString k = QString::fromLatin1(key);
    auto* f = new AutoField(
        MbEdit::fmt(number(key)),
        [setKey = keySetter(), k](const QString& text) {
            const auto v = MbEdit::parse(text);
            setKey(k, v ? *v : Json(nullptr));
        },
        AutoFieldOptions{.label = label, .unit = unit, .keyboard = KeyboardKind::decimal});
    f->setObjectName(in_.config.id + QLatin1Char('/') + k);
    return f;
}

// The key joins editor, configuration and section, so equal sections of two configurations stay
// apart. The "mb-section-" prefix is not only a name: arrange picks the column by it.
CollapsibleSection* MbConfigEditor::section(const char* name, const QString& title, const QString& icon, const QString& subtitle) const
{
    auto* s = new CollapsibleSection(in_.editorKey + QLatin1Char('/') + in_.config.id + QLatin1Char('/') + QString::fromLatin1(name), title,
                                     CollapsibleSectionOptions{.icon = icon, .summary = subtitle});
    s->setObjectName(QStringLiteral("mb-section-") + QString::fromLatin1(name));
    return s;
}

// A configuration inherited from the type: which values it changes, and the way back.
QWidget* MbConfigEditor::inheritedNotice()
{
    // in_.typeName must be set, as the constructor checks before calling.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("mb-inherited"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* cl = new QHBoxLayout(card);
    cl->addWidget(new IconLabel(QStringLiteral("account_tree"), 20));
    QStringList names;
    for (const QString& k : in_.changedKeys) names << fieldName(k);
    // arg with two strings fills both places in one pass, so a % sign in the type name is not
    // taken for a place marker.
    auto* text = new QLabel(names.isEmpty() ? QStringLiteral("All values come from type %1.").arg(*in_.typeName)
                                            : QStringLiteral("Values from type %1, except: %2.").arg(*in_.typeName, names.join(QStringLiteral(", "))));
    text->setObjectName(QStringLiteral("mb-inherited-text"));
    text->setWordWrap(true);
    cl->addWidget(text, 1);
    // The button needs both something to reset and a reset function, so the handler can call it
    // without a test.
    if (!names.isEmpty() && in_.reset) {
        auto* reset = new QPushButton(QStringLiteral("Use type values"));
        reset->setObjectName(QStringLiteral("mb-use-type"));
        connect(reset, &QPushButton::clicked, this, [r = in_.reset] { r(); });
        cl->addWidget(reset);
    }
    return card;
}

QWidget* MbConfigEditor::estimateNotice()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("mb-estimate"));
    // The id selector keeps the background on the frame alone, and HexArgb writes the opacity that
    // a plain colour name would lose.
    card->setStyleSheet(QStringLiteral("#mb-estimate { background: %1; border-radius: 10px; } #mb-estimate QLabel { color: %2; }")
                            .arg(withOpacity(Hud::amber(), 0.18).name(QColor::HexArgb), Hud::s().onSurface.name()));
    auto* cl = new QHBoxLayout(card);
    cl->addWidget(new IconLabel(QStringLiteral("warning_amber"), 20, Hud::amber()));
    auto* text = new QLabel(QStringLiteral("Estimated values: check the envelope, arms and masses against the flight manual and "
                                           "the CAMO charts, then mark them as checked."));
    text->setWordWrap(true);
    cl->addWidget(text, 1);
    auto* checked = new QPushButton(QStringLiteral("Mark as checked"));
    checked->setObjectName(QStringLiteral("mb-mark-checked"));
    // Goes through latest_ like the value fields, so clearing the mark keeps edits made since the
    // editor was built.
    connect(checked, &QPushButton::clicked, this, [latest = latest_, changed = in_.changed] {
        *latest = latest->copyWith({.estimate = false});
        if (changed) changed(*latest);
    });
    cl->addWidget(checked);
    return card;
}

// Make preferred, rename and remove, in the basics' heading.
QWidget* MbConfigEditor::basicsActions()
{
    auto* trailing = new QWidget;
    auto* tl = new QHBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* star = new QToolButton;
    star->setObjectName(QStringLiteral("mb-make-preferred"));
    star->setIcon(materialIcon(in_.preferred ? QStringLiteral("star") : QStringLiteral("star_outline"),
                               in_.preferred ? Hud::amber() : QColor()));
    star->setToolTip(in_.preferred ? QStringLiteral("Preferred configuration") : QStringLiteral("Make preferred"));
    star->setEnabled(!in_.preferred);
    // Each action may be absent; then the button does nothing.
    connect(star, &QToolButton::clicked, this, [f = in_.makePreferred] { if (f) f(); });
    auto* rename = new QToolButton;
    rename->setObjectName(QStringLiteral("mb-rename"));
    rename->setIcon(materialIcon(QStringLiteral("edit")));
    rename->setToolTip(QStringLiteral("Rename"));
    connect(rename, &QToolButton::clicked, this, [f = in_.rename] { if (f) f(); });
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("mb-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Remove"));
    connect(remove, &QToolButton::clicked, this, [f = in_.remove] { if (f) f(); });
    tl->addWidget(star);
    tl->addWidget(rename);
    tl->addWidget(remove);
    return trailing;
}

// Built without section() because its title is the configuration's name and its heading carries
// the action buttons; the key and object name follow the same pattern.
QWidget* MbConfigEditor::basicsSection()
{
    const JsonObject& mb = in_.config.mb;
    const QString& id = in_.config.id;
    auto* s = new CollapsibleSection(in_.editorKey + QLatin1Char('/') + id + QStringLiteral("/basics"),
                                     in_.config.name.isEmpty() ? QStringLiteral("Configuration") : in_.config.name,
                                     CollapsibleSectionOptions{.icon = QStringLiteral("flight"), .summary = summary(mb), .trailing = basicsActions()});
    s->setObjectName(QStringLiteral("mb-section-basics"));
    const auto* formRef = mb.if_contains("formRef");
    auto* ref = new AutoField(
        formRef && formRef->is_string() ? toQString(formRef->as_string()) : QString(),
        [setKey = keySetter()](const QString& text) { setKey(QStringLiteral("formRef"), toJson(text.trimmed())); },
        AutoFieldOptions{.label = QStringLiteral("Form reference")});
    ref->setObjectName(id + QStringLiteral("/formRef"));
    s->addWidget(ref);
    auto* moment = new QWidget;
    auto* ml = new QVBoxLayout(moment);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(numberField("emptyMoment", QStringLiteral("Equipped empty moment"), QStringLiteral("kg·mm")));
    if (const auto cg = emptyCg(mb)) ml->addWidget(mbEditorNote(QStringLiteral("C.G. ") + mbEditorRounded(*cg) + QStringLiteral(" mm")));
    s->addWidget(mbEditorRow({numberField("emptyMass", QStringLiteral("Equipped empty weight"), QStringLiteral("kg")), moment}));
    s->addWidget(mbEditorRow({numberField("mtom", QStringLiteral("MTOM"), QStringLiteral("kg")),
                              numberField("mlm", QStringLiteral("MLM"), QStringLiteral("kg")),
                              numberField("mtw", QStringLiteral("MTW"), QStringLiteral("kg"))}));
    s->addWidget(numberField("emptyLatMoment", QStringLiteral("Equipped empty lateral moment"), QStringLiteral("kg·mm")));
    // A missing lateral moment counts as 0, giving 0.0 mm; with 90,000 kg·mm and 3,000 kg the note
    // reads 30.0 mm. Without a mass, or with 0, there is no note.
    if (const auto m = number("emptyMass"); m && *m != 0)
        s->addWidget(mbEditorNote(QStringLiteral("Lateral C.G. %1 mm").arg(number("emptyLatMoment").value_or(0) / *m, 0, 'f', 1)));
    if (const auto* src = mb.if_contains("source"); src && src->is_string() && !src->as_string().empty())
        s->addWidget(mbEditorNote(QStringLiteral("Source: ") + toQString(src->as_string())));
    return s;
}

// A chart of the envelope over the table of its points; a refused edit changes nothing and says why.
QWidget* MbConfigEditor::envelopeSection(const EnvelopeSpec& spec)
{
    auto* s = section(spec.name, spec.title, spec.icon, spec.subtitle);
    auto* chart = new EnvelopeChart({.axisTitle = spec.axis, .points = spec.points, .emptyMass = number("emptyMass"), .emptyCg = spec.cg,
                                     .mtom = number("mtom")});
    chart->setObjectName(QStringLiteral("chart-") + QString::fromLatin1(spec.key));
    chart->setFixedHeight(spec.height);
    s->addWidget(chart);
    const QString k = QString::fromLatin1(spec.key);
    // The check sees the points before and after the edit and returns the reason for refusal, or
    // an empty string when there is none.
    const auto envelopeCheck = [](const QList<JsonArray>& before, const QList<JsonArray>& after) {
        const auto problem = MbEnvelopeCheck::refusal(mbEditorLimits(before), mbEditorLimits(after));
        return problem ? MbEnvelopeCheck::text(*problem) : QString();
    };
    s->addWidget(new PointTable({.columns = spec.columns, .points = spec.points,
                                 .changed = [setKey = keySetter(), k](const QList<JsonArray>& next) { setKey(k, MbEdit::toJson(next)); },
                                 .check = envelopeCheck, .key = in_.config.id + QLatin1Char('/') + k}));
    return s;
}

// Builds the longitudinal and the lateral envelope with the same helper; they differ in key,
// labels, height and centre of gravity. Both use three cells a point: mass, lower limit, upper
// limit.
void MbConfigEditor::addEnvelopeSections(QVBoxLayout* layout)
{
    const QList<JsonArray> envelope = pointsOf("envelope", 3);
    layout->addWidget(envelopeSection(
        {.name = "envelope", .key = "envelope", .title = QStringLiteral("C.G. envelope"), .icon = QStringLiteral("pentagon"),
         .subtitle = QStringLiteral("%1 points · forward and aft longitudinal C.G. limits at each mass (RFM / Chart B)").arg(envelope.size()),
         .axis = QStringLiteral("C.G. (mm)"), .height = 300, .cg = emptyCg(in_.config.mb),
         .columns = {QStringLiteral("Mass (kg)"), QStringLiteral("Fwd limit (mm)"), QStringLiteral("Aft limit (mm)")}, .points = envelope}));
    const QList<JsonArray> lateral = pointsOf("latEnvelope", 3);
    std::optional<double> latCg;
    // The same rule as in the basics: no lateral moment means 0, no mass means the chart gets no
    // C.G.
    if (const auto m = number("emptyMass"); m && *m != 0) latCg = number("emptyLatMoment").value_or(0) / *m;
    layout->addWidget(envelopeSection(
        {.name = "lateral", .key = "latEnvelope", .title = QStringLiteral("Lateral C.G. envelope"), .icon = QStringLiteral("swap_horiz"),
         .subtitle = lateral.isEmpty() ? QStringLiteral("Not set: the lateral C.G. is not checked")
                                       : QStringLiteral("%1 points · left and right lateral C.G. limits at each mass (RFM Section 1)").arg(lateral.size()),
         .axis = QStringLiteral("Lateral C.G. (mm, right +)"), .height = 260, .cg = latCg,
         .columns = {QStringLiteral("Mass (kg)"), QStringLiteral("Left limit (mm)"), QStringLiteral("Right limit (mm)")}, .points = lateral}));
}

// A number field with a short note under it.
QWidget* MbConfigEditor::noted(AutoField* field, const QString& note) const
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(field);
    l->addWidget(mbEditorNote(note));
    return box;
}

// Seats, stations and fixed loads. The top view needs a parsed definition, but the fields and the
// rows do not, so they are offered even for an unfinished configuration.
QWidget* MbConfigEditor::cabinSection(const std::optional<MbDefinition>& parsed)
{
    const QString& id = in_.config.id;
    auto* s = section("cabin", QStringLiteral("Crew and cabin"), QStringLiteral("airline_seat_recline_normal"),
                      QStringLiteral("Arms of the seats and stations (Chart A)."));
    if (parsed) {
        // Copied because parsed is a local of the constructor, while the view may ask for its
        // places later on.
        const MbDefinition def = *parsed;
        auto* top = new HelicopterTopView(def, {.place = [def](const QString& key) { return layoutPlace(def, key); }});
        top->setObjectName(QStringLiteral("mb-top-view"));
        s->addWidget(top);
    }
    s->addWidget(mbEditorRow({numberField("pilotArm", QStringLiteral("PIC arm"), QStringLiteral("mm")),
                              numberField("copilotArm", QStringLiteral("SIC/TCM arm"), QStringLiteral("mm"))}));
    s->addWidget(mbEditorRow({noted(numberField("pilotBl", QStringLiteral("PIC lateral arm (BL)"), QStringLiteral("mm")), QStringLiteral("right +")),
                              noted(numberField("copilotBl", QStringLiteral("SIC/TCM lateral arm (BL)"), QStringLiteral("mm")), QStringLiteral("left −"))}));
    QList<MbRow> rows;
    // Each row is parsed by itself inside a small object, so one that cannot be read is left out
    // without taking the others along; an entry that is not an object is skipped too.
    if (const auto* v = in_.config.mb.if_contains("rows"); v && v->is_array())
        for (const Json& r : v->as_array())
            if (r.is_object())
                if (const auto def = MbDefinition::fromJson(JsonObject{{"rows", JsonArray{r}}}); def && !def->rows.isEmpty())
                    rows.append(def->rows.first());
    // Shared by the rows editor and the seat order; it writes the whole rows array anew, in the
    // order of the list it is given.
    const auto storeRows = [setKey = keySetter()](const QList<MbRow>& next) {
        JsonArray out;
        for (const MbRow& r : next) out.emplace_back(r.toJson());
        setKey(QStringLiteral("rows"), out);
    };
    s->addWidget(new CabinRowsEditor(rows, storeRows, id + QStringLiteral("/rows")));
    // Seat order is offered only where the configuration does not come from a type.
    if (!in_.typeName) s->addWidget(new CabinSeatOrder(rows, storeRows, id + QStringLiteral("/order")));
    s->addWidget(mbEditorRow({numberField("baggageFrontArm", QStringLiteral("Baggage front arm"), QStringLiteral("mm")),
                              numberField("baggageRearArm", QStringLiteral("Baggage rear arm"), QStringLiteral("mm")),
                              numberField("baggageMaxKg", QStringLiteral("Baggage max"), QStringLiteral("kg"))}));
    s->addWidget(mbEditorRow({numberField("floatsMass", QStringLiteral("Floats mass"), QStringLiteral("kg")),
                              numberField("floatsArm", QStringLiteral("Floats arm"), QStringLiteral("mm"))}));
    s->addWidget(mbEditorRow({numberField("liferaftsMass", QStringLiteral("Life rafts mass"), QStringLiteral("kg")),
                              numberField("liferaftsArm", QStringLiteral("Life rafts arm"), QStringLiteral("mm"))}));
    return s;
}

QWidget* MbConfigEditor::fuelSection()
{
    auto* s = section("fuel", QStringLiteral("Fuel"), QStringLiteral("local_gas_station"),
                      QStringLiteral("Arm %1 mm · %2 kg/h").arg(MbEdit::fmt(number("fuelArm")), MbEdit::fmt(number("fuelConsumptionKgH"))));
    s->addWidget(mbEditorRow({numberField("fuelArm", QStringLiteral("Fuel arm"), QStringLiteral("mm")),
                              numberField("fuelConsumptionKgH", QStringLiteral("Consumption"), QStringLiteral("kg/h")),
                              numberField("defaultTaxiFuel", QStringLiteral("Taxi fuel"), QStringLiteral("kg"))}));
    s->addWidget(new QLabel(QStringLiteral("Fuel arm by quantity (optional, RFM)")));
    // Two cells a point, fuel and arm. No check is given here: the envelope rules do not apply to
    // this table.
    s->addWidget(new PointTable({.columns = {QStringLiteral("Fuel (kg)"), QStringLiteral("Arm (mm)")},
                                 .points = pointsOf("fuelArmTable", 2),
                                 .changed = [setKey = keySetter()](const QList<JsonArray>& next) { setKey(QStringLiteral("fuelArmTable"), MbEdit::toJson(next)); },
                                 .addLabel = QStringLiteral("Add fuel point"), .key = in_.config.id + QStringLiteral("/fuelArmTable")}));
    return s;
}

// One line a note, empty lines left out.
AutoField* MbConfigEditor::notesField(const char* key, const QString& label) const
{
    // Only strings of an array are shown, one per line; anything else is passed over.
    QStringList lines;
    if (const auto* v = in_.config.mb.if_contains(key); v && v->is_array())
        for (const Json& e : v->as_array())
            if (e.is_string()) lines << toQString(e.as_string());
    const QString k = QString::fromLatin1(key);
    auto* f = new AutoField(
        lines.join(QLatin1Char('\n')),
        [setKey = keySetter(), k](const QString& text) {
            // The whole array is rebuilt from the text: "a", an empty line and " b " give a and b.
            // An empty text stores an empty array.
            JsonArray out;
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty()) out.emplace_back(toJsonString(line.trimmed()));
            setKey(k, out);
        },
        AutoFieldOptions{.label = label, .lines = 6});
    f->setObjectName(in_.config.id + QLatin1Char('/') + k);
    return f;
}

QWidget* MbConfigEditor::notesSection()
{
    auto* s = section("notes", QStringLiteral("Loadsheet notes"), QStringLiteral("notes"), QString());
    s->addWidget(notesField("notes", QStringLiteral("Notes printed on the loadsheet (one per line)")));
    s->addWidget(notesField("footnotes", QStringLiteral("Footnotes \"Note [n]\" (one per line)")));
    return s;
}

// The two columns the sections move into on wide pages; hidden until then.
void MbConfigEditor::buildColumns()
{
    // The columns are a child of the editor but in no layout yet; arrange adds them when it
    // switches to two. Sections align at the top, so the shorter column leaves its free space at
    // the bottom.
    columns_ = new QWidget(this);
    columns_->setObjectName(QStringLiteral("mb-columns"));
    auto* row = new QHBoxLayout(columns_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    for (const char* side : {"mb-column-left", "mb-column-right"}) {
        auto* column = new QWidget;
        column->setObjectName(QString::fromLatin1(side));
        auto* cl = new QVBoxLayout(column);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setAlignment(Qt::AlignTop);
        row->addWidget(column, 1, Qt::AlignTop);
    }
    columns_->hide();
}

void MbConfigEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rearranges only when the width crosses twoColumnWidth, as arrange itself changes the layout
    // and running it on every resize would repeat that work.
    const bool two = width() >= twoColumnWidth;
    if (two != twoColumns_) arrange(two);
}

// Moves the sections between the main layout and the two columns without building them anew, so
// text and handlers stay.
void MbConfigEditor::arrange(bool two)
{
    twoColumns_ = two;
    auto* main = qobject_cast<QVBoxLayout*>(layout());
    auto* left = columns_->findChild<QWidget*>(QStringLiteral("mb-column-left"));
    auto* right = columns_->findChild<QWidget*>(QStringLiteral("mb-column-right"));
    if (!main || !left || !right) return;
    // Where each widget sits is not tracked, so it is taken out of all three layouts; removeWidget
    // does nothing where it is absent. Taking all of them out first makes the sequence in order_
    // the order on screen again.
    for (QWidget* w : order_) {
        main->removeWidget(w);
        left->layout()->removeWidget(w);
        right->layout()->removeWidget(w);
    }
    main->removeWidget(columns_);
    for (QWidget* w : order_) {
        const QString name = w->objectName();
        // Basics and cabin go left; envelopes, fuel and notes go right. The notices lack the
        // section prefix and stay in the main layout at full width, above the columns.
        if (two && (name == u"mb-section-basics" || name == u"mb-section-cabin")) left->layout()->addWidget(w);
        else if (two && name.startsWith(u"mb-section-")) right->layout()->addWidget(w);
        else main->addWidget(w);
    }
    // Added after the notices, so it stands below them; in one column it stays out of the layout
    // and hidden.
    if (two) main->addWidget(columns_);
    columns_->setVisible(two);
}
