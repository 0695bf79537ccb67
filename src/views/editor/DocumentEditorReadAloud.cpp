/*
 * Builds the playback bar of a screen and keeps it in line with the read-aloud controller. Button
 * clicks and menu actions go to the controller, which reaches the editor through four callbacks;
 * its stateChanged signal comes back to refreshBar, which sets the bar's visibility, texts and
 * icon and the editor's insertion point. The bar is a strip that measures its two parts and
 * switches between one row and two, and its status line gives digits a common width so that a
 * running percentage stays still.
 */
#include "views/editor/DocumentEditorReadAloud.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichTextEditor.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// A line of text whose digits all take the width of the widest one, so a running percentage
// does not make the line shiver; drawn in the secondary colour.
class EqualDigitsLabel : public QLabel {
public:
    explicit EqualDigitsLabel(QWidget* parent) : QLabel(parent) {}

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(lineWidth(metrics), metrics.height()).toSize() + QSize(1, 0);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(AppTheme::Colors::textSecondary.resolve(this));
        const QFontMetricsF metrics(font());
        const double digit = digitWidth(metrics);
        double x = 0;
        // Centres the line vertically: in a label 20 high, with a font height of 16 and an ascent
        // of 12, the baseline lies at 2 + 12 = 14.
        const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        for (const QChar c : text()) {
            const double advance = metrics.horizontalAdvance(c);
            if (c.isDigit()) {
                // A narrower digit is centred in its cell: with a widest digit of 8, one of 6 is
                // drawn 1 to the right, and the next character still starts 8 further on.
                p.drawText(QPointF(x + (digit - advance) / 2, baseline), QString(c));
                x += digit;
            } else {
                p.drawText(QPointF(x, baseline), QString(c));
                x += advance;
            }
        }
    }

private:
    // Measured anew from the metrics passed in, so a change of font needs no cached value cleared.
    static double digitWidth(const QFontMetricsF& metrics)
    {
        double widest = 0;
        for (char16_t d = u'0'; d <= u'9'; ++d)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
        return widest;
    }
    // Has to add up widths just as paintEvent advances, or the size hint would not fit the line
    // drawn.
    double lineWidth(const QFontMetricsF& metrics) const
    {
        const double digit = digitWidth(metrics);
        double width = 0;
        for (const QChar c : text())
            width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
        return width;
    }
};

// A strip with a theme background and a hairline along its top edge. Its status and buttons
// stand in one row where the width holds both at their natural sizes, else the buttons go on a
// line of their own below the status.
class ReadAloudStrip : public QFrame {
public:
    explicit ReadAloudStrip(QWidget* parent) : QFrame(parent) {}

    // Called once the row is complete: fit sets alignments by widget and a stretch by index, so
    // the status, the stretch and the buttons must already be in `box`, in that order.
    void setParts(QBoxLayout* box, QWidget* status, QWidget* buttons)
    {
        m_box = box;
        m_statusPart = status;
        m_buttonsPart = buttons;
        fit();
    }
    // The layout's direction is the only record of the current arrangement; before setParts the
    // strip counts as not narrow.
    bool isNarrow() const { return m_box && m_box->direction() == QBoxLayout::TopToBottom; }
    // As narrow as the stacked layout allows, so that a narrow window can have it.
    QSize minimumSizeHint() const override
    {
        if (!m_box)
            return QFrame::minimumSizeHint();
        const QMargins margins = m_box->contentsMargins();
        // Stacked parts share the width, so the wider one decides. With margins of 12 on both
        // sides and parts of 90 and 160 the strip can shrink to 184.
        const int width = margins.left() + margins.right()
            + std::max(m_statusPart->minimumSizeHint().width(), m_buttonsPart->minimumSizeHint().width());
        return {width, m_box->minimumSize().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        fit();
    }
    bool event(QEvent* event) override
    {
        // A new status or button text changes the natural widths without resizing the strip, and
        // this request is how it hears of that.
        if (event->type() == QEvent::LayoutRequest)
            fit();
        return QFrame::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
        p.fillRect(QRect(0, 0, width(), 1), AppTheme::Colors::divider.resolve(this));
    }

private:
    // Chooses the arrangement from the natural widths. With margins of 12 and 12, a status of 150,
    // a gap of 12 and buttons of 160, the row needs 346: at 346 it stays one row, at 345 the
    // buttons move below.
    void fit()
    {
        if (!m_box)
            return;
        const QMargins margins = m_box->contentsMargins();
        const int wide = margins.left() + margins.right() + m_statusPart->sizeHint().width() + 12
            + m_buttonsPart->sizeHint().width();
        const bool narrow = width() < wide;
        // Leaves the layout alone unless the arrangement changes; setting it again would ask for
        // another layout, which comes back here through event.
        if (narrow == isNarrow())
            return;
        m_box->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_box->setSpacing(narrow ? 8 : 12);
        const Qt::Alignment along = narrow ? Qt::AlignLeft : Qt::AlignVCenter;
        m_box->setAlignment(m_statusPart, along);
        m_box->setAlignment(m_buttonsPart, along);
        // Item 1 is the stretch between the parts. It pushes the buttons to the right end of a
        // row, and gets no share when stacked, where it would open a vertical gap.
        m_box->setStretch(1, narrow ? 0 : 1);
    }

    QBoxLayout* m_box = nullptr;
    QWidget* m_statusPart = nullptr;
    QWidget* m_buttonsPart = nullptr;
};

} // namespace

