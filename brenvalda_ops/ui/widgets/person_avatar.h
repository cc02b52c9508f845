#pragma once

// The round avatar of a person: the stored photo (field "photo") when there is one, else the
// initials on a colour chosen by gender; without a person, the initials of a given name.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;
class Repo;
class SyncRecord;

class PersonAvatar : public QWidget {
    Q_OBJECT
public:
    // size is the diameter in logical pixels.
    PersonAvatar(Repo& repo, const SyncRecord* person, int size, const QString& name = {}, QWidget* parent = nullptr);
    // For callers that think in radius.
    static PersonAvatar* withRadius(Repo& repo, const SyncRecord* person, int radius, QWidget* parent = nullptr)
    {
        return new PersonAvatar(repo, person, 2 * radius, {}, parent);
    }

    QString initials() const { return initials_; }
    QColor colour() const { return colour_; }
    bool showsPhoto() const { return !photo_.isNull(); }

    // Up to two letters: first and last name, else the first two words of the name.
    static QString initialsOf(const QString& firstName, const QString& lastName, const QString& name = {});
    // "male", "female" or anything else.
    static QColor colourFor(const std::optional<QString>& gender);
    // The round avatar drawn into a box: the photo when given, else the initials on the colour.
    static void paint(QPainter& painter, const QRectF& box, const QString& initials, const QColor& colour, const QImage& photo = {});

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    QString initials_;
    QColor colour_;
    QImage photo_;
};
