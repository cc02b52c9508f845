#pragma once

// The page on which a base manager configures one activity in place: its base, category,
// names and folders, shift times, shifts and crew, duty tasks, required documents, fuel plan,
// preset equipment, LIDs, crew alarm texts and checklist items, and its removal. Every control
// writes its own field as soon as it changes; the sections start closed and stay as the user
// left them while the program runs.

#include "ui/admin/admin_edit_page.h"

class ActivityEditor : public AdminEditPage {
    Q_OBJECT
public:
    ActivityEditor(Repo& repo, const QString& activityId, QWidget* parent = nullptr);
};
