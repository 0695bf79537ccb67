/*
 * Shows one page as a widget that stacks a transparent text view beneath a page number label and
 * three header labels, and paints the paper itself. A changed page setup or a new text view goes
 * through updateLayout, which sizes the page, places the text view and then refreshes the number
 * and the header. A new index or page count skips the geometry of the page and renews the derived
 * texts, since number and header both depend on them. Colours take a separate path through
 * updatePageAppearance. The text view is replaced when the page gets another text, while the
 * labels live as long as the page.
 */
#include "views/editor/PageView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace mirefell {

namespace {

// A label that shortens a text too long for it with an ellipsis at `elide`; text() stays whole.
class PageBandLabel : public QLabel {
public:
    PageBandLabel(Qt::Alignment alignment, Qt::TextElideMode elide, QWidget* parent)
        : QLabel(parent), m_elide(elide)
    {
        setAlignment(alignment | Qt::AlignVCenter);
        setAutoFillBackground(false);
        // Clicks on the number or the header reach whatever lies beneath, so the labels never take
        // the pointer from the page or its text.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painted by hand because a plain label would cut a long text off without an ellipsis. The
        // colour comes from the label's palette, which updatePageAppearance sets to suit the
        // paper.
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), m_elide, width());
        painter.drawText(rect(), int(alignment()), shown);
    }

private:
    Qt::TextElideMode m_elide;
};

QFont pageNumberFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

// Times New Roman (or its metric twin), else the system font; 12 points.
QFont headerFont()
{
    for (const QString& family : {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}) {
        if (QFontDatabase::hasFamily(family)) {
            // The font asks for Times New Roman even when just the twin is installed, and leaves
            // it to the platform's font matching to supply the twin.
            QFont font(QStringLiteral("Times New Roman"));
            font.setPointSizeF(12);
            return font;
        }
    }
    QFont font = QApplication::font();
    font.setPointSizeF(12);
    return font;
}

// Lightness is the mean of the strongest and the weakest colour channel: a grey of 100 out of 255
// gives about 0.39 and counts as dark, white gives 1. Labels and border turn white on dark paper
// and black on light paper.
bool isDarkPaper(const QColor& paper)
{
    return paper.lightnessF() < 0.5;
}

} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
    setFocusPolicy(Qt::StrongFocus);
    // Read once here, so a later palette change leaves the paper as it is until
    // setPageBackgroundColor is called.
    m_pageBackground = palette().color(QPalette::Base);
    m_textView = new QTextEdit(this);
    setUpTextView(m_textView);
    m_pageNumber = new PageBandLabel(Qt::AlignHCenter, Qt::ElideRight, this);
    m_pageNumber->setFont(pageNumberFont());
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // A long right part loses its start; the others lose their end.
    const Qt::TextElideMode elisions[3] = {Qt::ElideRight, Qt::ElideRight, Qt::ElideLeft};
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i] = new PageBandLabel(alignments[i], elisions[i], this);
        m_header[i]->setFont(headerFont());
    }
    // These three run last because they write to the text view and to all four labels, which must
    // exist by then.
    updateAccessibilityMetadata();
    updatePageAppearance();
    updateLayout();
}

PageView::PageView(QTextDocument* text, const PageConfiguration& configuration, QWidget* parent) : PageView(parent)
{
    // The setup has to be stored first: configureTextView ends in updateLayout, which reads it.
    // The delegated constructor has already laid the page out once with the default setup.
    m_configuration = configuration;
    configureTextView(text);
}

// Settings that each new text view needs. Some of them, such as the zero document margin and the
// undo switch, belong to the document rather than the view, so on a shared text they hold for
// every view of it.
void PageView::setUpTextView(QTextEdit* view)
{
    // The page scrolls nothing of its own: its text view shows the page's text area.
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAcceptRichText(true);
    view->setUndoRedoEnabled(true);
    view->setReadOnly(false);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // Without a margin of its own the text starts exactly at the edge of the text area that
    // updateLayout gives the view.
    view->document()->setDocumentMargin(0);
}

// With a null text the new view keeps the empty document it was created with, and no shared text
// is remembered. Pointers from an earlier textView() call are invalid afterwards, and connections
// to the old view are gone.
void PageView::configureTextView(QTextDocument* text)
{
    // Deleted at once, not later, so this must not be called from one of the old view's own
    // signals.
    delete m_textView;
    m_textView = new QTextEdit(this);
    m_sharedText = text;
    if (text)
        m_textView->setDocument(text);
    // Comes after setDocument, because otherwise the margin would be set on the document that is
    // about to be replaced.
    setUpTextView(m_textView);
    // The number and the header lie above the new text view.
    m_pageNumber->raise();
    for (QLabel* label : m_header)
        label->raise();
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    m_textView->show();
    updateAccessibilityMetadata();
    updateLayout();
}

