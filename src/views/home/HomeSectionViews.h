#pragma once
// The frames of the home screen's blocks: a uniform head (title, the match count while a search
// is active, a line of explanation, one trailing action) over the content the caller gives.
// They hold no state; every action goes out as a signal.

#include <QWidget>

class QAbstractButton;

namespace mirefell {

class HomeWelcomeHeaderSection : public QWidget {
    Q_OBJECT
public:
    HomeWelcomeHeaderSection(const QString& greetingText, const QString& subtitle, QWidget* parent = nullptr);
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
