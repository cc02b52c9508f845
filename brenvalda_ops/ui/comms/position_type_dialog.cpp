/*
 * Turns free text into a ChatPosition. Each edit of the coordinates field runs parse(), which
 * refills recognised_, the status line and the state of the Use button. Use copies the recognised
 * point and the trimmed label into result_, notes the coordinates in the search history and
 * accepts. Cancel rejects without touching result_, so an empty result means that nothing was
 * chosen.
 */
#include "ui/comms/position_type_dialog.h"

#include "planning/geo_formats.h"
#include "services/repo.h"
#include "ui/shared/map/place_search.h"
#include "ui/theme/display_theme.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PositionTypeDialog::PositionTypeDialog(Repo& repo, QWidget* parent) : QDialog(parent), repo_(repo)
{
    setObjectName(QStringLiteral("position-type-dialog"));
    setWindowTitle(QStringLiteral("Type coordinates"));
    setFixedWidth(420);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Coordinates"), this));
    coordinates_ = new QLineEdit(this);
    coordinates_->setObjectName(QStringLiteral("position-type-coordinates"));
    coordinates_->setPlaceholderText(QStringLiteral("45.4642, 9.1900  or  32T 514852 5034537"));
    v->addWidget(coordinates_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("position-type-status"));
    status_->setWordWrap(true);
    v->addWidget(status_);
    v->addWidget(new QLabel(QStringLiteral("What is there? (optional)"), this));
    label_ = new QLineEdit(this);
    label_->setObjectName(QStringLiteral("position-type-label"));
    v->addWidget(label_);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("position-type-cancel"));
    use_ = buttons->addButton(QStringLiteral("Use"), QDialogButtonBox::AcceptRole);
    use_->setObjectName(QStringLiteral("position-type-use"));
    v->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(use_, &QPushButton::clicked, this, [this] {
        // The button is disabled while nothing is recognised; this check also keeps the
        // dereferences below valid if the handler runs anyway.
        if (!recognised_) return;
        ChatPosition p;
        p.lat = recognised_->lat;
        p.lon = recognised_->lon;
        p.label = label_->text().trimmed();
        // Typed coordinates are offered again by the map's search.
        SearchHistory::noteCoordinates(repo_, QStringLiteral("chat position"), p.lat, p.lon, repo_.wallMillis());
        // Set before accept(), because code that reacts to the closing dialog may read result() at
        // once.
        result_ = p;
        accept();
    });
    connect(coordinates_, &QLineEdit::textChanged, this, &PositionTypeDialog::parse);
    coordinates_->setFocus();
    // Setting up the signal does not run parse(), so this call gives the empty field its hint and
    // disables Use from the start.
    parse();
}

void PositionTypeDialog::parse()
{
    // Replaced on every edit, also by nothing: a valid point that is then edited into unreadable
    // text is dropped and cannot be used by mistake.
    recognised_ = GeoFormats::parse(coordinates_->text());
    const ColorScheme& s = displayThemeOf(this).scheme;
    if (recognised_) {
        status_->setText(QStringLiteral("Recognised: ") + GeoFormats::format(*recognised_, GeoFormat::dms));
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(this).look.ok.name()));
    } else {
        status_->setText(coordinates_->text().trimmed().isEmpty() ? QStringLiteral("Any system: decimal, DMS, aviation, UTM, MGRS, Gauss-Boaga")
                                                                 : QStringLiteral("Not recognised yet"));
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    }
    use_->setEnabled(recognised_.has_value());
}
