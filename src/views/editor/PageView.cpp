#include "views/editor/PageView.h"

#include <QLabel>
#include <QTextEdit>

namespace mirefell {

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
    m_textView = new QTextEdit(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_pageNumber = new QLabel(this);
    m_pageNumber->setAlignment(Qt::AlignCenter);
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignRight};
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i] = new QLabel(this);
        m_header[i]->setAlignment(alignments[i] | Qt::AlignVCenter);
    }
    updateLayout();
}

void PageView::setPageIndex(int pageIndex)
{
    m_pageIndex = pageIndex;
    updatePageNumber();
    updateHeaderVisibility();
}

void PageView::setPageConfiguration(const PageConfiguration& configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    updateLayout();
}

void PageView::setTotalPageCount(int count)
{
    m_totalPageCount = count;
    updatePageNumber();
}

QString PageView::numberText() const
{
    const qint64 start = m_configuration.startingPageNumber;
    return format(m_configuration.pageNumberFormat, m_pageIndex + start, m_totalPageCount + start - 1);
}

QString PageView::pageNumberText() const
{
    return m_pageNumber->text();
}

bool PageView::isPageNumberShown() const
{
    return !m_pageNumber->isHidden();
}

std::array<QString, 3> PageView::shownHeader() const
{
    std::array<QString, 3> shown;
    for (size_t i = 0; i < m_header.size(); ++i)
        shown[i] = m_header[i]->isHidden() ? QString() : m_header[i]->text();
    return shown;
}

void PageView::updateLayout()
{
    const QSizeF page = m_configuration.effectivePageSize();
    resize(page.toSize());
    const PageMargins& m = m_configuration.margins;
    const HeaderFooterHeights& bands = m_configuration.headerFooterHeights;
    const double top = m.top + bands.totalHeaderSpace();
    m_textView->setGeometry(QRectF(m.left, top, page.width() - m.left - m.right,
                                   page.height() - top - m.bottom).toRect());
    m_pageNumber->setHidden(!m_configuration.showPageNumbers);
    m_pageNumber->setGeometry(QRectF(m.left, page.height() - m.bottom / 2 - 10, page.width() - m.left - m.right, 20).toRect());
    updatePageNumber();
}

void PageView::updatePageNumber()
{
    if (m_configuration.showPageNumbers)
        m_pageNumber->setText(numberText());
    updateHeader();
}

void PageView::updateHeader()
{
    const HeaderContent& content = m_configuration.headerContent;
    const double height = m_configuration.headerFooterHeights.headerHeight;
    const bool shown = !content.isEmpty() && height > 0;
    if (!shown) {
        for (QLabel* label : m_header)
            label->hide();
        return;
    }
    const QString texts[3] = {content.leftText, content.centerText, content.rightText};
    const QString number = numberText();
    const PageMargins& m = m_configuration.margins;
    const double width = m_configuration.effectivePageSize().width() - m.left - m.right;
    const int filled = int(!texts[0].isEmpty()) + int(!texts[1].isEmpty()) + int(!texts[2].isEmpty());
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i]->show();
        m_header[i]->setText(QString(texts[i]).replace(QStringLiteral("{page}"), number));
        // One part takes the whole band; two or three share it in thirds.
        if (filled == 1)
            m_header[i]->setGeometry(texts[i].isEmpty() ? QRect() : QRectF(m.left, m.top, width, height).toRect());
        else
            m_header[i]->setGeometry(QRectF(m.left + width * double(i) / 3, m.top, width / 3, height).toRect());
    }
    updateHeaderVisibility();
}

void PageView::updateHeaderVisibility()
{
    const HeaderContent& content = m_configuration.headerContent;
    if (content.isEmpty() || m_configuration.headerFooterHeights.headerHeight <= 0)
        return;
    const QString texts[3] = {content.leftText, content.centerText, content.rightText};
    const bool hideAll = m_pageIndex == 0 && !content.showOnFirstPage;
    for (size_t i = 0; i < m_header.size(); ++i)
        m_header[i]->setHidden(hideAll || texts[i].isEmpty());
}

void PageView::prepareForRecycling()
{
    m_textView->setPlainText(QString());
    setPageIndex(0);
    setDelegate(nullptr);
}

void PageView::configureForPage(int pageIndex, const PageConfiguration& configuration)
{
    setPageConfiguration(configuration);
    setPageIndex(pageIndex);
}

void PageView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

} // namespace mirefell
