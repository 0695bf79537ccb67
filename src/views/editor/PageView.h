#pragma once
// One sheet of paper of a paged manuscript as a view of its own: the page's text view, a running
// header in three parts and a page number, which follow the page's index, the page setup and the
// document's page count. A page container can pool such views and hand them out for other
// pages through the reuse hooks.

#include "models/writing/PageConfiguration.h"
#include "services/pages/PageLayoutService.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QTextEdit;

namespace mirefell {

class PageView : public QWidget, public RecyclablePageView {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    QTextEdit* textView() const { return m_textView; }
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

    // The page number as shown, and each part of the header ("" for a hidden part).
    QString pageNumberText() const;
    bool isPageNumberShown() const;
    std::array<QString, 3> shownHeader() const;

    // RecyclablePageView
    void prepareForRecycling() override;
    void configureForPage(int pageIndex, const PageConfiguration& configuration) override;
    void removeFromSuperview() override;

private:
    QString numberText() const;
    void updateLayout();
    void updatePageNumber();
    void updateHeader();
    void updateHeaderVisibility();

    QTextEdit* m_textView = nullptr;
    QLabel* m_pageNumber = nullptr;
    std::array<QLabel*, 3> m_header{};
    QPointer<QObject> m_delegate;
    int m_pageIndex = 0;
    int m_totalPageCount = 1;
    PageConfiguration m_configuration = PageConfiguration::phase1Default();
};

} // namespace mirefell
