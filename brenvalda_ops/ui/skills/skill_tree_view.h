#pragma once

// One person's skills as a radial tree that can be zoomed and panned: the person in the
// centre, branches and courses on rings, links lit where the person holds something, arrows
// where a higher skill covers a lower one. A tap on a branch opens or closes it; a tap on a
// course hands it to the host.

#include "model/person.h"
#include "skills/skills.h"
#include "ui/skills/radial_layout.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class ZoomPanController;
class ZoomPanView;

enum class SkillKind { licence, medical, rank, rating };

// The outline of the kind inside the rectangle, starting at the top middle, clockwise.
QPainterPath skillKindOutline(SkillKind kind, const QRectF& rect);
// The share of a course's ring that is drawn: the part of the valid period left, never less
// than a sliver while the course is held; nothing when it is not held or has expired.
double skillRingShare(SkillStatus status, const std::optional<SkillHolding>& holding, const QString& date);

class SkillTreeView : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const SkillNode&)>;
    SkillTreeView(Repo& repo, SkillTree tree, QString personId, QString date, Open onOpen, QWidget* parent = nullptr);

    // Fits the tree into the view again; nothing before the first layout.
    void recenter();
    void toggle(const QString& id);
    const QSet<QString>& expanded() const { return expanded_; }
    // The tree drawn: the visible nodes only.
    SkillTree shown() const;
    SkillKind kindOf(const SkillNode& node) const;
    ZoomPanController* controller() const { return controller_; }
    // The item of a placed node ("skill-" + id), nullptr when it is not drawn.
    QWidget* item(const QString& id) const;
    const RadialLayout& radialLayout() const { return *layout_; }
    // Gives a new tree, person or date while keeping the expanded set and the camera.
    void setData(SkillTree tree, QString personId, QString date);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void fitIfNeeded();
    void fit(const QSizeF& viewport, const QSizeF& content);

    Repo& repo_;
    SkillTree tree_;
    QString personId_;
    QString date_;
    Open onOpen_;
    QSet<QString> expanded_{QStringLiteral("extensions")};
    ZoomPanController* controller_;
    ZoomPanView* view_ = nullptr;
    std::optional<RadialLayout> layout_;
    std::optional<QSizeF> lastViewport_;
    QString lastKey_;
    bool rebuilding_ = false;
};
