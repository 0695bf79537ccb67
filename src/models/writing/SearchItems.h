#pragma once

// The seven kinds of search-palette hit. Every field is set at creation and read-only after;
// fields fixed for a kind (its icon, category, absent navigation key) are not arguments.

#include "models/writing/SearchableItem.h"

#include <functional>

namespace mirefell {

namespace detail {
// The fields every hit of a stored record carries.
class RecordSearchHit : public SearchableItem {
public:
    QString id() const override { return m_id; }
    QString title() const override { return m_title; }
    QString subtitle() const override { return m_subtitle; }
    std::optional<QString> documentId() const override { return m_documentId; }
    std::optional<QString> documentName() const override { return m_documentName; }
    std::optional<QString> navigationId() const override { return std::nullopt; }

protected:
    RecordSearchHit(QString id, QString title, QString subtitle, std::optional<QString> documentId,
                    std::optional<QString> documentName)
        : m_id(std::move(id)), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
          m_documentId(std::move(documentId)), m_documentName(std::move(documentName))
    {
    }

private:
    QString m_id;
    QString m_title;
    QString m_subtitle;
    std::optional<QString> m_documentId;
    std::optional<QString> m_documentName;
};
} // namespace detail

// A character profile: its name over its type.
class CharacterSearchItem final : public detail::RecordSearchHit {
public:
    CharacterSearchItem(const QString& name, const QString& type, const QString& id,
                        const std::optional<QString>& documentId, const std::optional<QString>& documentName)
        : RecordSearchHit(id, name, type, documentId, documentName), m_characterType(type)
    {
    }
    QString characterType() const { return m_characterType; }
    QString icon() const override { return QStringLiteral("person.fill"); }
    SearchCategory category() const override { return SearchCategory::characters; }

private:
    QString m_characterType;
};

// A timeline event: its name over its date.
class EventSearchItem final : public detail::RecordSearchHit {
public:
    EventSearchItem(const QString& name, const QString& date, const QString& id,
                    const std::optional<QString>& documentId, const std::optional<QString>& documentName)
        : RecordSearchHit(id, name, date, documentId, documentName), m_date(date)
    {
    }
    QString date() const { return m_date; }
    QString icon() const override { return QStringLiteral("calendar.circle.fill"); }
    SearchCategory category() const override { return SearchCategory::timeline; }

private:
    QString m_date;
};

// A worldbuilding record: its name over its kind, with the kind's own icon.
class WorldbuildingSearchItem final : public detail::RecordSearchHit {
public:
    WorldbuildingSearchItem(const QString& name, const QString& type, const QString& icon, const QString& id,
                            const std::optional<QString>& documentId, const std::optional<QString>& documentName)
        : RecordSearchHit(id, name, type, documentId, documentName), m_type(type), m_icon(icon)
    {
    }
    QString type() const { return m_type; }
    QString icon() const override { return m_icon; }
    SearchCategory category() const override { return SearchCategory::worldbuilding; }

private:
    QString m_type;
    QString m_icon;
};

// A chapter: its title over "<part> • Chapter <number>".
class ChapterSearchItem final : public detail::RecordSearchHit {
public:
    ChapterSearchItem(const QString& title, const QString& partName, qint64 chapterNumber, const QString& id,
                      const std::optional<QString>& documentId, const std::optional<QString>& documentName);
    QString icon() const override { return QStringLiteral("book.fill"); }
    SearchCategory category() const override { return SearchCategory::chapters; }
};

// A scene: its summary ("(No summary)" when empty) over "<chapter> • <scene type>".
class SceneSearchItem final : public detail::RecordSearchHit {
public:
    SceneSearchItem(const QString& summary, const QString& chapterTitle, const QString& sceneType, const QString& id,
                    const std::optional<QString>& documentId, const std::optional<QString>& documentName);
    QString icon() const override { return QStringLiteral("film.fill"); }
    SearchCategory category() const override { return SearchCategory::scenes; }
};

// A document or manuscript of the library; it is its own document.
class DocumentSearchItem final : public detail::RecordSearchHit {
public:
    DocumentSearchItem(const QString& title, const QString& status, const QString& id, const QString& type)
        : RecordSearchHit(id, title, status, id, title), m_documentType(type)
    {
    }
    // "writingdoc" for a standalone document, "manuscript" for a book.
    QString documentType() const { return m_documentType; }
    QString icon() const override { return QStringLiteral("doc.fill"); }
    SearchCategory category() const override { return SearchCategory::documents; }

private:
    QString m_documentType;
};

// A command of the palette. Each gets a new id, so two commands made alike are distinct hits;
// choosing one is carried out through its navigation key.
class CommandSearchItem final : public SearchableItem {
public:
    CommandSearchItem(const QString& title, const QString& subtitle, const QString& icon,
                      std::function<void()> action, const std::optional<QString>& navigationId);

    QString id() const override { return m_id; }
    QString title() const override { return m_title; }
    QString subtitle() const override { return m_subtitle; }
    QString icon() const override { return m_icon; }
    SearchCategory category() const override { return SearchCategory::commands; }
    const std::function<void()>& action() const { return m_action; }
    std::optional<QString> documentId() const override { return std::nullopt; }
    std::optional<QString> documentName() const override { return std::nullopt; }
    std::optional<QString> navigationId() const override { return m_navigationId; }

private:
    QString m_id;
    QString m_title;
    QString m_subtitle;
    QString m_icon;
    std::function<void()> m_action;
    std::optional<QString> m_navigationId;
};

} // namespace mirefell
