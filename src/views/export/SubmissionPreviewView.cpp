/*
 * Paints a scaled-down page of the manuscript on a card and lets the user switch between title
 * page and manuscript page. The view owns the content and the selected page; setContent() and
 * setSelectedPage() change them and then call refresh(), which copies the result into the card and
 * schedules a repaint. The card takes its geometry from the content's page configuration at each
 * paint, so it keeps no layout between paints. Body text is broken by wrappedLines() and drawn
 * line by line.
 */
#include "views/export/SubmissionPreviewView.h"

#include "theme/AppTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

namespace mirefell {

// Draws whatever `content` and `titlePage` hold at paint time. Assigning them does not repaint by
// itself, so the owner must call update() afterwards.
class SubmissionPreviewCard : public QWidget {
public:
    explicit SubmissionPreviewCard(QWidget* parent) : QWidget(parent)
    {
        setMinimumHeight(420);
        setMaximumHeight(420);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    SubmissionPreviewContent content;
    bool titlePage = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PageConfiguration config = content.pageConfiguration();
        QSizeF page = dimensions(config.pageSize);
        if (config.orientation == PageOrientation::landscape)
            page.transpose();
        const double cardWidth = std::min(320.0, double(width()));
        // One scale factor turns page units into pixels for both axes, so proportions hold. A page
        // 612 by 792 on a card 320 wide gives s of about 0.523 and a card height of about 414. In
        // a widget narrower than 320 the card shrinks with it.
        const double s = cardWidth / page.width();
        const double cardHeight = page.height() * s;
        const QRectF card((width() - cardWidth) / 2.0, 0, cardWidth, cardHeight);
        // Shadow, paper and border.
        QPainterPath outline;
        outline.addRoundedRect(card, 8, 8);
        // A soft shadow 10 points wide: rings stacked so the darkness fades out over the blur.
        constexpr int blur = 10;
        // Each ring covers all the smaller ones, so their alphas add up towards the card. Each has
        // alpha 3 (255 * 0.12 / 10, rounded): the outer edge gets one layer, the area beside the
        // card ten. The rings are filled before the paper, which hides their middle.
        for (int i = blur; i > 0; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(card.translated(0, 4).adjusted(-i, -i, i, i), 8 + i, 8 + i);
            p.fillPath(shadow, QColor(0, 0, 0, std::max(1, int(std::round(255 * 0.12 / blur)))));
        }
        p.fillPath(outline, Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, int(255 * 0.08)), 1));
        p.drawPath(outline);
        p.save();
        p.translate(card.topLeft());
        // The origin now lies at the card's corner, so the outline is moved back by the same
        // offset before it becomes the clip. Text running past the paper's edge is cut off here;
        // restore() at the end undoes both clip and translation.
        p.setClipPath(QPainterPath(outline.translated(-card.topLeft())));
        // The floor keeps small previews legible at the cost of exact scale: with s at 0.523, 12 *
        // s is about 6.3, so the text is drawn at 8 pixels.
        const double f = std::max(12 * s, 8.0);
        const auto font = [](double size) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setPixelSize(std::max(1, int(std::round(size))));
            return font;
        };
        const auto ink = [](double alpha) { return QColor(0, 0, 0, int(255 * alpha)); };
        if (titlePage) {
            p.setFont(font(f));
            p.setPen(ink(0.9));
            const QFontMetricsF metrics(p.font());
            double y = 36 * s;
            for (const QString& line : content.contactLines()) {
                // Drawing at a point places the baseline there, so the ascent is added to make `y`
                // the top of the line.
                p.drawText(QPointF(40 * s, y + metrics.ascent()), line);
                y += metrics.height() + 2 * s;
            }
            // Starts at the same height as the first contact line, with its right edge 40 page
            // units in from the paper's edge.
            p.drawText(QRectF(0, 36 * s, cardWidth - 40 * s, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                       content.wordCountLine());
            QTextOption centred(Qt::AlignHCenter);
            centred.setWrapMode(QTextOption::WordWrap);
            p.setFont(font(std::max(12 * s, 10.0)));
            p.setPen(ink(0.95));
            const QRectF titleRect(16 * s, 0.46 * cardHeight, cardWidth - 32 * s, cardHeight * 0.2);
            // The title may wrap, so its real height is measured first and the author's name is
            // placed under its last line. It uses the font set just above; measuring before that
            // change would give the wrong bottom edge.
            const QRectF titleBounds = p.boundingRect(titleRect, Qt::AlignHCenter | Qt::TextWordWrap, content.resolvedTitle());
            p.drawText(titleRect, content.resolvedTitle(), centred);
            p.setFont(font(f));
            p.setPen(ink(0.92));
            p.drawText(QRectF(16 * s, titleBounds.bottom() + 6 * s, cardWidth - 32 * s, cardHeight * 0.2),
                       content.resolvedAuthorName(), centred);
        } else {
            const PageMargins& m = config.margins;
            const double headerHeight = config.headerFooterHeights.headerHeight;
            const QRectF header = headerHeight > 0
                                      ? QRectF(m.left * s, m.top * s, (page.width() - m.left - m.right) * s, headerHeight * s)
                                      : QRectF();
            const QRectF footerFrame = config.footerFrame();
            const QRectF footer(footerFrame.x() * s, footerFrame.y() * s, footerFrame.width() * s, footerFrame.height() * s);
            // The header's height and spacing push the body down only when the header has a
            // height; otherwise the body starts right at the top margin.
            const double bodyTop = m.top + (headerHeight > 0 ? headerHeight + config.headerFooterHeights.headerSpacing : 0);
            const QSizeF area = config.textAreaSize();
            const QRectF body(m.left * s, bodyTop * s, area.width() * s, area.height() * s);
            p.setFont(font(f));
            p.setPen(ink(0.9));
            const QFontMetricsF metrics(p.font());
            p.drawText(QRectF(header.x(), header.y(), header.width(), metrics.height()), Qt::AlignRight | Qt::AlignTop,
                       content.runningHeaderText());
            p.drawText(QRectF(footer.x(), footer.y(), footer.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                       content.pageNumberText());
            double y = body.y();
            QFont label = AppTheme::Typography::captionSmall();
            p.setFont(label);
            p.setPen(palette().color(QPalette::PlaceholderText));
            const QFontMetricsF labelMetrics(label);
            p.drawText(QPointF(body.x(), y + labelMetrics.ascent()), content.manuscriptPageLabel());
            y += labelMetrics.height() + std::max(14 * s, 8.0);
            p.setFont(font(f));
            p.setPen(ink(0.92));
            const double indent = std::max(36 * s, 12.0);
            const double lineSpacing = std::max(12 * s, 6.0);
            for (const QString& paragraph : content.bodyPreviewParagraphs()) {
                // Paragraphs starting below the paper are skipped. One that starts above the edge
                // is drawn in full and the clip hides its tail.
                if (y > cardHeight)
                    break;
                // Only the left edge and width are used below. The width shrinks by the indent, so
                // lines still end at the body's right edge.
                const QRectF bounds(body.x() + indent, y, body.width() - indent, cardHeight);
                // Wrapped lines sit `lineSpacing` apart beyond the font's own height.
                double lineY = y;
                for (const QString& line : SubmissionPreviewView::wrappedLines(paragraph, p.font(), bounds.width())) {
                    p.drawText(QPointF(bounds.x(), lineY + metrics.ascent()), line);
                    lineY += metrics.height() + lineSpacing;
                }
                y = lineY + std::max(14 * s, 8.0);
            }
        }
        p.restore();
    }
};

