/*
 * Takes one stored revision through the loading, failed, empty and text pages of a stacked layout.
 * The constructor builds the fixed pages and calls start(), which clears the last outcome and
 * begins a load under a new generation number. The load's callback stores either the text or the
 * error, and refresh() picks the page from those two. m_content keeps the text as it was loaded;
 * colours are adjusted on a copy at each refresh, so a switch between light and dark starts from
 * the stored colours again.
 */
#include "views/editor/FullRevisionPreview.h"
#include "views/editor/RevisionDateText.h"
#include "views/editor/RevisionHeading.h"

#include "platform/text/TextDocumentBridge.h"
#include "theme/Appearance.h"
#include "theme/AppTheme.h"
#include "theme/DocumentTypography.h"
#include "theme/ThemeLabel.h"
#include "views/components/EmptyStateView.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

// The text sits 16 points in from the sides and 12 from the top and bottom. Filling the document
// anew resets its root frame, so this follows every fill.
void setPreviewTextInset(QTextDocument& document)
{
    QTextFrame* root = document.rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // Margins that are already right need no write, so a refresh that kept the text leaves the
    // frame alone.
    if (format.leftMargin() == 16 && format.rightMargin() == 16 && format.topMargin() == 12
        && format.bottomMargin() == 12)
        return;
    format.setLeftMargin(16);
    format.setRightMargin(16);
    format.setTopMargin(12);
    format.setBottomMargin(12);
    root->setFrameFormat(format);
}

} // namespace

void normalizePreviewTextColor(AttributedString& text, const QColor& defaultColor,
                               const std::function<std::optional<QColor>(const QColor&)>& resolveColor)
{
    // The runs are walked on a copy because the callback changes `text` itself. Only attributes
    // change, never the length, so each range taken from the copy still fits `text`.
    const AttributedString snapshot = text;
    snapshot.enumerateRuns({0, snapshot.length()}, [&](const TextAttributes& a, TextRange r) {
        if (!a.foregroundColor || !a.foregroundColor->isValid()) {
            text.modifyAttributes(r, [&](TextAttributes& x) { x.foregroundColor = defaultColor; });
            return;
        }
        if (auto replacement = resolveColor(*a.foregroundColor))
            text.modifyAttributes(r, [&](TextAttributes& x) { x.foregroundColor = *replacement; });
    });
}

std::optional<QColor> resolvePreviewColor(const QColor& color, const QColor& defaultColor)
{
    const QColor c = color.toRgb();
    if (!c.isValid())
        return std::nullopt;
    const double maxC = std::max({c.redF(), c.greenF(), c.blueF()});
    const double minC = std::min({c.redF(), c.greenF(), c.blueF()});
    // Channels less than 0.04 apart count as grey. Grey 0.20 is replaced because its maximum is
    // under 0.32, and grey 0.90 because its minimum is over 0.85. Grey 0.50 passes neither test
    // and keeps its colour, as does a dark blue of (0, 0, 0.30), whose channels lie 0.30 apart.
    if (maxC - minC < 0.04 && (maxC < 0.32 || minC > 0.85)) {
        QColor result = defaultColor;
        result.setAlphaF(c.alphaF());
        return result;
    }
    return std::nullopt;
}