// The index counts from 0 and is not checked against the page count.
void PageView::setPageIndex(int pageIndex)
{
    m_pageIndex = pageIndex;
    updatePageNumber();
    updateHeaderVisibility();
    updateAccessibilityMetadata();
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
    // Stored as given; accessibilityPageDescription raises it to 1 for its own wording, while
    // numberText uses it unchanged.
    m_totalPageCount = count;
    updatePageNumber();
    updateAccessibilityMetadata();
}

void PageView::setShowPageStyling(bool shown)
{
    m_showPageStyling = shown;
    updatePageAppearance();
}

void PageView::setPageBackgroundColor(const QColor& color)
{
    m_pageBackground = color;
    updatePageAppearance();
    update();
}

QString PageView::accessibilityPageDescription() const
{
    return tr("Page %1 of %2").arg(m_pageIndex + 1).arg(std::max(m_totalPageCount, 1));
}

void PageView::focus()
{
    // A page with neither a parent nor a visible window of its own leaves the focus alone.
    if (parentWidget() || isVisible())
        m_textView->setFocus(Qt::OtherFocusReason);
}

bool PageView::isTextViewFirstResponder() const
{
    if (!parentWidget() && !isVisible())
        return false;
    // Asks the page's own window and not the application, so the answer stays true while that
    // window is inactive.
    return window()->focusWidget() == m_textView;
}

void PageView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The page takes the keys only to hand them to its text.
    focus();
}

// The second value is the number printed on the last page, not the count. With a starting number
// of 5, the third of 10 pages has index 2 and gives 7, and the last number is 10 + 5 - 1 = 14.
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
    // isHidden tells whether the label itself was hidden; isVisible would also be false whenever
    // the page is not on screen.
    return !m_pageNumber->isHidden();
}

// Gives the texts with "{page}" already replaced and at full length, since shortening happens only
// while painting.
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
    if (size() != page.toSize())
        resize(page.toSize());
    // Below the top margin and the header band, above the footer band and the bottom margin.
    const QRect text = m_configuration.textAreaFrame().toRect();
    if (m_textView->geometry() != text)
        m_textView->setGeometry(text);
    updatePageNumberLayout();
    // Called here as well because updatePageNumberLayout returns early when page numbers are off,
    // and the header must still follow the new setup.
    updateHeader();
}

void PageView::updatePageNumberLayout()
{
    m_pageNumber->setHidden(!m_configuration.showPageNumbers);
    if (!m_configuration.showPageNumbers)
        return;
    const QSizeF page = m_configuration.effectivePageSize();
    const PageMargins& m = m_configuration.margins;
    Qt::Alignment horizontal = Qt::AlignHCenter;
    double y = 0;
    // Centred in the bottom or the top margin, aligned across the text's width.
    switch (m_configuration.pageNumberPosition) {
    case PageNumberPosition::bottomCenter: case PageNumberPosition::bottomRight: case PageNumberPosition::bottomLeft:
        // The label is 20 high, so taking off 10 centres it in the margin. On a page 792 high with
        // a bottom margin of 72, y is 792 - 36 - 10 = 746, and the label spans 746 to 766 around
        // the margin's middle at 756.
        y = page.height() - m.bottom / 2 - 10;
        break;
    case PageNumberPosition::topCenter: case PageNumberPosition::topRight: case PageNumberPosition::topLeft:
        y = m.top / 2 - 10;
        break;
    }
    switch (m_configuration.pageNumberPosition) {
    case PageNumberPosition::bottomRight: case PageNumberPosition::topRight:
        horizontal = Qt::AlignRight;
        break;
    case PageNumberPosition::bottomLeft: case PageNumberPosition::topLeft:
        horizontal = Qt::AlignLeft;
        break;
    default:
        break;
    }
    m_pageNumber->setAlignment(horizontal | Qt::AlignVCenter);
    m_pageNumber->setGeometry(QRectF(m.left, y, page.width() - m.left - m.right, 20).toRect());
    updatePageNumber();
}

void PageView::updatePageNumber()
{
    if (m_configuration.showPageNumbers)
        m_pageNumber->setText(numberText());
    // The header's "{page}" follows the page also while no number is printed.
    updateHeader();
}

