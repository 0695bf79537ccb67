#pragma once
// The application's windows ("scenes"): their ids, titles and default sizes, and the scope text
// that tells a story-bible tool window which records to show.

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

// The scope a tool window is opened with, as text: "__all_documents__", or "document:D",
// "series:S" or "document:D|series:S". A bare id without "|" or prefix is a document id.
namespace MirefellWindowScope {
inline const QString allDocuments = QStringLiteral("__all_documents__");

QString scope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId);
std::optional<QString> documentID(const std::optional<QString>& scope);
std::optional<QString> seriesID(const std::optional<QString>& scope);
} // namespace MirefellWindowScope

struct WindowScene {
    enum class Value { none, documentId, scope };
    enum class Placement { platformDefault, trailingEdge, centre };
    QString id;
    QString title;
    Value value = Value::none;
    // The value a window gets when it is opened without one (empty: the window stays empty).
    QString defaultValue;
    QSize defaultSize; // invalid: the platform's
    Placement placement = Placement::platformDefault;
};

namespace WindowScenes {
inline const QString aiChat = QStringLiteral("ai-chat-window");
inline const QString document = QStringLiteral("document-window");
inline const QString profiles = QStringLiteral("profiles-window");
inline const QString timeline = QStringLiteral("timeline-window");
inline const QString relationships = QStringLiteral("relationships-window");
inline const QString worldbuilding = QStringLiteral("worldbuilding-window");
inline const QString storyStructure = QStringLiteral("story-structure-window");

// Every window that is opened by id, in declaration order (the main and settings windows have
// no id and are not listed).
const std::vector<WindowScene>& all();
const WindowScene* find(const QString& id);

// Whether this program builds the content of a window: menus, the editor's Mirefell menu and
// the search palette offer only windows that have it (an entry that opens nothing is worse
// than none). The pop-out document window has content from the start; a tool window's own
// code declares its content at start-up, before the menus are built.
bool hasContent(const QString& id);
void setHasContent(const QString& id, bool has);
} // namespace WindowScenes

} // namespace mirefell
