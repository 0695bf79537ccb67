/*
 * Translates between document or series ids and one scope string, and keeps the table of window
 * kinds with a set of those that have content. What scope writes, documentID and seriesID read
 * back, so the prefixes and the '|' separator must stay the same on both sides. The table is fixed
 * once built, while the content set can change at run time.
 */
#include "services/windows/WindowScenes.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace mirefell {

namespace {

const QString documentPrefix = QStringLiteral("document:");
const QString seriesPrefix = QStringLiteral("series:");

std::optional<QString> partValue(const QString& text, const QString& prefix)
{
    // The first piece with the prefix wins: "document:A|series:B" gives B for the series prefix.
    // An id must hold no '|', or it would be cut there.
    for (const QString& piece : text.split(u'|', Qt::SkipEmptyParts)) {
        if (piece.startsWith(prefix))
            return piece.mid(prefix.size());
    }
    return std::nullopt;
}

} // namespace

QString MirefellWindowScope::scope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId)
{
    QStringList parts;
    if (documentId)
        parts << documentPrefix + *documentId;
    if (seriesId)
        parts << seriesPrefix + *seriesId;
    return parts.isEmpty() ? allDocuments : parts.join(u'|');
}

std::optional<QString> MirefellWindowScope::documentID(const std::optional<QString>& scope)
{
    if (!scope || *scope == allDocuments)
        return std::nullopt;
    // Text with neither separator nor prefix counts as a bare document id: "A" gives A here, while
    // seriesID gives nothing for it.
    if (!scope->contains(u'|') && !scope->startsWith(documentPrefix) && !scope->startsWith(seriesPrefix))
        return *scope;
    return partValue(*scope, documentPrefix);
}

std::optional<QString> MirefellWindowScope::seriesID(const std::optional<QString>& scope)
{
    if (!scope || *scope == allDocuments)
        return std::nullopt;
    return partValue(*scope, seriesPrefix);
}

const std::vector<WindowScene>& WindowScenes::all()
{
    using V = WindowScene::Value;
    using P = WindowScene::Placement;
    // Built on the first call, so the titles keep the language in force then. The pointers that
    // find returns lead into this vector and stay valid because it is static and const.
    static const std::vector<WindowScene> scenes{
        {aiChat, QObject::tr("AI Assistant"), V::none, {}, QSize(420, 700), P::trailingEdge},
        {document, QObject::tr("Document"), V::documentId, {}, QSize(1080, 760), P::centre},
        {profiles, QObject::tr("Characters"), V::scope, MirefellWindowScope::allDocuments, QSize(800, 600), P::centre},
        {timeline, QObject::tr("Timeline"), V::scope, MirefellWindowScope::allDocuments, QSize(900, 600), P::centre},
        {relationships, QObject::tr("Relationships"), V::scope, MirefellWindowScope::allDocuments, QSize(1000, 700),
         P::centre},
        {worldbuilding, QObject::tr("Worldbuilding"), V::scope, MirefellWindowScope::allDocuments, QSize(1000, 700),
         P::centre},
        {storyStructure, QObject::tr("Story Structure"), V::documentId, {}, QSize(760, 620), P::centre},
    };
    return scenes;
}

const WindowScene* WindowScenes::find(const QString& id)
{
    for (const WindowScene& scene : all()) {
        if (scene.id == id)
            return &scene;
    }
    return nullptr;
}

namespace {
QSet<QString>& scenesWithContent()
{
    // Only the document scene starts with content; another counts once setHasContent adds its id.
    static QSet<QString> scenes{WindowScenes::document};
    return scenes;
}
} // namespace

bool WindowScenes::hasContent(const QString& id)
{
    return scenesWithContent().contains(id);
}

void WindowScenes::setHasContent(const QString& id, bool has)
{
    if (has)
        scenesWithContent().insert(id);
    else
        scenesWithContent().remove(id);
}

} // namespace mirefell