DocumentEditorReadAloud::DocumentEditorReadAloud(DocumentEditorView& screen, TextToSpeechService* speech,
                                                 Settings& settings, QWidget* barParent)
    : QObject(&screen), m_screen(screen)
{
    DocumentEditorView* s = &screen;
    // The controller knows the screen only through these callbacks. The editor is looked up at
    // each call, not captured, so a screen that has changed its editor is read from the new one.
    m_controller = new EditorReadAloudController(
        {[s] { return s->editor(); }, [s] { s->flushPendingEdits(); },
         [s](TextRange caret) { s->expectSelection(caret); },
         [s](const QString& message) { s->reportError(message); }},
        speech, settings, &screen);
    connect(m_controller, &EditorReadAloudController::stateChanged, this, &DocumentEditorReadAloud::refreshBar);

    m_bar = new ReadAloudStrip(barParent);
    m_bar->setObjectName(QStringLiteral("ReadAloudBar"));
    m_bar->setAccessibleName(tr("Read Aloud playback controls"));
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, m_bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* statusPart = new QWidget(m_bar);
    auto* status = new QVBoxLayout(statusPart);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(6);
    auto* title = new QLabel(tr("Read Aloud"), statusPart);
    title->setFont(AppTheme::Typography::headline());
    m_status = new EqualDigitsLabel(statusPart);
    m_status->setObjectName(QStringLiteral("ReadAloudStatus"));
    m_status->setFont(AppTheme::Typography::caption());
    status->addWidget(title, 0, Qt::AlignLeft);
    status->addWidget(m_status, 0, Qt::AlignLeft);
    row->addWidget(statusPart, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* buttonsPart = new QWidget(m_bar);
    auto* buttons = new QHBoxLayout(buttonsPart);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    // Its text, icon and tooltip depend on the playback state and are set in refreshBar, not here.
    m_primary = new QToolButton(buttonsPart);
    m_primary->setObjectName(QStringLiteral("ReadAloudPrimaryButton"));
    m_primary->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_primary, &QToolButton::clicked, this, [this] { m_controller->togglePause(); });
    auto* stop = new QToolButton(buttonsPart);
    stop->setText(tr("Stop"));
    stop->setIcon(SymbolIcon::icon(u"stop.fill"));
    stop->setToolTip(tr("Stop Read Aloud"));
    stop->setAccessibleName(tr("Stop Read Aloud"));
    stop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(stop, &QToolButton::clicked, this, &DocumentEditorReadAloud::stop);
    buttons->addWidget(m_primary);
    buttons->addWidget(stop);
    row->addWidget(buttonsPart, 0, Qt::AlignVCenter);
    static_cast<ReadAloudStrip*>(m_bar)->setParts(row, statusPart, buttonsPart);
}

void DocumentEditorReadAloud::handlePrimaryAction()
{
    // The caret as it is now: moving it with the keys changes no selection, so the range last
    // reported may still be where a click left it.
    const TextRange caret = m_screen.editor() ? m_screen.editor()->selectedRange() : m_screen.selectedRange();
    // Only the location counts: with a passage selected, its start is passed on and its length
    // plays no part.
    m_controller->handlePrimaryAction(caret.location);
}

void DocumentEditorReadAloud::restart(int location)
{
    m_controller->restart(location);
}

void DocumentEditorReadAloud::stop()
{
    m_controller->stop();
}

// Runs in full for the idle state too. The bar is hidden then, but the editor still has to be told
// that speaking is over, so that its insertion point is no longer held back.
void DocumentEditorReadAloud::refreshBar()
{
    const PlaybackState state = m_controller->playbackState();
    // Under the whole screen, the history included: a reading paused for it is resumed or
    // stopped from there.
    m_bar->setVisible(state != PlaybackState::idle);
    const bool speaking = state == PlaybackState::speaking;
    // The fraction is cut, not rounded: 0.426 shows as 42% and 0.999 as 99%, so 100% appears only
    // when the progress has reached 1.
    m_status->setText(QStringLiteral("%1 \u00B7 %2%")
                          .arg(speaking ? tr("Reading") : tr("Paused"))
                          .arg(int(m_controller->progress() * 100)));
    m_primary->setText(speaking ? tr("Pause") : tr("Resume"));
    m_primary->setIcon(SymbolIcon::icon(speaking ? u"pause.fill" : u"play.fill"));
    const QString label = speaking ? tr("Pause Read Aloud") : tr("Resume Read Aloud");
    m_primary->setToolTip(label);
    m_primary->setAccessibleName(label);
    // The screen may have no editor at the moment; the bar is updated all the same. Pausing gives
    // the insertion point back just as stopping does.
    if (RichTextEditor* editor = m_screen.editor())
        editor->setTTSHideInsertionPoint(speaking);
}

} // namespace mirefell