void PageView::updateHeader()
{
    const HeaderContent& content = m_configuration.headerContent;
    const QRectF band = m_configuration.headerFrame();
    // A header without content or without height hides all three labels. Their old texts stay in
    // them, which is why shownHeader looks at isHidden first.
    const bool shown = !content.isEmpty() && m_configuration.headerFooterHeights.headerHeight > 0;
    if (!shown) {
        for (QLabel* label : m_header)
            label->hide();
        return;
    }
    const QString texts[3] = {content.leftText, content.centerText, content.rightText};
    const QString number = numberText();
    const int filled = int(!texts[0].isEmpty()) + int(!texts[1].isEmpty()) + int(!texts[2].isEmpty());
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i]->show();
        // Works on a copy, so the setup keeps its "{page}" and the next page index can be filled
        // in again.
        m_header[i]->setText(QString(texts[i]).replace(QStringLiteral("{page}"), number));
        // One part takes the whole band; two or three share it in thirds.
        if (filled == 1)
            m_header[i]->setGeometry(texts[i].isEmpty() ? QRect() : band.toRect());
        else
            m_header[i]->setGeometry(
                QRectF(band.left() + band.width() * double(i) / 3, band.top(), band.width() / 3, band.height()).toRect());
    }
    // Every label was shown above; this hides the empty parts again, and all of them on a first
    // page without a header.
    updateHeaderVisibility();
}

void PageView::updateHeaderVisibility()
{
    const HeaderContent& content = m_configuration.headerContent;
    if (content.isEmpty() || m_configuration.headerFooterHeights.headerHeight <= 0)
        return;
    const QString texts[3] = {content.leftText, content.centerText, content.rightText};
    // The first page is the one with index 0, whatever number it prints.
    const bool hideAll = m_pageIndex == 0 && !content.showOnFirstPage;
    for (size_t i = 0; i < m_header.size(); ++i)
        m_header[i]->setHidden(hideAll || texts[i].isEmpty());
}

void PageView::updateAccessibilityMetadata()
{
    // The name holds the page's place in the document, so it has to be set again when the index,
    // the count or the text view changes.
    m_textView->setAccessibleName(tr("Document text, ") + accessibilityPageDescription());
    m_textView->setAccessibleDescription(tr("Editable text in the paginated document editor."));
}

void PageView::updatePageAppearance()
{
    // The labels in the paper's secondary label colour.
    const QColor secondary = isDarkPaper(m_pageBackground) ? QColor::fromRgbF(1, 1, 1, 0.55) : QColor::fromRgbF(0, 0, 0, 0.5);
    QLabel* labels[4] = {m_pageNumber, m_header[0], m_header[1], m_header[2]};
    for (QLabel* label : labels) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, secondary);
        label->setPalette(colours);
    }
    if (m_showPageStyling) {
        // An installed shadow is reused; there is none on the first call or after styling was
        // switched off.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(shadow);
        }
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.15));
        shadow->setOffset(0, 2);
        shadow->setBlurRadius(8);
    } else {
        // Qt deletes the effect it removes, so no pointer to the shadow is kept between calls.
        setGraphicsEffect(nullptr);
    }
    update();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_pageBackground);
    if (!m_showPageStyling)
        return;
    // A hairline border in the separator colour.
    const QColor separator = isDarkPaper(m_pageBackground) ? QColor::fromRgbF(1, 1, 1, 0.1) : QColor::fromRgbF(0, 0, 0, 0.1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(separator, 0.5));
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width is 0.25, so this inset keeps the whole line inside the widget, from 0
    // to 0.5 at the left and top edges.
    painter.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

// Page count, setup and paper colour survive; text, index and delegate are reset.
void PageView::prepareForRecycling()
{
    // Emptied, not cleared: a text view on the document's shared text leaves that text alone
    // and is given an empty one of its own.
    if (m_sharedText && m_textView->document() == m_sharedText) {
        // The new document is a child of the text view and is deleted with it.
        m_textView->setDocument(new QTextDocument(m_textView));
        m_sharedText = nullptr;
    } else {
        m_textView->setPlainText(QString());
    }
    setPageIndex(0);
    setDelegate(nullptr);
}

// Leaves the text view alone; a text is attached through configureTextView. An equal setup is
// skipped, but setPageIndex still refreshes the number and the header.
void PageView::configureForPage(int pageIndex, const PageConfiguration& configuration)
{
    setPageConfiguration(configuration);
    setPageIndex(pageIndex);
}

// Without a parent nothing deletes the page any more, so whoever called this has to keep it or
// delete it.
void PageView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

namespace PageViewFactory {

// With a null parent the caller owns the returned page.
PageView* createPageView(QTextDocument* text, int pageIndex, const PageConfiguration& configuration, QWidget* parent)
{
    auto* view = new PageView(text, configuration, parent);
    view->setPageIndex(pageIndex);
    return view;
}

// Keeps the page's setup and count, but gives it a new text view, so textView() must be asked
// again.
void recyclePageView(PageView* view, QTextDocument* text, int pageIndex)
{
    view->configureTextView(text);
    view->setPageIndex(pageIndex);
}

} // namespace PageViewFactory

} // namespace mirefell
