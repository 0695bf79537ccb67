#pragma once
// Where the main window goes: a book's workspace or a series (each by id), or one of its fixed
// screens. Carried as the value of "destination" in a "navigateTo" command.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace mirefell {

struct NavigationDestination {
    enum class Kind { manuscriptWorkspace, series, home, library, insights, profiles, timeline, relationships,
                      worldbuilding, settings };
    Kind kind = Kind::home;
    // The document id of a workspace, the series id of a series; empty for the other cases.
    QString id;

    static NavigationDestination manuscriptWorkspace(const QString& documentId)
    {
        return {Kind::manuscriptWorkspace, documentId};
    }
    static NavigationDestination series(const QString& seriesId) { return {Kind::series, seriesId}; }
    static NavigationDestination of(Kind kind) { return {kind, QString()}; }

    bool operator==(const NavigationDestination& other) const
    {
        return kind == other.kind && id == other.id;
    }

    QVariant toVariant() const;
    // The destination a "destination" value carries; none for anything else.
    static std::optional<NavigationDestination> fromVariant(const QVariant& value);
};

} // namespace mirefell

Q_DECLARE_METATYPE(mirefell::NavigationDestination)

inline QVariant mirefell::NavigationDestination::toVariant() const
{
    return QVariant::fromValue(*this);
}

inline std::optional<mirefell::NavigationDestination>
mirefell::NavigationDestination::fromVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<NavigationDestination>())
        return std::nullopt;
    return value.value<NavigationDestination>();
}
