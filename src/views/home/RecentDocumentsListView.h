#pragma once
// A plain list of every document of the library's catalog, newest first, one DocumentListRow
// each: a click or Return opens the row's document. What a touch screen reveals by swiping a
// row, the desktop offers on the row's context menu (right click, the Menu key or Shift+F10):
// open in a pop-out window, rename, duplicate, remove from the app, delete. The pointer over a
// row shows the swipe actions as buttons at the row's trailing edge: Duplicate, Rename, Remove
// and Delete. The rename sheet and the confirmations are the list's own, through its
// DocumentActionsManager, and each names the row's document.

#include "models/writing/WritingDocument.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QListView;
class QMenu;
class QPainter;
class QToolButton;

namespace mirefell {

class DocumentActionsHandler;
class DocumentActionsManager;
class DocumentManager;
class RecentDocumentsModel;
class WorkspaceAssetStore;
namespace store {
class ModelContext;
}

// One document: an accent tile with the document symbol, the title, how long ago it changed, a
// bullet and a one-line preview of its text, and a chevron.
class DocumentListRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int previewCharacters = 50;
    static constexpr int height = 56; // a 44-point tile with 6 points above and below

    explicit DocumentListRow(const WritingDocument& document, QWidget* parent = nullptr);

    // The first 50 user-perceived characters of the text without its outer white space, or
    // "Empty document". Reads only the start and the end of a long text.
    static QString previewText(const QString& plainText);
    static QString previewText(const WritingDocument& document);

    // What a row shows, taken when the row is evaluated: the relative time too, which stays as it
    // is until the row is evaluated again (no timer, no repaint changes it).
    struct Content {
        QString title;
        QDateTime lastModified;
        QString relativeTime;
        QString preview;
    };
    static Content contentOf(const WritingDocument& document, const QDateTime& now = QDateTime::currentDateTime());
    // Draws a row into `rect` (the list's delegate draws every row with it). The row has no
    // hover, pressed or selected look of its own.
    static void paint(QPainter& painter, const QRectF& rect, const Content& content, const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
};

class RecentDocumentsListView : public QWidget {
    Q_OBJECT
public:
    using OpenDocument = std::function<void(const WritingDocument&)>;
    // `assets` removes the files of a deleted document's workspace assets.
    RecentDocumentsListView(DocumentManager& documentManager, const WorkspaceAssetStore& assets,
                            OpenDocument onOpenDocument, store::ModelContext* context = nullptr,
                            QWidget* parent = nullptr);
    ~RecentDocumentsListView() override;

    QListView* list() const { return m_list; }
    DocumentActionsManager& actionsManager() { return *m_actions; }
    DocumentActionsHandler* actionsHandler() const { return m_handler; }
    // The documents listed, in order.
    std::vector<WritingDocument> documents() const;
    // The row's actions, as its context menu shows them.
    void fillContextMenu(QMenu& menu, int row);
    // The buttons shown over the row under the pointer (hidden while no row is under it), and
    // that row (-1 for none).
    QWidget* hoverButtons() const { return m_hoverButtons; }
    int hoveredRow() const { return m_hoveredRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void showContextMenu(int row, const QPoint& globalPosition);
    void buildHoverButtons();
    // Shows the buttons over the row at `viewportPosition`, or hides them off every row. They
    // move only when the pointer reaches another row, or when the rows themselves moved under
    // it (`rowsMoved`: a scroll); a move within a row leaves them where they are.
    void hoverAt(const QPoint& viewportPosition, bool rowsMoved = false);
    // Lays the buttons over the hovered row (after a change of row or of the list's layout).
    void placeHoverButtons();
    void runOnHoveredRow(void (DocumentActionsManager::*action)(const WritingDocument&));

    QPointer<DocumentManager> m_library;
    OpenDocument m_onOpenDocument;
    std::unique_ptr<DocumentActionsManager> m_actions;
    DocumentActionsHandler* m_handler = nullptr;
    RecentDocumentsModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_hoverButtons = nullptr;
    int m_hoveredRow = -1;
};

} // namespace mirefell
