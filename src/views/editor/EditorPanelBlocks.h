#pragma once
// The small pieces the proofing panel is built from: the score ring, the correction and
// refinement rows, the stat cards, the readability bar, the filter chips and a flow layout
// for suggestion chips.

#include "theme/ThemeColor.h"
#include "views/components/SmallSwitch.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace mirefell {

// The ring's colour: success from 80 to 100, warning from 60 to 79, error otherwise.
ThemeColor editorScoreColor(qint64 score);
// Reading ease colour: success 70...100, warning 50..<70, error otherwise (NaN included).
ThemeColor readabilityColor(double readingEase);

class EditorScoreRing : public QWidget {
public:
    explicit EditorScoreRing(qint64 score, QWidget* parent = nullptr);
    qint64 score() const { return m_score; }
    // The ring's place in a layout: a 70 pt frame around the stroke's centre line, which the
    // outer half of the 8 pt stroke overflows by 4 pt on every side, as drawn.
    static constexpr int frameSide = 70;
    static constexpr int strokeOverflow = 4;
    static QLayoutItem* frameItem(EditorScoreRing* ring);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 m_score;
};

class ReadabilityBar : public QWidget {
public:
    explicit ReadabilityBar(double score, QWidget* parent = nullptr);
    // The knob's offset from the leading edge in a bar `width` wide.
    static double knobOffset(double score, double width) { return score / 100.0 * (width - 12); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_score;
};

// The stat card's face: the secondary background, rounded with radius 8.
class EditorStatCardSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The score ring's number: 22 pt bold, in the rounded face where the system has one.
QFont editorScoreFont();

// A row button: symbol, title, count badge (or a check mark at 0), chevron; disabled at 0.
QPushButton* makeCorrectionTypeRow(const QString& icon, const QString& title, qint64 count, ThemeColor color,
                                   std::function<void()> action, QWidget* parent);
QPushButton* makeRefinementRow(const QString& icon, const QString& title, const QString& subtitle, bool isAvailable,
                               std::function<void()> action, QWidget* parent);
QPushButton* makeFilterChip(const QString& title, bool isSelected, std::optional<qint64> count,
                            std::function<void()> action, QWidget* parent);
QWidget* makeStatCard(const QString& title, const QString& value, QWidget* parent);
QWidget* makeInsightRow(const QString& icon, const QString& title, const QString& value, QWidget* parent);

// Fills rows left to right and wraps when the next item would pass the available width; the
// first item of a row never wraps.
class SuggestionFlowLayout : public QLayout {
public:
    struct FlowResult {
        QSize size;
        std::vector<QPoint> positions;
    };
    static FlowResult flow(const std::vector<QSize>& sizes, int availableWidth, int spacing);

    explicit SuggestionFlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~SuggestionFlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> sizes() const;
    std::vector<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace mirefell
