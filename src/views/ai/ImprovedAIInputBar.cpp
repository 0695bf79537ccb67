/*
 * Builds a message field and a round button that sends the text or stops the running reply, and
 * keeps the button in step with both. Each edit of the field and each change of the streaming flag
 * ends in refreshButton(), which packs the two conditions into one state number and hands it to
 * the button. The button compares that number with the last one to choose between an instant
 * repaint and a fade. Return and a click both check text and streaming before calling the caller's
 * function, and either function may be empty.
 */
#include "views/ai/ImprovedAIInputBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/DividerLine.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The round button: a filled circle in the colour of the moment with a white symbol. A change
// between sending and stopping, or between an empty field and text, fades from the old look to
// the new one with the theme's quick animation; the fade runs only while it plays.
class ImprovedInputRoundButton : public QToolButton {
public:
    explicit ImprovedInputRoundButton(QWidget* parent)
        : QToolButton(parent)
        , fade(new QVariantAnimation(this))
    {
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(AppTheme::Animation::quick.durationMs());
        fade->setEasingCurve(AppTheme::Animation::quick.easingCurve());
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            blend = value.toDouble();
            update();
        });
    }

    // `state` tells the looks apart (streaming, empty); a new colour in the same state (a
    // switch of appearance) takes effect at once.
    void setLook(int state, const QColor& colour, const QString& name)
    {
        // The first look (state still -1) and a repeat of the same state skip the fade. Typing a
        // second letter therefore only repaints, and a fade already running goes on towards the
        // replaced colour.
        if (state == m_state || m_state < 0) {
            circle = colour;
            symbol = name;
            m_state = state;
            update();
            return;
        }
        // From what shows now: mid-fade, the nearer of the two looks.
        if (blend >= 0.5) {
            // Must run before the new look overwrites circle and symbol. At blend 0.7 the look
            // being faded in becomes the start of the next fade; at 0.3 the older look is still
            // the stronger one and stays the start.
            fromCircle = circle;
            fromSymbol = symbol;
        }
        circle = colour;
        symbol = name;
        m_state = state;
        fade->stop();
        if (!isVisible() || AccessibilitySettings::shared().reduceMotion()) {
            blend = 1.0;
        } else {
            // Set before the animation's first tick, so that no paint in between shows the new
            // look at full strength.
            blend = 0.0;
            fade->start();
        }
        update();
    }

    QColor circle;
    QString symbol;
    QColor fromCircle;
    QString fromSymbol;
    double blend = 1.0;
    QVariantAnimation* fade;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // At blend 0.25 the old look is drawn at opacity 0.75 and the new one over it at 0.25. At
        // 1.0 the old look is skipped and the painter keeps its full opacity.
        if (blend < 1.0) {
            painter.setOpacity(1.0 - blend);
            paintLook(painter, fromCircle, fromSymbol);
            painter.setOpacity(blend);
        }
        paintLook(painter, circle, symbol);
    }

private:
    void paintLook(QPainter& painter, const QColor& colour, const QString& name)
    {
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The offset of 10 centres the 16-pixel symbol in the 36-pixel button the bar sets: (36 -
        // 16) / 2 = 10. Changing the button's size means changing this rectangle too.
        SymbolIcon::paint(painter, QRectF(10, 10, 16, 16), name, Qt::white);
    }

    int m_state = -1;
};

} // namespace

ImprovedAIInputField::ImprovedAIInputField(QWidget* parent) : QPlainTextEdit(parent)
{
    setPlaceholderText(tr("Ask anything..."));
    setTextStyleFont(this, AppTheme::Typography::body);
    setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Grows with its lines, from one up to five; beyond five it scrolls.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        setVerticalScrollBarPolicy(document()->lineCount() > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The size hint depends on the line count, so the surrounding layout has to be told to ask
        // for it again.
        updateGeometry();
    });
    applySurface();
}

void ImprovedAIInputField::applySurface()
{
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 16px; padding: 6px 10px; }")
                      .arg(AppTheme::Colors::backgroundSecondary.resolve(this).name()));
}

void ImprovedAIInputField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The surface follows a switch of appearance.
    if (event->type() == QEvent::PaletteChange && !m_applying) {
        // Setting a style sheet can itself raise a palette change; without the flag this handler
        // would call itself again from inside applySurface().
        m_applying = true;
        applySurface();
        m_applying = false;
    }
}

