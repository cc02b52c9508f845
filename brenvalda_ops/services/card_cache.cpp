/*
 * One request answers for both cards, and its status goes through the public setters, which emit
 * changed() even when the values stay the same.
 */
#include "services/card_cache.h"

#include "model/json_members.h"
#include "services/api_client.h"

#include <QPointer>

#include <QCoroTask>

void CardCache::ensure(const std::shared_ptr<ApiClient>& client)
{
    if (!client || (idCard_ && healthCard_) || asking_) return;
    asking_ = true;
    // Client and guarded pointer are parameters, not captures: the coroutine keeps its own copies
    // once this temporary lambda is gone, and self turns null if the cache is destroyed meanwhile.
    [](QPointer<CardCache> self, std::shared_ptr<ApiClient> c) -> QCoro::Task<> {
        std::optional<JsonObject> status;
        try {
            status = co_await c->getJson(QStringLiteral("/api/id-card/me"));
        } catch (...) {
        }
        if (!self) co_return;
        self->asking_ = false;
        if (!status) co_return;
        self->setIdCard(*status);
        self->setHealthCard(*status);
    }(QPointer<CardCache>(this), client);
}

void CardCache::setIdCard(const JsonObject& status)
{
    idCard_ = JsonMembers::flag(status, "front") && JsonMembers::flag(status, "rear");
    Q_EMIT changed();
}

void CardCache::setHealthCard(const JsonObject& status)
{
    taxCodeRead_ = JsonMembers::string(status, "taxCodeRead").value_or(QString());
    healthCard_ = JsonMembers::flag(status, "health");
    Q_EMIT changed();
}
