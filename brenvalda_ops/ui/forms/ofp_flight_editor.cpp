/*
 * Splits the header fields of a flight plan into read-only tiles and inputs and lays them out.
 * build() throws the whole content away and makes it again from fields_, the form context and two
 * entries of the state map: "filled", the keys that had a value, and "editAll", whether those are
 * open for editing. The two text buttons change that map and call build() again. The keys in
 * ofeSpecial take no part in the split and come last, as the rules switch and a closing row.
 */
#include "ui/forms/ofp_flight_editor.h"

#include "forms/form_catalog.h"
#include "services/repo.h"
#include "ui/forms/field_widget.h"
#include "ui/forms/ofp_info_tile.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// build() looks these keys up one by one and places them itself, so they must stay out of the
// tiles, the inputs and the "filled" list.
const QSet<QString> ofeSpecial{QStringLiteral("vfr"), QStringLiteral("ifr"), QStringLiteral("alt"), QStringLiteral("mea")};

// A key without an entry gets the notes icon, so a new field can be drawn without a change here.
QString ofeIcon(const QString& key)
{
    static const QHash<QString, QString> icons{{QStringLiteral("date"), QStringLiteral("event")},
                                               {QStringLiteral("acType"), QStringLiteral("flight")},
                                               {QStringLiteral("regMarks"), QStringLiteral("sell")},
                                               {QStringLiteral("lid"), QStringLiteral("confirmation_number")},
                                               {QStringLiteral("operation"), QStringLiteral("work")},
                                               {QStringLiteral("commander"), QStringLiteral("person")},
                                               {QStringLiteral("copilot"), QStringLiteral("person_outline")}};
    return icons.value(key, QStringLiteral("notes"));
}

// Items n to a row, n chosen by the width (from 900, from 600, below), 12 between items.
class OfeGrid : public QWidget {
public:
    OfeGrid(QList<QWidget*> items, std::array<int, 3> columns, int rowGap, QWidget* parent)
        : QWidget(parent), items_(std::move(items)), columns_(columns)
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(12);
        grid_->setVerticalSpacing(rowGap);
        for (QWidget* w : items_) w->setParent(this);
        // The widget has not been given its width yet. The widest arrangement is laid first, and a
        // resize event corrects it when the width calls for fewer columns.
        place(columns_[0]);
    }
    int columns() const { return n_; }
    // The counts are listed widest first: with {4, 3, 2} a width of 900 gives 4, 899 gives 3 and
    // 599 gives 2.
    static int columnsFor(int width, const std::array<int, 3>& c) { return width >= 900 ? c[0] : width >= 600 ? c[1] : c[2]; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        const int n = columnsFor(width(), columns_);
        if (n != n_) place(n);
    }

private:
    void place(int n)
    {
        n_ = n;
        for (QWidget* w : items_) grid_->removeWidget(w);
        // Going from 4 columns to 2 has to take the stretch off columns 2 and 3, or the empty
        // columns would keep their share of the width. The loop covers four columns, so a larger
        // count needs a higher bound here.
        for (int i = 0; i < 4; ++i) grid_->setColumnStretch(i, i < n ? 1 : 0);
        // Items run row by row: with n = 3, item 4 lands in row 1, column 1.
        for (int i = 0; i < items_.size(); ++i) grid_->addWidget(items_[i], i / n, i % n);
        setProperty("columns", n);
    }
    QList<QWidget*> items_;
    std::array<int, 3> columns_;
    int n_ = 0;
    QGridLayout* grid_;
};

QPushButton* ofeTextButton(const QString& icon, const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(materialIcon(icon), text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    return b;
}

} // namespace

