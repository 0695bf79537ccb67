/*
 * Presents one continuity issue as a tinted card with a header, a description and, where the issue
 * has them, a chapter line and a suggested fix. The constructor builds the child widgets in
 * reading order and creates the optional ones only when their data is present. One severity
 * colour, derived from the issue's raw severity, ties the card together: it tints the icon and the
 * capsule in the constructor, and the background and border in paintEvent().
 */
#include "views/story/ContinuityIssueCard.h"

#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/PlainTextButton.h"
#include "views/components/StoryBibleColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {
// The suggested fix: padding 12 on the success colour at 10 %, radius 8.
class SuggestionPanel : public QWidget {
public:
    SuggestionPanel(const QString& fix, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* text = new ThemeLabel(fix, C::textPrimary, T::bodySmall(), this);
        text->setWordWrap(true);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // The colour is resolved against the widget at each paint and not stored, so a repaint
        // uses whatever applies then.
        painter.fillPath(shape, C::success.withOpacity(0.1).resolve(this));
    }
};
} // namespace

ContinuityIssueCard::ContinuityIssueCard(const ContinuityIssueContent& issue, std::function<void()> onNavigate,
                                         QWidget* parent)
    : QWidget(parent)
    , m_issue(issue)
{
    // Reads m_issue, which the initialiser list has already set.
    const ThemeColor severity = severityColor();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    const QFont headerFont = T::headlineSemibold();
    // The icon takes its size from the line height of the heading font, so the two stay in
    // proportion if the font changes.
    header->addWidget(new SymbolView(issue.typeIcon, QFontMetricsF(headerFont).height(), severity, this), 0,
                      Qt::AlignVCenter);
    // The stretch of 1 gives the title the spare width and pushes the capsule to the right edge.
    header->addWidget(new ThemeLabel(issue.typeDisplayName, C::textPrimary, headerFont, this), 1, Qt::AlignVCenter);
    header->addWidget(new CapsuleLabel(issue.severityDisplayName, T::captionSmall(),
                                       ThemeColor::fixed({1, 1, 1}), severity, this),
                      0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* description = new ThemeLabel(issue.issueDescription, C::textSecondary, T::body(), this);
    description->setWordWrap(true);
    column->addWidget(description);

    // The button sits in the chapter row, so an issue without a chapter number gets no "Go to
    // Issue" even when a callback was passed.
    if (issue.chapterNumber) {
        auto* chapterRow = new QHBoxLayout;
        chapterRow->setSpacing(16);
        auto* label = new QHBoxLayout;
        label->setSpacing(4);
        const QFont caption = T::caption();
        label->addWidget(new SymbolView(QStringLiteral("book"), QFontMetricsF(caption).height() * 0.9, C::textTertiary,
                                        this),
                         0, Qt::AlignVCenter);
        m_chapter = new ThemeLabel(tr("Chapter %1").arg(*issue.chapterNumber), C::textTertiary, caption, this);
        label->addWidget(m_chapter, 0, Qt::AlignVCenter);
        chapterRow->addLayout(label);
        // An empty std::function throws when called, so without a callback there is no button. The
        // lambda keeps its own copy, because the parameter ends with the constructor.
        if (onNavigate) {
            m_navigate = new PlainTextButton(tr("Go to Issue"), T::captionSemibold(), C::accent, this);
            connect(m_navigate, &QAbstractButton::clicked, this, [onNavigate] { onNavigate(); });
            chapterRow->addWidget(m_navigate, 0, Qt::AlignVCenter);
        }
        chapterRow->addStretch(1);
        column->addLayout(chapterRow);
    }

    // The check guards the dereference of suggestedFix further down.
    if (isPresent(issue.suggestedFix)) {
        // The caption and the panel share a container of their own, which lets them sit 6 apart
        // while the card's sections keep 12, and makes m_suggestion cover both.
        m_suggestion = new QWidget(this);
        auto* box = new QVBoxLayout(m_suggestion);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        box->addWidget(new ThemeLabel(tr("Suggestion"), C::textSecondary, T::captionSemibold(), m_suggestion));
        box->addWidget(new SuggestionPanel(*issue.suggestedFix, m_suggestion));
        column->addWidget(m_suggestion);
    }
}

ThemeColor ContinuityIssueCard::severityColor() const
{
    return StoryBibleColors::issueSeverity(m_issue.severityRaw);
}

void ContinuityIssueCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColor severity = severityColor();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, severity.withOpacity(0.05).resolve(this));
    painter.setPen(QPen(severity.withOpacity(0.2).resolve(this), 1));
    // A 1-wide pen is centred on its path, so the outline is moved in by half a pixel to stay
    // inside the widget: at a width of 100 it runs from 0.5 to 99.5. The radius shrinks by the
    // same half, from 12 to 11.5, to follow the filled corner.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

} // namespace mirefell
