#pragma once
// The frames of the home screen's blocks: a uniform head (title, the match count while a search
// is active, a line of explanation, one trailing action) over the content the caller gives.
// They hold no state; every action goes out as a signal.

#include "theme/ThemeColor.h"

#include <QImage>
#include <QWidget>

class QAbstractButton;

namespace mirefell {

class HomeWelcomeHeaderSection : public QWidget {
    Q_OBJECT
public:
    HomeWelcomeHeaderSection(const QString& greetingText, const QString& subtitle, QWidget* parent = nullptr);
};

// An overview block: a head (title, subtitle and, while documents are tracked, the "More
// Insights" / "Less Detail" toggle), the primary content, and the detail content while both
// documents are tracked and the detail is asked for. The detail slides in from the top as it
// fades in when `animateDetail` is set.
class HomeWritingOverviewSection : public QWidget {
    Q_OBJECT
public:
    HomeWritingOverviewSection(bool hasTrackedDocuments, bool showingDetailedInsights, const QString& title,
                               const QString& subtitle, QWidget* primaryContent, QWidget* secondaryContent,
                               bool animateDetail = false, QWidget* parent = nullptr);
    // The toggle, none while no documents are tracked.
    QAbstractButton* toggleButton() const { return m_toggle; }
    // The detail content when it shows, else none.
    QWidget* detail() const { return m_detail; }

signals:
    void toggleInsights();

private:
    QAbstractButton* m_toggle = nullptr;
    QWidget* m_detail = nullptr;
};

// A symbol painted with a linear gradient from its top-leading corner to its bottom-trailing one.
class GradientSymbol : public QWidget {
    Q_OBJECT
public:
    GradientSymbol(QString symbol, double size, ThemeColor from, ThemeColor to, QWidget* parent = nullptr);
    // The symbol as drawn, at a device pixel ratio.
    QImage render(qreal scale = 1.0) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size;
    ThemeColor m_from;
    ThemeColor m_to;
};

class HomeSeriesSection : public QWidget {
    Q_OBJECT
public:
    HomeSeriesSection(const QString& searchQuery, qint64 filteredCount, QWidget* content, QWidget* parent = nullptr);
    QString title() const;
    // "New Series" while no search is active, else none.
    QAbstractButton* createButton() const { return m_create; }

signals:
    void createSeries();

private:
    QAbstractButton* m_create = nullptr;
};

class HomeRecentDocumentsSection : public QWidget {
    Q_OBJECT
public:
    HomeRecentDocumentsSection(const QString& searchQuery, qint64 filteredCount, const QString& helperText,
                               bool showFilters, QWidget* filterContent, QWidget* bodyContent, QWidget* parent = nullptr);
    QString title() const;

signals:
    void viewLibrary();
    void clearSearch();

private:
    QAbstractButton* m_trailing = nullptr;
};

class HomeQuickHelpSection : public QWidget {
    Q_OBJECT
public:
    HomeQuickHelpSection(bool showingAllTips, QWidget* summaryContent, QWidget* expandedContent,
                         QWidget* parent = nullptr);
    QAbstractButton* dismissButton() const { return m_dismiss; }

signals:
    void toggleTips();
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_toggle = nullptr;
    QAbstractButton* m_dismiss = nullptr;
};

} // namespace mirefell
