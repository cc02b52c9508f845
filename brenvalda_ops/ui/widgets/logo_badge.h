#pragma once

#include "model/sync_record.h"
#include "ui/widgets/base_logo.h"

#include <QWidget>

class Repo;

// The logo on a surface plate 4 px wider on every side, with a soft shadow.
class LogoBadge : public QWidget {
    Q_OBJECT
public:
    LogoBadge(Repo& repo, const SyncRecord& base, int size, QWidget* parent = nullptr);
    BaseLogo* logo() const { return logo_; }

private:
    BaseLogo* logo_;
};
