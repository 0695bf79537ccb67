#pragma once
// The Insights screen: a strip of four summary cards, a picker over the three sections
// (Momentum, Story Health, Draft Health) and the chosen section. Every figure comes from
// InsightsData; the screen re-reads the store after each save of the model context and
// redraws when the library changes. Buttons that open a draft call `onOpenDocument`; the
// window that hosts the screen opens the draft.

#include "viewmodels/InsightsData.h"
#include "platform/DeferredCall.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContext;
}

class InsightsView : public QWidget {
    Q_OBJECT
public:
    using OpenDocument = std::function<void(const QString& documentId, const std::optional<QString>& preferredTitle,
                                            const std::optional<InsightsDraftFocusAction>& focus)>;

    InsightsView(DocumentManager* documentManager, store::ModelContext* context, OpenDocument onOpenDocument,
                 QWidget* parent = nullptr);

    InsightsData& data() { return m_data; }
    const InsightsData& data() const { return m_data; }
    // Reads the store again and redraws.
    void refresh();
    // Redraws from the lists as they are (after a change of view state).
    void rebuild();
    void setSelectedSection(InsightsSection section);
    // Back to the screen's first state (Momentum, no chosen day, no filter, nothing selected on
    // a chart), as the screen is each time the author comes back to Insights.
    void resetViewState();

    // In light surroundings a fixed light grey; in dark ones the theme's secondary background.
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSummaryStrip();
    QWidget* buildMomentumSection();
    QWidget* buildStoryHealthSection();
    QWidget* buildDraftHealthSection();
    QWidget* filterChipGrid(const std::vector<InsightsContinuityFilter>& items);
    void openDocument(const QString& id, const std::optional<QString>& title,
                      const std::optional<InsightsDraftFocusAction>& focus);
    void scheduleRefresh();
    // Counts the library's words off the GUI thread when no day has been recorded (the
    // Tracked Words card shows the count once it is in).
    void countLibraryWords();

    QPointer<DocumentManager> m_library;
    QPointer<store::ModelContext> m_context;
    OpenDocument m_onOpenDocument;
    InsightsData m_data;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_summary = nullptr;
    QTabBar* m_picker = nullptr;
    QWidget* m_section = nullptr;
    DeferredCall m_refresh{this, [this] { refresh(); }};
    std::optional<qint64> m_libraryWords;
    quint64 m_libraryWordsGeneration = 0;
};

} // namespace mirefell
