/*
 * Builds a read-only summary of a course from its stored blueprint, once, in the constructor. An
 * empty blueprint leaves a hidden widget without children; otherwise a framed card gets one row
 * for each filled-in part that suits the mode, then a button for each file. Nothing here follows
 * later changes, so a changed course needs a new card.
 */
#include "ui/courses/course_info_card.h"

#include "services/repo.h"
#include "skills/skills.h"
#include "ui/courses/courses_parts.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CourseInfoCard::CourseInfoCard(Repo& repo, QString courseId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("course-info"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo, courseId);
    if (b.isEmpty()) {
        setVisible(false);
        outer->setContentsMargins(0, 0, 0, 0);
        return;
    }
    auto* card = CoursesParts::frame(QStringLiteral("course-info-card"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(12, 12, 12, 12);
    auto* heading = new QLabel(QStringLiteral("About this course"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(heading);
    // Captures the layout by reference, so it must not be used beyond the constructor. The text is
    // trimmed here because the callers below only test whether anything is left after trimming.
    const auto line = [&](const QString& icon, const QString& text, const QString& key) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconLabel(icon, 18), 0, Qt::AlignTop);
        auto* t = new QLabel(text.trimmed());
        t->setObjectName(key);
        t->setWordWrap(true);
        t->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(t, 1);
        l->addSpacing(6);
        l->addLayout(row);
    };
    // This row has no condition, so a visible card holds at least the mode.
    QString mode = label(b.mode);
    if (b.minutes) mode += QStringLiteral(" · ") + b.durationLabel();
    line(QStringLiteral("school"), mode, QStringLiteral("course-info-mode"));
    if (!b.description.trimmed().isEmpty()) line(QStringLiteral("notes"), b.description, QStringLiteral("course-info-description"));
    // Same rule as in the editor: mixed gets place and online details. A location left from an
    // earlier mode stays out of an online course's card.
    const bool place = b.mode == CourseMode::inPerson || b.mode == CourseMode::mixed;
    if (place && !b.location.trimmed().isEmpty()) line(QStringLiteral("place"), b.location, QStringLiteral("course-info-location"));
    if (b.mode != CourseMode::inPerson && !b.link.trimmed().isEmpty()) line(QStringLiteral("link"), b.link, QStringLiteral("course-info-link"));
    if (b.mode != CourseMode::inPerson && !b.instructions.trimmed().isEmpty())
        line(QStringLiteral("login"), b.instructions, QStringLiteral("course-info-instructions"));
    for (const SkillFile& f : b.files) {
        auto* open = new QPushButton(materialIcon(f.pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("image")),
                                     f.name.isEmpty() ? QStringLiteral("File") : f.name);
        open->setObjectName(QStringLiteral("course-info-file"));
        open->setFlat(true);
        // The file is copied because the blueprint is local to the constructor. The repo is held
        // by reference and must outlive the card.
        connect(open, &QPushButton::clicked, this, [this, &repo, f] { openSkillFile(this, repo, f); });
        l->addWidget(open);
    }
    outer->addWidget(card);
}