FullRevisionPreview::FullRevisionPreview(RevisionSnapshotStore::Entry revision,
                                         std::function<QCoro::Task<Expected<AttributedString, QString>>(QString)> load,
                                         QWidget* parent)
    : QWidget(parent), m_revision(std::move(revision)), m_load(std::move(load))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = revisionHeading(tr("Saved Draft"), this);
    title->setContentsMargins(16, 16, 16, 0);
    column->addWidget(title);
    auto* date = new ThemeLabel(revisiondates::dateTimeText(m_revision.modifiedAt, QLocale()),
                                AppTheme::Colors::textSecondary, font(), this);
    date->setObjectName(QStringLiteral("revisionDate"));
    date->setContentsMargins(16, 0, 16, 16);
    column->addWidget(date);
    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);

    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* bar = new QProgressBar(m_loading);
    // A range of 0 to 0 turns the bar into a busy indicator, since the load reports no progress.
    bar->setRange(0, 0);
    bar->setMaximumWidth(160);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(bar, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(new QLabel(tr("Opening draft…"), m_loading), 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(m_loading);
    m_empty = new EmptyStateView(QStringLiteral("doc"), tr("Empty Draft"), QString(), QString(), {},
                                 AppTheme::Colors::textSecondary, this);
    m_stack->addWidget(m_empty);
    m_textView = new QTextEdit(this);
    m_textView->setReadOnly(true);
    // The draft fills the detail edge to edge, as the comparison does: no frame round it.
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textView->setAccessibleName(tr("Saved draft text"));
    // Text the author typed in the editor's own face reads at the size the editors show it.
    m_textView->setFont(DocumentTypography::body());
    m_textView->document()->setDefaultFont(m_textView->font());
    m_stack->addWidget(m_textView);
    // Comes last because refresh(), called from start(), switches among the pages built above.
    start();
}

void FullRevisionPreview::retry()
{
    start();
}

void FullRevisionPreview::start()
{
    // Both outcomes are cleared before refresh(), so the loading page shows and an earlier failure
    // page goes away. Raising the generation then disowns a load that is still running.
    m_content.reset();
    m_error.reset();
    refresh();
    load(++m_generation);
}

void FullRevisionPreview::load(quint64 generation)
{
    QCoro::connect(m_load(m_revision.id), this,
                   [this, generation](const Expected<AttributedString, QString>& loaded) {
                       // If retry() is called while load 1 runs, m_generation becomes 2, and the
                       // result of load 1 is dropped here whichever load finishes first.
                       if (generation != m_generation)
                           return;
                       if (loaded)
                           m_content = *loaded;
                       else
                           m_error = loaded.error();
                       refresh();
                   });
}

void FullRevisionPreview::changeEvent(QEvent* event)
{
    // Only the text page has colours worked out in refresh(). That sets the palette of m_textView
    // alone, not of this widget, so it doesn't lead back here.
    if (event->type() == QEvent::PaletteChange && m_content && !m_content->isEmpty())
        refresh();
    QWidget::changeEvent(event);
}

void FullRevisionPreview::refresh()
{
    // The failure page is built anew for each error, as it carries the message. Its own Retry
    // button can lead here through retry() and start(), so it is deleted later, once its click
    // handler has returned.
    if (m_failure) {
        m_stack->removeWidget(m_failure);
        m_failure->deleteLater();
        m_failure = nullptr;
    }
    if (m_error) {
        m_failure = new EmptyStateView(QStringLiteral("exclamationmark.triangle"), tr("Couldn’t Open Draft"), *m_error,
                                       tr("Retry"), [this] { retry(); }, AppTheme::Colors::textSecondary, this);
        m_stack->addWidget(m_failure);
        m_stack->setCurrentWidget(m_failure);
    } else if (m_content && !m_content->isEmpty()) {
        const bool dark = Appearance::isDark();
        const QColor defaultColor = dark ? QColor(Qt::white) : QColor(Qt::black);
        QPalette p = m_textView->palette();
        p.setColor(QPalette::Base, dark ? QColor::fromRgbF(0.18, 0.18, 0.18) : QColor(Qt::white));
        m_textView->setPalette(p);
        AttributedString copy = *m_content;
        normalizePreviewTextColor(copy, defaultColor,
                                  [&](const QColor& c) { return resolvePreviewColor(c, defaultColor); });
        // The document is read back and compared with the recoloured copy; when they match, the
        // fill is skipped and the reader's selection stays.
        if (textbridge::toAttributedString(*m_textView->document()) != copy)
            textbridge::fill(*m_textView->document(), copy);
        setPreviewTextInset(*m_textView->document());
        m_stack->setCurrentWidget(m_textView);
    } else if (m_content) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
    // Sent after every refresh, a palette change included, so a listener can be called with
    // content and error unchanged.
    emit stateChanged();
}

} // namespace mirefell
