/*
 * Shows two independent pieces in one row: a page count, hidden until a number is set, and a
 * one-line summary of the running header. Values come in through setPageCount and setHeader and
 * are kept only as label texts, which pageText and previewText read back.
 */
#include "views/editor/ManuscriptStatusBar.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace mirefell {

QString ManuscriptStatusBar::headerPreview(const QString& left, const QString& center, const QString& right,
                                           const QString& documentTitle)
{
    QStringList parts;
    // Left "Draft", an empty centre and right "{page}" give "Draft / PAGE". A text of spaces alone
    // isn't empty and still counts as a part. replace() works in place, hence the copy of the
    // const text.
    for (const QString& text : {left, center, right}) {
        if (!text.isEmpty())
            parts << QString(text).replace(QStringLiteral("{page}"), QStringLiteral("PAGE"));
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" / "));
    return documentTitle.isEmpty() ? tr("No Header") : documentTitle;
}

ManuscriptStatusBar::ManuscriptStatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ManuscriptStatusBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    const auto icon = [this](const char* name) {
        auto* l = new QLabel(this);
        SymbolIcon::showOnLabel(l, QString::fromLatin1(name), 12, AppTheme::Colors::textSecondary);
        return l;
    };
    m_pages = new QWidget(this);
    auto* pages = new QHBoxLayout(m_pages);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(4);
    pages->addWidget(icon("doc.text"));
    m_pageLabel = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_pages);
    pages->addWidget(m_pageLabel);
    row->addWidget(m_pages);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(12);
    row->addWidget(divider);
    // The header's symbol sits close to its preview, as the page symbol to its count.
    auto* headerGroup = new QWidget(this);
    headerGroup->setObjectName(QStringLiteral("HeaderPreviewGroup"));
    auto* header = new QHBoxLayout(headerGroup);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(icon("text.alignleft"));
    // One line, cut at its end with "…" when the strip is short of room.
    m_preview = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), headerGroup);
    // The stretch gives the preview the width the other items leave, and this minimum holds 40
    // pixels for it in a narrow strip.
    m_preview->setMinimumWidth(40);
    header->addWidget(m_preview, 1);
    row->addWidget(headerGroup, 1);
    // Starts with no count and, with all four texts empty, the "No Header" preview.
    m_pages->hide();
    setHeader({}, {}, {}, {});
}

void ManuscriptStatusBar::setPageCount(std::optional<int> pageCount)
{
    // Symbol and label share m_pages, so they come and go together. Only nullopt hides them; a
    // count of 0 reads "Page ~0".
    m_pages->setVisible(pageCount.has_value());
    m_pageLabel->setText(pageCount ? tr("Page ~%1").arg(*pageCount) : QString());
}

void ManuscriptStatusBar::setHeader(const QString& left, const QString& center, const QString& right,
                                    const QString& documentTitle)
{
    m_preview->setText(headerPreview(left, center, right, documentTitle));
}

QString ManuscriptStatusBar::pageText() const
{
    // isVisibleTo(this) tells whether the count was hidden within the bar, so the answer holds
    // even while the bar itself isn't on screen.
    return m_pages->isVisibleTo(this) ? m_pageLabel->text() : QString();
}

QString ManuscriptStatusBar::previewText() const
{
    return m_preview->text();
}

void ManuscriptStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    // Drawn after the background, which would otherwise cover this one-pixel line along the top
    // edge.
    p.fillRect(QRect(0, 0, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
