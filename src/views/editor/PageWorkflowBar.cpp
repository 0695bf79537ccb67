/*
 * Lays out a caption and two capsule buttons in a row and passes the buttons' clicks on as the
 * bar's own signals. A resize, or a change of font, style or language, leads to fit(), which
 * compares the bar's width with what the full texts need and switches both buttons together. That
 * need is added up in requiredWidth from the buttons' own measurements, so either form can be
 * measured without being shown. The sum repeats the row's margins and spacings and must change
 * with them.
 */
#include "views/editor/PageWorkflowBar.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace mirefell {

namespace {

// Measuring and painting both use these four values, so the drawn content matches the size the
// button asked for.
constexpr int workflowPillPadX = 12;
constexpr int workflowPillPadY = 6;
constexpr int workflowPillSymbol = 14;
constexpr int workflowPillGap = 5;

// A pill: the label in the accent colour on the accent background, clipped to a capsule. The
// compact form shows the symbol alone.
class WorkflowPillButton : public QToolButton {
public:
    WorkflowPillButton(const QString& symbol, const QString& label, QWidget* parent) : QToolButton(parent), m_symbolName(symbol)
    {
        setText(label);
        setAccessibleName(label);
        setToolTip(label);
        setFont(AppTheme::Typography::captionSemibold());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    // The tool button style is the sole record of the form; sizeHint and paintEvent read it back.
    void setCompact(bool compact)
    {
        setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // The size policy is fixed, so the layout gives the button exactly its size hint and has
        // to be told that the hint has changed.
        updateGeometry();
        update();
    }

    // Measures either form whichever is shown. Compact gives 14 + 2 * 12 = 38; a label 70.2 wide
    // is rounded up to 71 and gives 14 + 5 + 71 + 24 = 114.
    int widthFor(bool compact) const
    {
        const int content = compact ? workflowPillSymbol
                                    : workflowPillSymbol + workflowPillGap
                                          + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
        return content + 2 * workflowPillPadX;
    }

    QSize sizeHint() const override
    {
        // The taller of symbol and text line decides: a font 16 high gives 28 with the padding,
        // one 11 high gives 14 + 12 = 26.
        const int line = std::max(workflowPillSymbol, QFontMetrics(font()).height());
        return {widthFor(toolButtonStyle() == Qt::ToolButtonIconOnly), line + 2 * workflowPillPadY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and Enter press the pill as Space does.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Shows the button pressed for a moment before clicked is emitted, so the bar's signal
            // follows shortly after the key and not within this call.
            animateClick();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height as radius turns both ends into semicircles.
        const double radius = box.height() / 2;
        double strength = 0.1;
        // Tested before the hover, since a button pressed with the mouse is also under the
        // pointer.
        if (isDown())
            strength = 0.26;
        else if (underMouse())
            strength = 0.18;
        const QColor fill = AppTheme::Colors::accent.withOpacity(strength).resolve(this);
        QPainterPath capsule;
        capsule.addRoundedRect(box, radius, radius);
        p.fillPath(capsule, fill);
        // The label in the theme's accent colour itself, on its pale accent capsule.
        const QColor ink = isEnabled() ? AppTheme::Colors::accent.resolve(this) : AppTheme::Colors::textSecondary.resolve(this);
        if (hasFocus()) {
            p.setPen(QPen(ink, 1.5));
            p.drawPath(capsule);
        }
        const bool compact = toolButtonStyle() == Qt::ToolButtonIconOnly;
        const double contentWidth = widthFor(compact) - 2 * workflowPillPadX;
        // Centres the content if the button is wider than its hint. At a width of 114 the content
        // takes 90, so the symbol starts at 12 and ends at 26, and the label starts at 31.
        const double left = (width() - contentWidth) / 2;
        const QRectF symbol(left, (height() - workflowPillSymbol) / 2.0, workflowPillSymbol, workflowPillSymbol);
        SymbolIcon::paint(p, symbol, m_symbolName, ink);
        if (!compact) {
            p.setPen(ink);
            p.setFont(font());
            // The label's box runs to the button's right edge, padding included, so a small
            // rounding difference does not cut off the last letter.
            const QRectF label(symbol.right() + workflowPillGap, 0, width() - symbol.right() - workflowPillGap, height());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    }

private:
    QString m_symbolName;
};

} // namespace

PageWorkflowBar::PageWorkflowBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageWorkflowBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(0, 0, 0, 0);
    // requiredWidth counts this gap as a literal 4; the two must stay equal.
    caption->setSpacing(4);
    m_symbol = new QLabel(this);
    SymbolIcon::showOnLabel(m_symbol, u"doc.text", 14, AppTheme::Colors::textSecondary);
    m_caption = new ThemeLabel(tr("Page Layout"), AppTheme::Colors::textSecondary, AppTheme::Typography::captionSemibold(), this);
    m_caption->setObjectName(QStringLiteral("PageLayoutCaption"));
    // The caption holds its hinted width, as requiredWidth assumes.
    m_caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    caption->addWidget(m_symbol);
    caption->addWidget(m_caption);
    row->addLayout(caption);
    // Takes all spare width and so pushes the pills to the trailing end.
    row->addStretch(1);
    m_setup = new WorkflowPillButton(QStringLiteral("doc.badge.gearshape"), tr("Page Setup"), this);
    m_setup->setObjectName(QStringLiteral("PageSetupButton"));
    connect(m_setup, &QToolButton::clicked, this, &PageWorkflowBar::pageSetupRequested);
    row->addWidget(m_setup);
    m_submission = new WorkflowPillButton(QStringLiteral("textformat.alt"), tr("Apply Standard Manuscript Format"), this);
    m_submission->setObjectName(QStringLiteral("SubmissionLayoutButton"));
    m_submission->setToolTip(tr("Applies standard manuscript formatting, adds the first-page title sheet, running header, "
                                "page numbers, and chapter page breaks for editor submission."));
    // Read back from the tooltip, so the explanation is the same for the pointer and for a screen
    // reader.
    m_submission->setAccessibleDescription(m_submission->toolTip());
    connect(m_submission, &QToolButton::clicked, this, &PageWorkflowBar::submissionLayoutRequested);
    row->addWidget(m_submission);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// With a symbol 14 wide, a caption 80 wide and two compact pills of 38, the sum is 16 + 14 + 4 +
// 80 + 8 + 38 + 8 + 38 + 16 = 222.
int PageWorkflowBar::requiredWidth(bool compact) const
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // The members have the base type because the pill class is local to this source file. The
    // constructor puts nothing but pills in them, which the casts here and in fit() rely on.
    const auto* setup = static_cast<const WorkflowPillButton*>(m_setup);
    const auto* submission = static_cast<const WorkflowPillButton*>(m_submission);
    return margins.left() + m_symbol->sizeHint().width() + 4 + m_caption->sizeHint().width() + spacing
           + setup->widthFor(compact) + spacing + submission->widthFor(compact) + margins.right();
}

QSize PageWorkflowBar::minimumSizeHint() const
{
    // The compact variant is the least the bar asks for; the full one is chosen when it fits.
    return {requiredWidth(true), QWidget::minimumSizeHint().height()};
}

void PageWorkflowBar::fit()
{
    // The full width does not depend on the form now shown, so switching cannot reverse the result
    // and make the bar flicker between the two. A width exactly equal to the need still shows the
    // texts.
    const bool compact = width() < requiredWidth(false);
    if (compact == m_compact)
        return;
    m_compact = compact;
    static_cast<WorkflowPillButton*>(m_setup)->setCompact(compact);
    static_cast<WorkflowPillButton*>(m_submission)->setCompact(compact);
}

void PageWorkflowBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void PageWorkflowBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // These can change the width the texts need while the bar keeps its size, so no resize event
    // would bring fit() about.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LanguageChange)
        fit();
}

void PageWorkflowBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    // Painted after the background, as a line one pixel high along the bottom edge.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
