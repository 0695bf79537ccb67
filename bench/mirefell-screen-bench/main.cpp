// The whole document editor screen on the 200,000-word model manuscript, offscreen, paged
// mode: opening the document to its first page with the proofing panel open (its analysis
// starts at once and runs beside), keystrokes in the middle of the book while the panel's
// re-analysis is pending, and the "Chapters & Acts" outline from opening the sheet to its
// rows. Prints "name seconds" lines.

#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"
#include "viewmodels/EditorPanelModel.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/DocumentOutlineListView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

using mirefell::bench::percentile;
using mirefell::bench::print;

namespace {

double keystroke(QWidget* view, const QString& text)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    view->repaint();
    return t.nsecsElapsed() / 1e9;
}

// The book the screen edits, held in memory.
struct BenchDocument : EditableDocument {
    explicit BenchDocument(AttributedString& text) : text(text) {}
    AttributedString& text;
    quint64 revision = 0;
    AttributedString content() const override { return text; }
    std::optional<WritingDocument> snapshot() const override { return WritingDocument(text, QStringLiteral("Bench")); }
    quint64 contentRevision() const override { return revision; }
    bool acceptsEdits(const QString&) const override { return true; }
    void commitEdit(const AttributedString& edited, const QObject* origin) override
    {
        text = edited;
        ++revision;
        emit contentsChanged(origin, revision);
    }
    void save() override {}
    void saveAs() override {}
};

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<Settings> settings = Settings::inMemory();
    CommandCenter commands;
    AttributedString book = test::manuscript(200000);

    DocumentEditorInputs inputs;
    inputs.documentID = QStringLiteral("BENCH");
    inputs.documentTitle = QStringLiteral("The Harbour Wall");
    inputs.editorScopeID = QStringLiteral("main-document-editor-BENCH");
    BenchDocument document(book);
    inputs.document = &document;

    QElapsedTimer t;
    t.start();
    DocumentEditorView screen(std::move(inputs), nullptr, settings.get(), &commands);
    screen.resize(1400, 900);
    screen.setShowingEditorPanel(true);
    screen.show();
    auto* paged = qobject_cast<PaginatedTextEditor*>(screen.editor());
    if (!paged)
        return 1;
    while (!paged->container()->hasPerformedInitialLayout())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    paged->container()->viewport()->repaint();
    print("first-page-with-panel", t.nsecsElapsed() / 1e9);

    // Typing in the middle of the book; a publish first, so the panel's re-analysis is pending.
    QWidget* view = screen.editor()->textView();
    view->setFocus();
    screen.editor()->setSelectedRange({book.length() / 2, 0});
    keystroke(view, QStringLiteral("a"));
    screen.flushPendingEdits();
    std::vector<double> keys;
    for (int i = 0; i < bench::sized(300, 10); ++i) {
        keys.push_back(keystroke(view, QStringLiteral("a")));
        QCoreApplication::processEvents();
    }
    std::printf("# re-analysis pending during typing: %s\n",
                screen.findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"))->model()->isReanalysisPending() ? "yes" : "no");
    print("keystroke-median", percentile(keys, 0.5));
    print("keystroke-p99", percentile(keys, 0.99));

    screen.flushPendingEdits();
    t.restart();
    screen.sheets()->showDocumentOutline();
    auto* list = screen.sheets()->outlineSheet()->findChild<DocumentOutlineListView*>();
    while (list->items().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    print("outline", t.nsecsElapsed() / 1e9);
    std::printf("# chapters %zu\n", list->items().size());
    return 0;
}
