/*
 * Shows a reply that is still growing, driven by two timers. New text goes through setContent()
 * into m_content, and render() passes it to the Markdown view either at once or when m_renderTimer
 * fires. m_cursorTimer calls tick(), which flips one flag that sets both the cursor and the dots.
 * The pill's breathing depends on the detection flag, the bubble's visibility and the motion
 * setting, and refreshPulse() weighs them again whenever the flag changes or the bubble is shown
 * or hidden. Showing and hiding also start and stop the cursor timer.
 */
#include "views/ai/StreamingBubble.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/RoundedCornerMac.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// A filled shape whose colour the bubble switches (the cursor bar, the progress dots). A dot's
// change of opacity eases over 0.2 s; the cursor switches at once.
class StreamingMark : public QWidget {
public:
    // Only round marks get a fade animation. For the cursor m_fade stays null, and setOpacity()
    // relies on that to choose between easing and switching at once.
    StreamingMark(QSize size, bool round, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_round(round)
    {
        setFixedSize(size);
        if (m_round) {
            m_fade = new QVariantAnimation(this);
            m_fade->setDuration(AnimationCurve::easeInOut(0.2).durationMs());
            m_fade->setEasingCurve(QEasingCurve::InOutQuad);
            connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                m_painted = value.toDouble();
                update();
            });
        }
    }
    void setOpacity(double opacity)
    {
        // Asking again for the same target returns here, so a fade already on its way to it is not
        // restarted.
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        m_fade ? fadeTo(opacity) : paintAt(opacity);
    }
    // The opacity it shows once any easing is over.
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is resolved at each paint instead of being stored, so a repaint is enough to
        // pick up a new appearance.
        painter.setBrush(AppTheme::Colors::accent.withOpacity(m_painted).resolve(this));
        if (m_round)
            painter.drawEllipse(QRectF(rect()));
        else
            painter.drawRect(rect());
    }

private:
    void paintAt(double opacity)
    {
        m_painted = opacity;
        update();
    }
    void fadeTo(double opacity)
    {
        // Stopped first so that a running fade cannot write m_painted after the direct paint
        // below. An unseen mark, or one under reduced motion, jumps straight to its target.
        m_fade->stop();
        if (!isVisible() || AccessibilitySettings::shared().reduceMotion()) {
            paintAt(opacity);
            return;
        }
        // Starts from what is on screen, not from the old target: a dot caught at 0.7 on its way
        // from 0.4 to 1.0 turns back from 0.7 without a jump.
        m_fade->setStartValue(m_painted);
        m_fade->setEndValue(opacity);
        m_fade->start();
    }

    bool m_round;
    double m_opacity = 1.0;
    double m_painted = 1.0;
    QVariantAnimation* m_fade = nullptr;
};

} // namespace

StreamingBubble::StreamingBubble(const QString& content, bool isDetectingProposals, QWidget* parent)
    : QWidget(parent)
{
    m_textSize = aiChatTextSize(parent);
    const AIChatTextSize textSize = m_textSize;
    const AIChatFonts fonts = AIChatFonts::forSize(textSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new AIChatAvatar(AIChatAvatar::Kind::assistant, 36, 16), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    row->addLayout(column, 1);

    auto* bubble = new RoundedCornerFrame(AppTheme::Colors::backgroundSecondary, 16,
                                          RectCorner(RectCorner::topLeft | RectCorner::topRight | RectCorner::bottomRight));
    auto* bubbleLayout = new QHBoxLayout(bubble);
    bubbleLayout->setContentsMargins(12, 12, 12, 12);
    bubbleLayout->setSpacing(0);
    m_markdown = new MarkdownMessageView(QStringLiteral(" "), false);
    m_markdown->setChatTextSize(textSize);
    m_markdown->setHostStyle(fonts.body, AppTheme::Colors::textPrimary);
    m_markdown->setTextSelectable(false);
    // Keeps the bubble at least one body line high; event() works this out again when the text
    // size changes.
    m_markdown->setMinimumHeight(QFontMetrics(fonts.body).height());
    bubbleLayout->addWidget(m_markdown, 1);
    // The cursor blinks through its opacity and is never hidden, so it keeps its 2 pixels of width
    // and the text beside it does not shift.
    m_cursor = new StreamingMark(QSize(2, 18), false);
    bubbleLayout->addWidget(m_cursor, 0, Qt::AlignBottom);
    column->addWidget(bubble);

    auto* pill = new RoundedCornerFrame(AppTheme::Colors::aiGradientStart.withOpacity(0.08), 12, RectCorner::allCorners);
    pill->setBorder(AppTheme::Colors::aiGradientStart.withOpacity(0.15), 1);
    m_pill = pill;
    auto* pillLayout = new QHBoxLayout(m_pill);
    pillLayout->setContentsMargins(12, 8, 12, 8);
    auto* pillSymbol = new SymbolView(QStringLiteral("sparkle.magnifyingglass"), 13, AppTheme::Colors::aiGradientStart);
    pillLayout->addWidget(pillSymbol);
    // While the pill shows, its symbol breathes between full and half strength.
    auto* breath = new QGraphicsOpacityEffect(pillSymbol);
    pillSymbol->setGraphicsEffect(breath);
    m_pulse = new QSequentialAnimationGroup(this);
    // Two halves of 800 ms make one breath of 1.6 s. The first ends at 0.5, where the second
    // begins, and the second ends at 1.0, so the loop has no jump. The group takes ownership of
    // both.
    for (const auto& [from, to] : {std::pair{1.0, 0.5}, std::pair{0.5, 1.0}}) {
        auto* half = new QPropertyAnimation(breath, "opacity");
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(800);
        half->setEasingCurve(QEasingCurve::InOutQuad);
        m_pulse->addAnimation(half);
    }
    m_pulse->setLoopCount(-1);

    auto* pillText = new QLabel(tr("Analyzing your story for characters, events & details\u2026"));
    setAIChatFont(pillText, AIChatFont::caption, textSize);
    pillText->setWordWrap(true);
    pillLayout->addWidget(pillText, 1);
    column->addWidget(m_pill, 0, Qt::AlignLeft);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(4);
    // Taken by reference to the pointer, so that each new mark is stored in m_dots for tick() and
    // dotOpacity().
    for (QWidget*& dot : m_dots) {
        dot = new StreamingMark(QSize(6, 6), true);
        progress->addWidget(dot);
    }
    progress->addSpacing(4);
    auto* generating = new QLabel(tr("Generating..."));
    setAIChatFont(generating, AIChatFont::captionSmall, textSize);
    QPalette palette = generating->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::textTertiary.resolve(this));
    generating->setPalette(palette);
    progress->addWidget(generating);
    progress->addStretch(1);
    column->addLayout(progress);

    // The timer is only set up here; showEvent() starts it. One full blink takes two ticks, 800
    // ms.
    m_cursorTimer.setInterval(400);
    connect(&m_cursorTimer, &QTimer::timeout, this, &StreamingBubble::tick);
    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &StreamingBubble::render);

    // The bubble is not visible yet, so this cannot start the breathing; showEvent() checks again.
    setIsDetectingProposals(isDetectingProposals);
    m_content = content;
    render();
    // m_showCursor starts true. The first call turns it false, the second true again, which leaves
    // the cursor at 1.0 and the dots at 1.0, 0.4 and 0.4.
    tick(); // shows the starting state without toggling twice
    tick();
}

