#pragma once
// One sheet of paper of a paged manuscript as a view of its own: the page's text view on the
// shared text, a running header in three parts and a page number, which follow the page's
// index, the page setup and the document's page count; a paper colour, and a border and shadow
// while the page is styled. A page container can pool such views and hand them out for other
// pages through the reuse hooks, or build and reuse them with PageViewFactory.

#include "models/writing/PageConfiguration.h"
#include "services/pages/PageLayoutService.h"

#include <QColor>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

#include <array>

class QLabel;
class QTextEdit;

namespace mirefell {

class PageView : public QWidget, public RecyclablePageView {
    Q_OBJECT
public:
    // A page with a text view of its own (on an empty text) and the default setup.
    explicit PageView(QWidget* parent = nullptr);
    // A page the size of `configuration`'s paper whose text view shows `text`.
    PageView(QTextDocument* text, const PageConfiguration& configuration, QWidget* parent = nullptr);

    QTextEdit* textView() const { return m_textView; }
    // Replaces the text view by a new one on `text`, under the number and the header.
    void configureTextView(QTextDocument* text);
    // Receives the page's editing reports; held weakly.
    QObject* delegate() const { return m_delegate; }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int pageIndex);
    const PageConfiguration& pageConfiguration() const { return m_configuration; }
    // A value equal to the current one changes nothing.
    void setPageConfiguration(const PageConfiguration& configuration);
    int totalPageCount() const { return m_totalPageCount; }
    void setTotalPageCount(int count);
    // The border and the shadow; every assignment applies the look again.
    bool showPageStyling() const { return m_showPageStyling; }
    void setShowPageStyling(bool shown);
    QColor pageBackgroundColor() const { return m_pageBackground; }
    void setPageBackgroundColor(const QColor& color);

    // "Page N of M", counted from 1 whatever number the page prints; M is at least 1.
    QString accessibilityPageDescription() const;
    // Gives the keys to the page's text view (when the page is placed in a window).
    void focus();
    // Whether the page's window has its keys in the page's text view.
    bool isTextViewFirstResponder() const;

    // The page number as shown, and each part of the header ("" for a hidden part).
    QString pageNumberText() const;
    bool isPageNumberShown() const;
    std::array<QString, 3> shownHeader() const;
    QLabel* pageNumberLabel() const { return m_pageNumber; }
    // Left, centre, right.
    QLabel* headerLabel(int part) const { return m_header[size_t(part)]; }

    // RecyclablePageView
    void prepareForRecycling() override;
    void configureForPage(int pageIndex, const PageConfiguration& configuration) override;
    void removeFromSuperview() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString numberText() const;
    void setUpTextView(QTextEdit* view);
    void updateLayout();
    void updatePageNumberLayout();
    void updatePageNumber();
    void updateHeader();
    void updateHeaderVisibility();
    void updateAccessibilityMetadata();
    void updatePageAppearance();

    QTextEdit* m_textView = nullptr;
    QLabel* m_pageNumber = nullptr;
    std::array<QLabel*, 3> m_header{};
    QPointer<QObject> m_delegate;
    // The text the page's view was put on (shared with the other pages), if any.
    QPointer<QTextDocument> m_sharedText;
    int m_pageIndex = 0;
    int m_totalPageCount = 1;
    bool m_showPageStyling = true;
    QColor m_pageBackground;
    PageConfiguration m_configuration = PageConfiguration::phase1Default();
};

// Building a page view for a page, and handing one over to another page.
namespace PageViewFactory {
PageView* createPageView(QTextDocument* text, int pageIndex, const PageConfiguration& configuration,
                         QWidget* parent = nullptr);
void recyclePageView(PageView* view, QTextDocument* text, int pageIndex);
} // namespace PageViewFactory

} // namespace mirefell