// A map handed in is kept as a pointer and written from the button handlers, so it must outlive
// this widget. Without one, ownState_ serves and the choices last as long as the widget. ownState_
// is declared after state_, so the initialiser may take its address but not use it.
OfpFlightEditor::OfpFlightEditor(Repo& repo, const FormContext& ctx, const QList<FieldDef>& fields, QVariantMap* state, QWidget* parent)
    : QWidget(parent), repo_(repo), ctx_(ctx), fields_(fields), state_(state ? state : &ownState_)
{
    setObjectName(QStringLiteral("ofp-flight-editor"));
    // The list is taken once per map. A field typed into later is not on it and stays an input
    // when the section is built again, until Done takes a new list.
    if (!state_->contains(QStringLiteral("filled"))) {
        QStringList filled;
        for (const FieldDef& f : fields_)
            if (!ofeSpecial.contains(f.key) && f.kind != FieldKind::info && !ctx_.text(f.key).trimmed().isEmpty()) filled << f.key;
        state_->insert(QStringLiteral("filled"), filled);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
}

void OfpFlightEditor::build()
{
    // build() also runs from the click of a button inside content_, so the old content may only go
    // once that handler has returned.
    if (content_) content_->deleteLater();
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    QWidget* const host = content_;
    const bool editAll = state_->value(QStringLiteral("editAll")).toBool();
    const QStringList filled = state_->value(QStringLiteral("filled")).toStringList();
    QList<FieldDef> tiles, inputs;
    bool filledEditable = false;
    for (const FieldDef& f : fields_) {
        if (ofeSpecial.contains(f.key)) continue;
        const bool editable = f.kind != FieldKind::info;
        if (editable && filled.contains(f.key)) filledEditable = true;
        // A filled field is a tile only while it still has a value: one emptied since the list was
        // taken turns into an input even without editAll. Info fields are tiles in both modes.
        const bool tile = !editable || (!editAll && filled.contains(f.key) && !ctx_.text(f.key).trimmed().isEmpty());
        if (tile) tiles << f;
        else if (editable) inputs << f;
    }
    if (!tiles.isEmpty()) addTiles(l, host, tiles, filledEditable);
    if (!inputs.isEmpty()) {
        QList<QWidget*> items;
        for (const FieldDef& f : inputs) items << fieldWidget(repo_, ctx_, f, false);
        auto* grid = new OfeGrid(items, {3, 2, 1}, 0, host);
        grid->setObjectName(QStringLiteral("ofp-inputs"));
        l->addWidget(grid);
    }
    if (editAll) addDoneButton(l, host);
    QList<QWidget*> last;
    const auto vfr = fieldByKey(QStringLiteral("vfr"));
    const auto ifr = fieldByKey(QStringLiteral("ifr"));
    // The switch writes both fields at once, so it needs both; with only one of them in the form
    // neither is shown.
    if (vfr && ifr) l->addWidget(rulesSwitch(host, *vfr, *ifr));
    for (const char* key : {"alt", "mea"})
        if (const auto f = fieldByKey(QString::fromLatin1(key))) last << fieldWidget(repo_, ctx_, *f, false);
    if (!last.isEmpty()) {
        auto* grid = new OfeGrid(last, {3, 3, 1}, 0, host);
        grid->setObjectName(QStringLiteral("ofp-last"));
        l->addWidget(grid);
    }
}

std::optional<FieldDef> OfpFlightEditor::fieldByKey(const QString& key) const
{
    for (const FieldDef& f : fields_)
        if (f.key == key) return f;
    return std::nullopt;
}

// The read-only and filled fields as tiles, with "Edit filled fields" when some can be edited.
void OfpFlightEditor::addTiles(QVBoxLayout* l, QWidget* host, const QList<FieldDef>& tiles, bool filledEditable)
{
    QVariantMap* state = state_;
    QList<QWidget*> items;
    for (const FieldDef& f : tiles) items << new OfpInfoTile(ctx_, f, ofeIcon(f.key));
    auto* grid = new OfeGrid(items, {4, 3, 2}, 8, host);
    grid->setObjectName(QStringLiteral("ofp-tiles"));
    l->addWidget(grid);
    if (filledEditable) {
        auto* edit = ofeTextButton(QStringLiteral("edit"), QStringLiteral("Edit filled fields"), QStringLiteral("ofp-edit-filled"), host);
        connect(edit, &QPushButton::clicked, this, [this, state] {
            state->insert(QStringLiteral("editAll"), true);
            build();
        });
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(edit);
        l->addLayout(row);
    } else {
        l->addSpacing(12);
    }
}

void OfpFlightEditor::addDoneButton(QVBoxLayout* l, QWidget* host)
{
    QVariantMap* state = state_;
    auto* done = ofeTextButton(QStringLiteral("check"), QStringLiteral("Done"), QStringLiteral("ofp-edit-done"), host);
    connect(done, &QPushButton::clicked, this, [this, state] {
        // Typed values reach the store before the page builds again: read them there.
        if (auto now = formContext(ctx_.lookup(), ctx_.formId(), ctx_.now())) ctx_ = *now;
        // When no new context could be made, ctx_ keeps its earlier values and the list is taken
        // from those.
        const FormContext& c = ctx_;
        QStringList filled;
        for (const FieldDef& f : fields_)
            if (!ofeSpecial.contains(f.key) && f.kind != FieldKind::info && !c.text(f.key).trimmed().isEmpty()) filled << f.key;
        // Fields typed since the last list join it here and become tiles; a field emptied
        // meanwhile drops out and stays an input.
        state->insert(QStringLiteral("filled"), filled);
        state->insert(QStringLiteral("editAll"), false);
        build();
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(done);
    l->addLayout(row);
}

// VFR or IFR as two segments; a choice writes both fields.
QWidget* OfpFlightEditor::rulesSwitch(QWidget* host, const FieldDef& vfr, const FieldDef& ifr)
{
    auto* rules = new QWidget(host);
    rules->setObjectName(QStringLiteral("ofp-rules"));
    auto* rl = new QHBoxLayout(rules);
    rl->setContentsMargins(0, 6, 0, 6);
    rl->setSpacing(0);
    auto* group = new QButtonGroup(rules);
    // Only ifr decides which segment is down, so VFR is shown whenever ifr is not checked.
    const bool isIfr = ctx_.checked(QStringLiteral("ifr"));
    const QList<std::tuple<QString, QString, bool>> segments{{QStringLiteral("VFR"), QStringLiteral("light_mode"), false},
                                                             {QStringLiteral("IFR"), QStringLiteral("cloud"), true}};
    for (const auto& [text, icon, value] : segments) {
        auto* b = new QPushButton(materialIcon(icon), text, rules);
        b->setObjectName(QStringLiteral("ofp-rules/") + text.toLower());
        b->setCheckable(true);
        b->setChecked(value == isIfr);
        group->addButton(b);
        Repo& repo = repo_;
        const FormContext ctx = ctx_;
        const QString vfrKey = vfr.recordKey(), ifrKey = ifr.recordKey();
        const bool choice = value;
        // Choosing IFR writes vfr null and ifr true, choosing VFR writes vfr null and ifr false.
        // The handler holds copies of the context and the keys because vfr and ifr refer to locals
        // of build().
        connect(b, &QPushButton::clicked, b, [&repo, ctx, vfrKey, ifrKey, choice] { writeFields(repo, ctx, {{vfrKey, nullptr}, {ifrKey, choice}}); });
        rl->addWidget(b, 1);
    }
    return rules;
}
