#pragma once

// Small record helpers the story services share: a fetch that throws on a store failure (for
// loops that gather from several record kinds and give up as a whole), and the series id of a
// record that may belong to a series.

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"

#include <optional>
#include <vector>

namespace mirefell::story::detail {

struct StoreFailure {
    store::StoreError error;
};

template <class T>
std::vector<T*> fetchOrThrow(store::ModelContext& context)
{
    auto result = context.fetch<T>();
    if (!result)
        throw StoreFailure{result.error()};
    return std::move(*result);
}

template <class T>
std::optional<QString> seriesIdOf(const T& record)
{
    const WritingSeries* series = record.series();
    return series ? std::optional<QString>(series->id()) : std::nullopt;
}

} // namespace mirefell::story::detail
