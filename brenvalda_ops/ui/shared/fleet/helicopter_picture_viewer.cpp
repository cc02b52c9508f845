/*
 * Shows one helicopter's picture on a full page with zoom and a credit line. The page's content is
 * made by a builder function handed to RepoBuilder, which looks the helicopter up by its id and
 * puts the picture and credit into a scaffold. open() creates the viewer and pushes it as a page.
 */
#include "ui/shared/fleet/helicopter_picture_viewer.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/shared/fleet/helicopter_picture_credit.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

HelicopterPictureViewer::HelicopterPictureViewer(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("helicopter-picture-viewer"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    styleFromLook(this, [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QWidget#helicopter-picture-viewer, QWidget#picture-stage { background: %1; }"
                              " QWidget#helicopter-picture-viewer QLabel#page-title,"
                              " QWidget#helicopter-picture-viewer QToolButton { color: %2; }")
            .arg(cssColour(c.stage), cssColour(c.onStage));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The function holds the repo by reference and the id by value, so the repo must outlive this
    // widget. No helicopter is kept between calls.
    layout->addWidget(new RepoBuilder(repo, [&repo, helicopterId]() -> QWidget* {
        const auto heli = Lookups::helicopter(repo, helicopterId);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("picture-stage"));
        body->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // When the id is not found, the page keeps its stage but has no picture, no credit and an
        // empty title.
        if (heli) {
            // Sizes of 0 leave the picture to the layout, and contain shows all of it where cover
            // would crop.
            auto* picture = new HelicopterPicture(repo, *heli, {.width = 0, .height = 0, .fit = ImageFit::contain});
            picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // The stretch of 1 gives the spare height to the picture, while the credit takes just
            // what its text needs.
            column->addWidget(new ZoomPanImage(picture, 1, 6), 1);
            auto* credit = new HelicopterPictureCredit(*heli, withOpacity(ScreenColours::now().onStage, 0.7), body);
            credit->setContentsMargins(12, 12, 12, 12);
            column->addWidget(credit);
        }
        auto* scaffold = new PageScaffold(heli ? heli->label() : QString(), body);
        const ScreenColours& c = ScreenColours::now();
        // The title bar gets the stage colours directly, in a style sheet of its own.
        scaffold->titleBar()->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(cssColour(c.stage), cssColour(c.onStage)));
        return scaffold;
    }, this));
}

bool HelicopterPictureViewer::open(const QWidget* from, Repo& repo, const QString& helicopterId)
{
    return pushPage(from, new HelicopterPictureViewer(repo, helicopterId));
}