QSize ImprovedAIInputField::sizeHint() const
{
    // An empty field still gets one line, and seven lines count as five. The 12 matches the 6px of
    // padding above and below in applySurface(), so the two must change together. With a line
    // spacing of 17, a document margin of 4 and no frame, three lines give 51 + 8 + 12 = 71.
    const int lines = std::clamp(document()->lineCount(), 1, 5);
    const int height = fontMetrics().lineSpacing() * lines + int(document()->documentMargin() * 2) + 12 + 2 * frameWidth();
    return {200, height};
}

void ImprovedAIInputField::keyPressEvent(QKeyEvent* event)
{
    // Only Shift keeps the key for the editor, which then breaks the line; Return with another
    // modifier, or Enter on the keypad, still sends.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

ImprovedAIInputBar::ImprovedAIInputBar(const QString& text, bool isStreaming, std::function<void()> onSend,
                                       std::function<void()> onStop, QWidget* parent)
    : QWidget(parent)
    , m_streaming(isStreaming)
    , m_onSend(std::move(onSend))
    , m_onStop(std::move(onStop))
{
    setObjectName(QStringLiteral("ImprovedAIInputBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DividerLine(Qt::Horizontal, this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_field = new ImprovedAIInputField(this);
    // Filled before the signals are connected: the starting text is not reported as a change, and
    // refreshButton() does not run while m_button is still null.
    m_field->setPlainText(text);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    auto* button = new ImprovedInputRoundButton(this);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    m_button = button;
    // Aligned to the bottom, so the button stays beside the last line as the field grows.
    row->addWidget(m_button, 0, Qt::AlignBottom);
    column->addLayout(row);
    connect(m_field, &ImprovedAIInputField::returnPressed, this, &ImprovedAIInputBar::submit);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        refreshButton();
        emit textChanged(this->text());
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_streaming) {
            if (m_onStop)
                m_onStop();
        } else if (!this->text().isEmpty() && m_onSend) {
            m_onSend();
        }
    });
    refreshButton();
}

QString ImprovedAIInputBar::text() const
{
    return m_field->toPlainText();
}

void ImprovedAIInputBar::setText(const QString& text)
{
    // A caller that hands back the text it just got from textChanged() changes nothing here.
    // Setting it again would put the cursor back at the start and drop the undo history.
    if (text != this->text())
        m_field->setPlainText(text);
}

void ImprovedAIInputBar::setStreaming(bool streaming)
{
    m_streaming = streaming;
    refreshButton();
}

void ImprovedAIInputBar::submit()
{
    // Spaces and line breaks count as text here: only an empty field sends nothing.
    if (text().isEmpty() || m_streaming)
        return;
    if (m_onSend)
        m_onSend();
}

QColor ImprovedAIInputBar::buttonColor() const
{
    if (m_streaming)
        return AppTheme::Colors::error.resolve(this);
    return text().isEmpty() ? AppTheme::Colors::textTertiary.resolve(this) : AppTheme::Colors::accent.resolve(this);
}

void ImprovedAIInputBar::refreshButton()
{
    // The cast holds because the constructor puts no other type in m_button. The button class has
    // no Q_OBJECT of its own, so qobject_cast could not be used for it.
    auto* button = static_cast<ImprovedInputRoundButton*>(m_button);
    // Gives 0 for text, 1 for an empty field, 2 for streaming with text and 3 for streaming with
    // an empty field. None is negative, which leaves -1 free to mean that no look was set yet.
    const int state = (m_streaming ? 2 : 0) + (text().isEmpty() ? 1 : 0);
    button->setLook(state, buttonColor(), m_streaming ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"));
    // While a reply streams the button stays enabled even with an empty field, since it then stops
    // the reply.
    m_button->setEnabled(m_streaming || !text().isEmpty());
    m_button->setAccessibleName(m_streaming ? tr("Stop") : tr("Send"));
}

bool ImprovedAIInputBar::isButtonChanging() const
{
    return static_cast<ImprovedInputRoundButton*>(m_button)->fade->state() == QAbstractAnimation::Running;
}

int ImprovedAIInputBar::buttonChangeDuration() const
{
    return static_cast<ImprovedInputRoundButton*>(m_button)->fade->duration();
}

} // namespace mirefell
