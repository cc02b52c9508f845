#pragma once

// A person's profile picture: the camera button on the avatar with its menu, choosing and
// cropping a new picture, cropping the stored one again and removing it. The cropped picture
// and the uncropped one it was cut from are stored as blobs; the three photo fields of the
// user record are always written together.

#include "model/field_changes.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Person;
class QToolButton;
class Repo;

namespace ProfilePhoto {

// "photo" = the cropped id, "photoOriginal" = the source's id, "photoOriginalFor" = the cropped
// id again (the source belongs to the photo only while that holds).
FieldChanges cropped(const QString& croppedId, const QString& sourceId);
// The uncropped source of the current photo, else the photo itself; none without a photo.
std::optional<QString> cropSource(const Person& person);

// Picks, crops and stores a new picture for the person.
QCoro::Task<> change(QWidget* context, Repo& repo, QString userId);
// Crops the stored picture again, from its uncropped source when there is one.
QCoro::Task<> recrop(QWidget* context, Repo& repo, QString userId);

struct MenuOptions {
    // "Replace picture" for "New picture", and "Remove picture" (a people manager's menu on
    // the person page).
    bool forOthers = false;
};

// The small camera button "Profile picture"; pressing it opens the menu, pressing it again
// closes it.
QToolButton* menuButton(Repo& repo, const Person& person, MenuOptions options = {});

// The avatar of that diameter with the camera button pinned to its bottom-right corner.
QWidget* avatarWithMenu(Repo& repo, const Person& person, int size, MenuOptions options = {});

} // namespace ProfilePhoto
