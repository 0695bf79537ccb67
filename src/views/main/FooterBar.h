#pragma once
// The status strip below a document open for writing, in the main window and in every pop-out
// document window: words, characters, reading time, pages or zoom, and on a click on the word
// figure a popover of detailed statistics. It draws the figures its host passes in; the counts
// that need the text itself (characters without spaces, paragraphs, sentences) are either
// passed in or counted by the bar from the text its host hands to countText(), off the GUI
// thread. When the bar is too narrow for its regular row it shows one compact button instead;
// it never asks its window for more width than that button needs.

#include "services/editor/DocumentTextStatistics.h"
#include "services/library/LibraryRecords.h"

#include <QWidget>

#include <optional>

class QFrame;
class QStackedLayout;
class QTimer;
class QToolButton;

namespace mirefell {

class ThemeLabel;

class FooterBar : public QWidget {
    Q_OBJECT
public:
    struct Figures {
        qint64 wordCount = 0;
        qint64 characterCount = 0;
        SaveStatus saveStatus = SaveStatus::idle;
        std::optional<qint64> actualPageCount;
        double zoomLevel = 1.0;
        bool operator==(const Figures&) const = default;
    };

    explicit FooterBar(QWidget* parent = nullptr);

    void setFigures(const Figures& figures);
    const Figures& figures() const { return m_figures; }
    // The counts of the current text; none while they are being counted.
    void setTextStatistics(const std::optional<DocumentTextStatistics>& statistics);
    const std::optional<DocumentTextStatistics>& textStatistics() const { return m_statistics; }
    // Counts `text` once typing has paused (`delayMilliseconds`), on a worker thread; a newer
    // text replaces an older one still waiting or being counted, whose result is dropped.
    void countText(const QString& text);
    void setCountDelay(int delayMilliseconds);

    // The window's compact layout: the bar then shows its compact layout however wide it is.
    void setCompactSizeClass(bool compact);
    bool isCompactLayout() const;
    // The detailed statistics popover, while it is open.
    QFrame* statisticsPopover() const { return m_popover; }
    void toggleDetailedStats();

    // The figures as the bar and the popover write them.
    static qint64 readingMinutes(qint64 words);
    static QString readingTimeText(qint64 words);
    static QString shortReadingTimeText(qint64 words);
    static QString speakingTimeText(qint64 words);
    static qint64 estimatedPages(qint64 words);
    static QString pageText(qint64 words, std::optional<qint64> actualPageCount);
    static qint64 zoomPercent(double zoomLevel);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void chooseLayout();
    void buildPopover();
    void startCounting();

    Figures m_figures;
    std::optional<DocumentTextStatistics> m_statistics;
    QStackedLayout* m_stack;
    QWidget* m_regular;
    QToolButton* m_wordButton;
    ThemeLabel* m_words;
    ThemeLabel* m_characters;
    ThemeLabel* m_readingTime;
    ThemeLabel* m_pages;
    QWidget* m_zoomDivider;
    ThemeLabel* m_zoom;
    QToolButton* m_compactButton;
    ThemeLabel* m_compactWords;
    ThemeLabel* m_compactReading;
    bool m_compactSizeClass = false;
    QFrame* m_popover = nullptr;
    QTimer* m_countTimer = nullptr;
    QString m_pendingText;
    quint64 m_countGeneration = 0;
};

} // namespace mirefell
