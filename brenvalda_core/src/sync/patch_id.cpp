/*
 * Derives a patch id from a hash over the record's content, tests ids for their allowed
 * characters, and draws random device ids.
 */
#include "sync/patch_id.h"

#include "model/hlc.h"
#include "util/json.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace PatchId {

QString of(const SyncRecord& patch)
{
    // Every part ends with a 0 byte, so that no two contents give one byte sequence.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QByteArray& part) {
        hash.addData(part);
        hash.addData(QByteArrayView("\0", 1));
    };
    add(patch.id.toUtf8());
    add(patch.type.toUtf8());
    std::vector<FieldMap::const_iterator> fields;
    fields.reserve(patch.fields().size());
    for (auto it = patch.fields().begin(); it != patch.fields().end(); ++it) fields.push_back(it);
    // The hash depends on the order in which parts are added, so the fields go in by key, whatever
    // order the record holds them in. Sorting iterators leaves the record untouched.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a->key < b->key; });
    for (const FieldMap::const_iterator& entry : fields) {
        add(entry->key.toUtf8());
        add(entry->value.t.toUtf8());
        // The "b" in front tells an author "-" (added as "b-") from no author (added as "-").
        add(entry->value.b ? "b" + entry->value.b->toUtf8() : QByteArray("-"));
        add(QByteArray::fromStdString(JsonText::serializeStd(entry->value.v)));
    }
    // Half of the 32 hash bytes, as two digits each.
    return QString::fromLatin1(hash.result().left(16).toHex());
}

bool isValid(QStringView id)
{
    if (id.isEmpty() || id.size() > maxLength) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '_';
    });
}

QString newDeviceId() { return newNodeId() + newNodeId(); }

} // namespace PatchId