// Breaks text with the given font, so the caller must draw with that same font or lines may
// overrun the column.
QStringList SubmissionPreviewView::wrappedLines(const QString& paragraph, const QFont& font, double width)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // A word wider than the column is split rather than left to overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before reading the
        // line's length or creating the next line. The minimum of 1 guards against a zero or
        // negative column, as when the indent exceeds the body width.
        line.setLineWidth(std::max(1.0, width));
        // Trimming removes the space left at a break.
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

SubmissionPreviewView::SubmissionPreviewView(SubmissionPreviewContent content, QWidget* parent)
    : QWidget(parent), m_content(std::move(content))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_picker = new QWidget(this);
    auto* pickerLayout = new QHBoxLayout(m_picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_pickerButtons = new QButtonGroup(this);
    m_picker->setAccessibleName(tr("Preview Page"));
    auto* pickerLabel = new QLabel(tr("Preview Page"), m_picker);
    pickerLabel->setObjectName(QStringLiteral("previewPageLabel"));
    pickerLayout->addWidget(pickerLabel);
    pickerLayout->addSpacing(8);
    for (SubmissionPreviewPage page : {SubmissionPreviewPage::titlePage, SubmissionPreviewPage::manuscriptPage}) {
        auto* button = new QPushButton(SubmissionPreviewContent::pageTitle(page), m_picker);
        button->setCheckable(true);
        button->setObjectName(page == SubmissionPreviewPage::titlePage ? QStringLiteral("titlePageSegment")
                                                                       : QStringLiteral("manuscriptPageSegment"));
        // The page's enum value serves as button id; the click handler casts it back and refresh()
        // uses it to find the button.
        m_pickerButtons->addButton(button, int(page));
        pickerLayout->addWidget(button);
    }
    // idClicked reports clicks and not setChecked(), so refresh() can check a button without
    // calling back into setSelectedPage().
    connect(m_pickerButtons, &QButtonGroup::idClicked, this,
            [this](int id) { setSelectedPage(SubmissionPreviewPage(id)); });
    layout->addWidget(m_picker);
    m_card = new SubmissionPreviewCard(this);
    layout->addWidget(m_card);
    auto* caption = new QLabel(tr("Preview approximates the exported DOCX layout so you can confirm the title page and "
                                  "running header before saving."),
                               this);
    caption->setWordWrap(true);
    caption->setFont(AppTheme::Typography::caption());
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);
    // Must come after the picker, its buttons and the card exist, since refresh() uses all three.
    refresh();
}