bool StreamingBubble::event(QEvent* event)
{
    // The labels take their fonts at the new size themselves; the text is laid out anew.
    if (event->type() == aiChatTextSizeChangeEvent()) {
        const AIChatTextSize size = aiChatTextSize(this);
        if (size != m_textSize) {
            m_textSize = size;
            const QFont body = AIChatFonts::forSize(size).body;
            m_markdown->setChatTextSize(size, body);
            m_markdown->setMinimumHeight(QFontMetrics(body).height());
        }
        return true;
    }
    return QWidget::event(event);
}

void StreamingBubble::setContent(const QString& content)
{
    if (content == m_content)
        return;
    // Stored before the timer is checked, so a render that is already waiting picks up the newest
    // text and the chunks in between cost no render of their own.
    m_content = content;
    // At most one render per frame: a chunk right after a render waits for the frame's end.
    if (m_renderTimer.isActive())
        return;
    // With frameMs at 16, text that comes 20 ms after the last render is drawn at once, while text
    // that comes after 5 ms waits the remaining 11 ms.
    if (!m_sinceRender.isValid() || m_sinceRender.elapsed() >= frameMs)
        render();
    else
        m_renderTimer.start(int(frameMs - m_sinceRender.elapsed()));
}

void StreamingBubble::render()
{
    // Records the real text, so renderedContent() is empty for an empty reply although the view is
    // given a space.
    m_renderedContent = m_content;
    // An empty reply keeps one line of height.
    m_markdown->setContent(m_content.isEmpty() ? QStringLiteral(" ") : m_content);
    // Restarts the clock against which setContent() measures the frame.
    m_sinceRender.start();
}

void StreamingBubble::setIsDetectingProposals(bool value)
{
    // The flag must be set before refreshPulse() reads it. Breathing therefore ends as soon as the
    // pill begins to fade out, not when the fade is over.
    m_isDetectingProposals = value;
    aiFadeVisible(m_pill, value, AppTheme::Animation::standard);
    refreshPulse();
}

void StreamingBubble::refreshPulse()
{
    const bool breathe = m_isDetectingProposals && isVisible() && !AccessibilitySettings::shared().reduceMotion();
    if (breathe && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    } else if (!breathe && m_pulse->state() != QAbstractAnimation::Stopped) {
        m_pulse->stop();
        // Stopping leaves the effect at whatever strength it had reached, such as 0.7, so full
        // strength is put back by hand. The target is found through the group's first animation,
        // which has to remain a QPropertyAnimation on that effect.
        static_cast<QGraphicsOpacityEffect*>(static_cast<QPropertyAnimation*>(m_pulse->animationAt(0))->targetObject())
            ->setOpacity(1.0);
    }
}

bool StreamingBubble::proposalPillPulsing() const { return m_pulse->state() == QAbstractAnimation::Running; }

// The index must be 0 to 2, as the array access does not check it. The result is the target
// opacity, even while the dot is still easing towards it.
double StreamingBubble::dotOpacity(int index) const
{
    return static_cast<StreamingMark*>(m_dots[size_t(index)])->opacity();
}

void StreamingBubble::tick()
{
    m_showCursor = !m_showCursor;
    static_cast<StreamingMark*>(m_cursor)->setOpacity(m_showCursor ? 1.0 : 0.0);
    // The light jumps between the first and the third dot; the middle one stays at 0.4.
    const int lit = m_showCursor ? 0 : 2;
    for (int index = 0; index < 3; ++index)
        static_cast<StreamingMark*>(m_dots[size_t(index)])->setOpacity(index == lit ? 1.0 : 0.4);
}

void StreamingBubble::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_cursorTimer.start();
    // isVisible() is already true at this point, so breathing that was asked for before the bubble
    // was shown can begin now.
    refreshPulse();
}

void StreamingBubble::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden bubble needs no ticks. m_showCursor keeps its value, and the blink goes on from
    // there at the next show.
    m_cursorTimer.stop();
    refreshPulse();
}

} // namespace mirefell