void SubmissionPreviewView::setContent(SubmissionPreviewContent content)
{
    const bool hadTitlePage = m_content.options.includeTitlePage;
    m_content = std::move(content);
    // Switching the title page off also moves the selection, so switching it on again later leaves
    // the manuscript page showing until the user picks the title page.
    if (hadTitlePage && !m_content.options.includeTitlePage)
        m_selectedPage = SubmissionPreviewPage::manuscriptPage;
    refresh();
}

void SubmissionPreviewView::setSelectedPage(SubmissionPreviewPage page)
{
    m_selectedPage = page;
    refresh();
}

// The selection can still be the title page while the content has none, for instance in a view
// built that way, so the options are checked here too. Such a view shows the manuscript page, and
// moves to the title page once setContent() brings one.
SubmissionPreviewPage SubmissionPreviewView::shownPage() const
{
    return m_content.options.includeTitlePage && m_selectedPage == SubmissionPreviewPage::titlePage
               ? SubmissionPreviewPage::titlePage
               : SubmissionPreviewPage::manuscriptPage;
}

bool SubmissionPreviewView::showsPagePicker() const
{
    return m_content.options.includeTitlePage;
}

void SubmissionPreviewView::refresh()
{
    m_picker->setVisible(showsPagePicker());
    // The group is exclusive by default, so checking this button unchecks the other.
    if (auto* button = m_pickerButtons->button(int(m_selectedPage)))
        button->setChecked(true);
    m_card->content = m_content;
    m_card->titlePage = shownPage() == SubmissionPreviewPage::titlePage;
    m_card->update();
}

} // namespace mirefell
